#include "core/StepTable.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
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

// Whether a channel cell holds a mark after `change`, cell by cell: the toggle turns
// exactly "X" into "" and anything else into "X".
bool MarkedAfter(StepTable::MarkChange change, bool wasMarked)
{
    switch (change) {
    case StepTable::MarkChange::Set:
        return true;
    case StepTable::MarkChange::Clear:
        return false;
    case StepTable::MarkChange::Toggle:
        break;
    }
    return !wasMarked;
}

} // namespace

StepTable::StepTable(int rowCount)
    : rowCount_(1)
{
    SetRowCount(rowCount);
}

StepTable::StepTable(const StepTable& other)
    : rowCount_(other.rowCount_)
    , numberedTo_(other.numberedTo_)
    , bits_(other.bits_)
    , side_(other.side_)
    , channelTexts_(other.channelTexts_)
{
}

StepTable::StepTable(StepTable&& other) noexcept
    : rowCount_(other.rowCount_)
    , numberedTo_(other.numberedTo_)
    , channelTexts_(other.channelTexts_)
{
    other.RefuseWhilePinned("moved from");
    bits_ = std::move(other.bits_);
    side_ = std::move(other.side_);
}

StepTable& StepTable::operator=(const StepTable& other)
{
    RefuseWhilePinned("assigned to");
    if (this != &other) {
        rowCount_ = other.rowCount_;
        numberedTo_ = other.numberedTo_;
        bits_ = other.bits_;
        side_ = other.side_;
        channelTexts_ = other.channelTexts_;
    }
    return *this;
}

StepTable& StepTable::operator=(StepTable&& other) noexcept
{
    RefuseWhilePinned("assigned to");
    other.RefuseWhilePinned("moved from");
    if (this != &other) {
        rowCount_ = other.rowCount_;
        numberedTo_ = other.numberedTo_;
        bits_ = std::move(other.bits_);
        side_ = std::move(other.side_);
        channelTexts_ = other.channelTexts_;
    }
    return *this;
}

StepTable::~StepTable()
{
    RefuseWhilePinned("destroyed");
}

void StepTable::RefuseWhilePinned(const char* what) const
{
    if (!pinned_)
        return;
    // A bug in the program, not something a user did: the output thread would read
    // memory that is gone. Said on every build, and never let through.
    std::fprintf(stderr, "ravelon: a step table was %s while it was being played\n", what);
    std::fflush(stderr);
    std::abort();
}

void StepTable::SetRowCount(int rowCount)
{
    RefuseWhilePinned("resized");
    rowCount_ = std::clamp(rowCount, 1, kMaxRowCount);
}

std::string StepTable::Cells(int column, int row) const
{
    if (column < 0 || row < 0)
        return {};
    if (const auto it = side_.find({column, row}); it != side_.end())
        return it->second;
    if (IsChannel(column) && row >= 1 && HasBits(row))
        return (LoadBits(static_cast<std::size_t>(row)) & ChannelBit(column)) ? std::string(kMark) : std::string();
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
        const auto r = static_cast<std::size_t>(row);
        const std::uint8_t bit = ChannelBit(column);
        const std::uint8_t bits = LoadBits(r);
        StoreBits(r, static_cast<std::uint8_t>(CountsAsSet(text) ? bits | bit : bits & ~bit));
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
    if (row >= 1 && HasBits(row))
        return LoadBits(static_cast<std::size_t>(row));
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
        return HasBits(row) ? LoadBits(static_cast<std::size_t>(row)) : 0;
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
    StoreBits(static_cast<std::size_t>(row), static_cast<std::uint8_t>(value & 0xFF));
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
    const auto stepToByteFrom = [this, &out, firstRow](std::size_t from) {
        for (std::size_t i = from; i < out.size(); ++i)
            out[i] = StepToByte(firstRow + static_cast<int>(i));
    };
    if (firstRow < 1) {
        stepToByteFrom(0);
        return;
    }
    // Dense rows hold their step bytes as they are; rows past them are empty unless the side map says otherwise.
    const auto first = static_cast<std::size_t>(firstRow);
    const std::size_t held = first < bits_.size() ? std::min(out.size(), bits_.size() - first) : 0;
    if (pinned_) {
        for (std::size_t i = 0; i < held; ++i)
            out[i] = LoadBits(first + i);
    } else if (held != 0) {
        std::memcpy(out.data(), bits_.data() + first, held);
    }
    if (channelTexts_ != 0)
        stepToByteFrom(held);
    else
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
    if (!CanHoldRows(end)) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            ByteToStep(bytes[i], firstRow + static_cast<int>(i));
        return;
    }
    if (end > bits_.size())
        GrowBits(end);
    if (channelTexts_ != 0) {
        for (int c = 1; c <= kChannelCount; ++c)
            EraseSideRange(c, firstRow, static_cast<int>(end - 1));
    }
    if (pinned_) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
            StoreBits(first + i, bytes[i]);
    } else {
        std::memcpy(bits_.data() + first, bytes.data(), bytes.size());
    }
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
    if (!clearing && last >= bits_.size() && CanHoldRows(last + 1))
        GrowBits(last + 1);
    const std::size_t denseEnd = std::min(last + 1, bits_.size());
    const auto mask = channels;
    // One loop per kind of change, so each stays a plain loop the compiler vectorises.
    const auto changeBits = [this, mask, change](std::size_t from, std::size_t to) {
        switch (change) {
        case MarkChange::Set:
            ChangeBits(from, to, [mask](std::uint8_t b) { return static_cast<std::uint8_t>(b | mask); });
            break;
        case MarkChange::Clear:
            ChangeBits(from, to, [mask](std::uint8_t b) { return static_cast<std::uint8_t>(b & ~mask); });
            break;
        case MarkChange::Toggle:
            ChangeBits(from, to, [mask](std::uint8_t b) { return static_cast<std::uint8_t>(b ^ mask); });
            break;
        }
    };
    // A cell with a text of its own is neither marked nor empty in the bits: its row takes
    // the change cell by cell, settled by the text, and is stored once, so a thread reading
    // the bits meanwhile never sees a step half changed. The rows between change in bulk.
    std::size_t from = first;
    for (const std::size_t row : RowsWithChannelText(mask, first, denseEnd)) {
        if (row > from)
            changeBits(from, row - 1);
        std::uint8_t bits = LoadBits(row);
        for (int c = 1; c <= kChannelCount; ++c) {
            if ((mask & ChannelBit(c)) == 0)
                continue;
            const auto text = side_.find({c, static_cast<int>(row)});
            const bool wasMarked = text == side_.end() ? (bits & ChannelBit(c)) != 0 : text->second == kMark;
            bits = static_cast<std::uint8_t>(MarkedAfter(change, wasMarked) ? bits | ChannelBit(c) : bits & ~ChannelBit(c));
        }
        StoreBits(row, bits);
        from = row + 1;
    }
    if (from < denseEnd)
        changeBits(from, denseEnd - 1);
    if (channelTexts_ != 0) {
        // The texts are settled; a clear also drops those of rows past the dense ones.
        const int settledTo = clearing ? lastRow : static_cast<int>(denseEnd) - 1;
        for (int c = 1; c <= kChannelCount; ++c) {
            if ((mask & ChannelBit(c)) != 0)
                EraseSideRange(c, firstRow, settledTo);
        }
    }
    // Rows a pinned table cannot hold densely go cell by cell, into the side map; while
    // playing the window never edits past the steps, so this is a safety net only.
    if (clearing)
        return;
    for (std::size_t row = std::max(first, denseEnd); row <= last; ++row) {
        for (int c = 1; c <= kChannelCount; ++c) {
            if ((mask & ChannelBit(c)) == 0)
                continue;
            const int r = static_cast<int>(row);
            SetCells(c, r, MarkedAfter(change, Cells(c, r) == kMark) ? kMark : std::string_view());
        }
    }
}

std::vector<std::size_t> StepTable::RowsWithChannelText(std::uint8_t mask, std::size_t first, std::size_t end) const
{
    std::vector<std::size_t> rows;
    if (channelTexts_ == 0 || first >= end)
        return rows;
    for (int c = 1; c <= kChannelCount; ++c) {
        if ((mask & ChannelBit(c)) == 0)
            continue;
        for (auto it = side_.lower_bound({c, static_cast<int>(first)});
             it != side_.end() && it->first.first == c && static_cast<std::size_t>(it->first.second) < end; ++it)
            rows.push_back(static_cast<std::size_t>(it->first.second));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void StepTable::ReserveRows(std::size_t rows)
{
    if (rows > bits_.capacity() && !pinned_)
        bits_.reserve(rows);
}

bool StepTable::MakeDense(int row)
{
    const auto needed = static_cast<std::size_t>(row) + 1;
    if (needed <= bits_.size())
        return true;
    if (!CanHoldRows(needed))
        return false;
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
    // Texts written in the side map while their row was far away join the bits now:
    // a mark becomes its bit, any other text sets the bit it counts as and stays.
    const int firstRow = static_cast<int>(std::max<std::size_t>(oldSize, 1));
    const int lastRow = static_cast<int>(size - 1);
    for (int c = 1; c <= kChannelCount; ++c) {
        auto it = side_.lower_bound({c, firstRow});
        while (it != side_.end() && it->first.first == c && it->first.second <= lastRow) {
            const auto row = static_cast<std::size_t>(it->first.second);
            if (CountsAsSet(it->second))
                StoreBits(row, static_cast<std::uint8_t>(LoadBits(row) | ChannelBit(c)));
            if (it->second == kMark) {
                it = side_.erase(it);
                --channelTexts_;
            } else {
                ++it;
            }
        }
    }
}

std::uint8_t StepTable::LoadBits(std::size_t row) const
{
    if (pinned_)
        return std::atomic_ref<std::uint8_t>(const_cast<std::uint8_t&>(bits_[row])).load(std::memory_order_relaxed);
    return bits_[row];
}

void StepTable::StoreBits(std::size_t row, std::uint8_t value)
{
    if (pinned_)
        std::atomic_ref<std::uint8_t>(bits_[row]).store(value, std::memory_order_relaxed);
    else
        bits_[row] = value;
}

template <typename Change>
void StepTable::ChangeBits(std::size_t first, std::size_t last, Change change)
{
    std::uint8_t* const bitsAt = bits_.data();
    if (pinned_) {
        for (std::size_t row = first; row <= last; ++row) {
            const std::atomic_ref<std::uint8_t> bits(bitsAt[row]);
            bits.store(change(bits.load(std::memory_order_relaxed)), std::memory_order_relaxed);
        }
    } else {
        for (std::size_t row = first; row <= last; ++row)
            bitsAt[row] = change(bitsAt[row]);
    }
}

StepBytes StepTable::PinSteps()
{
    if (pinned_) {
        ++pins_;
        return StepBytes(bits_.data(), pinnedRows_ - 1);
    }
    // Every step gets its byte now, so nothing the thread reads can move later.
    const auto rows = static_cast<std::size_t>(rowCount_);
    if (bits_.size() < rows)
        GrowBits(rows);
    pinned_ = true;
    pins_ = 1;
    pinnedBits_ = bits_.data();
    pinnedRows_ = rowCount_;
    return StepBytes(bits_.data(), rowCount_ - 1);
}

void StepTable::UnpinSteps()
{
    if (--pins_ > 0)
        return;
    pins_ = 0;
    pinned_ = false;
    pinnedBits_ = nullptr;
    pinnedRows_ = 0;
}

std::string StepTable::CheckInvariants() const
{
#ifdef NDEBUG
    return {};
#else
    std::string problems;
    const auto problem = [&problems](const std::string& what) { problems += what + "; "; };
    if (rowCount_ < 1)
        problem("row count below 1");
    if (numberedTo_ < 0 || numberedTo_ >= kMaxRowCount)
        problem("numbered rows out of range");
    if (!bits_.empty() && LoadBits(0) != 0)
        problem("the header row has channel bits");
    std::size_t channelTexts = 0;
    for (const auto& [key, text] : side_) {
        const auto [column, row] = key;
        const std::string where = " at (" + std::to_string(column) + ", " + std::to_string(row) + ")";
        const bool channelCell = IsChannel(column) && row >= 1;
        channelTexts += channelCell ? 1 : 0;
        if (text.empty())
            problem("empty text stored" + where);
        if (column == 0 && row >= 1 && row <= numberedTo_ && text == std::to_string(row))
            problem("implied step number stored" + where);
        if (channelCell && HasBits(row)) {
            if (text == kMark)
                problem("mark stored beside its bit" + where);
            if (((LoadBits(static_cast<std::size_t>(row)) & ChannelBit(column)) != 0) != CountsAsSet(text))
                problem("bit disagrees with the text" + where);
        }
    }
    if (channelTexts != channelTexts_)
        problem("channel text count " + std::to_string(channelTexts_) + ", side map holds " + std::to_string(channelTexts));
    if (pinned_ && (bits_.data() != pinnedBits_ || bits_.size() < static_cast<std::size_t>(pinnedRows_)))
        problem("pinned steps moved or shrank");
    return problems;
#endif
}

void StepTable::EraseSideRange(int column, int firstRow, int lastRow)
{
    if (side_.empty() || lastRow < firstRow)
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
