#include "core/StepTable.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kMark = "X";

// A write this far past the dense rows goes to the side map instead, so one
// stray coordinate cannot make the table allocate gigabytes.
constexpr std::size_t kDenseReach = 1 << 16;

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// The cell counts as set when something other than blanks and control characters remains.
bool CountsAsSet(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return !IsBlankOrControl(c); });
}

} // namespace

StepTable::StepTable(int rowCount)
    : rowCount_(1)
{
    SetRowCount(rowCount);
}

void StepTable::SetRowCount(int rowCount)
{
    rowCount_ = std::clamp(rowCount, 1, kMaxRowCount);
}

std::string StepTable::Cells(int column, int row) const
{
    if (column < 0 || row < 0)
        return {};
    if (const auto it = side_.find({column, row}); it != side_.end())
        return it->second;
    if (IsChannel(column) && row >= 1 && HasBits(row))
        return (bits_[static_cast<std::size_t>(row)] & ChannelBit(column)) ? std::string(kMark) : std::string();
    if (column == 0 && row >= 1 && row <= numberedTo_)
        return std::to_string(row);
    return {};
}

void StepTable::SetCells(int column, int row, std::string_view text)
{
    if (column < 0 || row < 0)
        return;
    const bool channelCell = IsChannel(column) && row >= 1;
    if (channelCell && MakeDense(row)) {
        auto& bits = bits_[static_cast<std::size_t>(row)];
        if (text == kMark)
            bits = static_cast<std::uint8_t>(bits | ChannelBit(column));
        else
            bits = static_cast<std::uint8_t>(bits & ~ChannelBit(column));
        if (text == kMark || text.empty()) {
            EraseSideRange(column, row, row);
            return;
        }
    }
    // Whatever a cell reads without a side entry, it reads the same after the entry goes.
    const bool numbered = column == 0 && row >= 1 && row <= numberedTo_;
    const bool impliedText = numbered ? text == std::to_string(row) : text.empty();
    if (impliedText) {
        EraseSideRange(column, row, row);
        return;
    }
    const auto [it, inserted] = side_.insert_or_assign(Key{column, row}, std::string(text));
    if (inserted && channelCell)
        ++channelTexts_;
}

std::uint8_t StepTable::StepToByte(int row) const
{
    return ChannelsWhere(row, [](std::string_view text) { return CountsAsSet(text); });
}

std::uint8_t StepTable::MarkBits(int row) const
{
    return ChannelsWhere(row, [](std::string_view text) { return text == kMark; });
}

template <typename Predicate>
std::uint8_t StepTable::ChannelsWhere(int row, Predicate holds) const
{
    // Bits alone answer for rows with no text of their own: "X" is a set bit, "" a clear one.
    if (row >= 1 && (channelTexts_ == 0 || !HasChannelText(row)))
        return HasBits(row) ? bits_[static_cast<std::size_t>(row)] : 0;
    std::uint8_t value = 0;
    for (int c = 1; c <= kChannelCount; ++c) {
        if (holds(Cells(c, row)))
            value = static_cast<std::uint8_t>(value | ChannelBit(c));
    }
    return value;
}

void StepTable::ByteToStep(int value, int row)
{
    if (row < 1 || !MakeDense(row)) {
        for (int c = kChannelCount; c >= 1; --c)
            SetCells(c, row, (value & ChannelBit(c)) ? kMark : std::string_view());
        return;
    }
    if (channelTexts_ != 0) {
        for (int c = 1; c <= kChannelCount; ++c)
            EraseSideRange(c, row, row);
    }
    bits_[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(value & 0xFF);
}

void StepTable::RenumberSteps()
{
    const int last = rowCount_ - 1;
    if (last < 1)
        return;
    EraseSideRange(0, 1, last);
    numberedTo_ = std::max(numberedTo_, last);
}

void StepTable::CopyStepBytes(int firstRow, std::span<std::uint8_t> out) const
{
    if (out.empty())
        return;
    if (channelTexts_ != 0 || firstRow < 1) {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = StepToByte(firstRow + static_cast<int>(i));
        return;
    }
    const auto first = static_cast<std::size_t>(firstRow);
    const std::size_t held = first < bits_.size() ? std::min(out.size(), bits_.size() - first) : 0;
    if (held != 0)
        std::memcpy(out.data(), bits_.data() + first, held);
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(held), out.end(), std::uint8_t{0});
}

void StepTable::WriteStepBytes(int firstRow, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty() || firstRow < 1)
        return;
    const auto first = static_cast<std::size_t>(firstRow);
    const std::size_t end = first + bytes.size();  // one past the last row written
    if (end - 1 > static_cast<std::size_t>(kMaxRowCount))
        return;
    if (end > bits_.size())
        GrowBits(end);
    if (channelTexts_ != 0) {
        for (int c = 1; c <= kChannelCount; ++c)
            EraseSideRange(c, firstRow, static_cast<int>(end - 1));
    }
    std::memcpy(bits_.data() + first, bytes.data(), bytes.size());
}

void StepTable::ChangeMarks(std::uint8_t channels, int firstRow, int lastRow, MarkChange change)
{
    firstRow = std::max(firstRow, 1);
    if (channels == 0 || lastRow < firstRow)
        return;
    const bool clearing = change == MarkChange::Clear;
    const auto first = static_cast<std::size_t>(firstRow);
    const auto last = static_cast<std::size_t>(lastRow);
    // Setting or toggling marks every empty cell of the range, so the range must be dense;
    // clearing has nothing to do in rows that hold no bits.
    if (!clearing && last >= bits_.size())
        GrowBits(last + 1);
    const auto bits = std::span(bits_).subspan(std::min(first, bits_.size()));
    const auto range = bits.first(std::min(bits.size(), last + 1 - first));
    const auto mask = channels;
    switch (change) {
    case MarkChange::Set:
        for (auto& b : range)
            b = static_cast<std::uint8_t>(b | mask);
        break;
    case MarkChange::Clear:
        for (auto& b : range)
            b = static_cast<std::uint8_t>(b & ~mask);
        break;
    case MarkChange::Toggle:
        for (auto& b : range)
            b = static_cast<std::uint8_t>(b ^ mask);
        break;
    }
    if (channelTexts_ == 0)
        return;
    // A cell with a text of its own is neither marked nor empty in the bits: settle it by its text.
    for (int c = 1; c <= kChannelCount; ++c) {
        if ((mask & ChannelBit(c)) == 0)
            continue;
        auto it = side_.lower_bound({c, firstRow});
        for (; it != side_.end() && it->first.first == c && it->first.second <= lastRow; ++it) {
            const auto row = static_cast<std::size_t>(it->first.second);
            if (row >= bits_.size())
                continue;
            const bool marked = change == MarkChange::Set || (change == MarkChange::Toggle && it->second != kMark);
            if (marked)
                bits_[row] = static_cast<std::uint8_t>(bits_[row] | ChannelBit(c));
            else
                bits_[row] = static_cast<std::uint8_t>(bits_[row] & ~ChannelBit(c));
        }
        EraseSideRange(c, firstRow, lastRow);
    }
}

void StepTable::ReserveRows(std::size_t rows)
{
    if (rows > bits_.capacity())
        bits_.reserve(rows);
}

bool StepTable::MakeDense(int row)
{
    const auto needed = static_cast<std::size_t>(row) + 1;
    if (needed <= bits_.size())
        return true;
    const std::size_t reach = std::max(bits_.size() * 2, static_cast<std::size_t>(rowCount_)) + kDenseReach;
    if (needed > reach)
        return false;
    GrowBits(needed);
    return true;
}

void StepTable::GrowBits(std::size_t size)
{
    const std::size_t oldSize = bits_.size();
    if (size > bits_.capacity()) {
        // Grow by an eighth rather than double, so a table of plain steps stays near one byte a step.
        const std::size_t roomy = bits_.capacity() + bits_.capacity() / 8 + 64;
        bits_.reserve(std::max(size, roomy));
    }
    bits_.resize(size, 0);
    if (channelTexts_ == 0 || size <= 1)
        return;
    // Marks written out in the side map while their row was far away join the bits now.
    const int firstRow = static_cast<int>(std::max<std::size_t>(oldSize, 1));
    const int lastRow = static_cast<int>(size - 1);
    for (int c = 1; c <= kChannelCount; ++c) {
        auto it = side_.lower_bound({c, firstRow});
        while (it != side_.end() && it->first.first == c && it->first.second <= lastRow) {
            if (it->second == kMark) {
                bits_[static_cast<std::size_t>(it->first.second)] |= ChannelBit(c);
                it = side_.erase(it);
                --channelTexts_;
            } else {
                ++it;
            }
        }
    }
}

void StepTable::EraseSideRange(int column, int firstRow, int lastRow)
{
    if (side_.empty())
        return;
    auto from = side_.lower_bound({column, firstRow});
    const auto to = side_.upper_bound({column, lastRow});
    if (from == to)
        return;
    if (IsChannel(column)) {
        for (auto it = from; it != to; ++it) {
            if (it->first.second >= 1)
                --channelTexts_;
        }
    }
    side_.erase(from, to);
}

bool StepTable::HasChannelText(int row) const
{
    for (int c = 1; c <= kChannelCount; ++c) {
        if (side_.count({c, row}) != 0)
            return true;
    }
    return false;
}
