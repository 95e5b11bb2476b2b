#pragma once
// The light sequence: a sparse table of short texts addressed by (column, row).
//
// Column 0 and row 0 are headers; columns 1..8 are channels 1..8 and rows
// 1..RowCount()-1 are the steps. A channel cell holds "X" (on) or "" (off).
//
// Step byte: bit c-1 is channel c, so channel 1 is the least significant bit.
// That is also the byte sent to the port and stored in pattern files.
//
// Storage: a cell never written reads "". Cells keep their text whatever the
// counts do: rows cut off by a smaller RowCount come back unchanged when it
// grows over them again. To keep a hundred million steps cheap, the channel
// cells of a row live as one byte of bits, step numbers written by
// RenumberSteps are implied rather than stored, and any other text sits in a
// small side map.
//
// Invariants (CheckInvariants tests them in debug builds):
// - 1 <= rowCount_ <= kMaxRowCount; the counts never move or clear a stored cell.
// - bits_[r] for r >= 1 ("dense" rows) holds StepToByte(r): bit c-1 is set exactly
//   when channel c's text counts as set. Row 0 of bits_ is unused and stays 0.
// - side_ holds only texts a cell would not read without them: never "X" or ""
//   in a dense channel cell, never "" elsewhere, never the implied number of a
//   row 1..numberedTo_ in column 0.
// - channelTexts_ counts the side_ entries in channel cells (column 1..8, row >= 1).
// - While pinned (playing), bits_ neither moves nor shrinks, holds every step of
//   the pinned count, and each of its bytes is read and written as a relaxed
//   atomic, because the output thread reads them through a StepBytes view at any
//   moment (and a byte some thread reads atomically is accessed only atomically).

#include "core/HugePageAllocator.h"
#include "core/StepBytes.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class StepTable {
public:
    static constexpr int kColCount = 9;
    static constexpr int kChannelCount = 8;
    // A row count must stay an int; so the longest sequence is one step less.
    static constexpr int kMaxRowCount = std::numeric_limits<int>::max();
    static constexpr std::int64_t kMaxSteps = kMaxRowCount - 1;

    explicit StepTable(int rowCount = 25);
    // A copy is never pinned. A pinned table is never assigned to, moved from,
    // resized or destroyed: the output thread reads its bits where they lie, so any
    // of these stops the program with a message rather than let it read freed memory.
    StepTable(const StepTable& other);
    StepTable(StepTable&& other) noexcept;
    StepTable& operator=(const StepTable& other);
    StepTable& operator=(StepTable&& other) noexcept;
    ~StepTable();

    int ColCount() const { return kColCount; }
    int RowCount() const { return rowCount_; }
    // Clamped to 1..kMaxRowCount; no stored cell is cleared or moved. Not while pinned.
    void SetRowCount(int rowCount);

    // Negative coordinates read "" and writes to them are ignored.
    std::string Cells(int column, int row) const;
    void SetCells(int column, int row, std::string_view text);

    std::uint8_t StepToByte(int row) const;
    // Only the low 8 bits of value count; negative values through their two's complement.
    void ByteToStep(int value, int row);
    void RenumberSteps();

    // The bit of a step byte that channel column 1..8 drives.
    static std::uint8_t ChannelBit(int column) { return static_cast<std::uint8_t>(1u << (column - 1)); }
    // Whether step `row` lights channel column 1..8, as it is played.
    bool ChannelLit(int column, int row) const { return (StepToByte(row) & ChannelBit(column)) != 0; }

    // Channels whose cell holds exactly "X", as a step byte.
    std::uint8_t MarkBits(int row) const;

    // Bulk forms of StepToByte and ByteToStep for rows first..first+size-1,
    // for pattern files of millions of steps.
    void CopyStepBytes(int firstRow, std::span<std::uint8_t> out) const;
    void WriteStepBytes(int firstRow, std::span<const std::uint8_t> bytes);

    // What a bulk change does to each channel cell it covers. Toggle is the
    // per-cell toggle: a cell holding exactly "X" becomes "", any other text "X".
    enum class MarkChange { Set, Clear, Toggle };
    // Changes the channel cells picked by `channels` (a step byte used as a mask)
    // in rows firstRow..lastRow, as the same change cell by cell would, but in
    // one pass over the bits so a channel of a hundred million steps stays quick.
    void ChangeMarks(std::uint8_t channels, int firstRow, int lastRow, MarkChange change);

    // Makes room for the channel bits of rows below `rows` in one allocation, so a
    // load that knows its size does not pass through ever larger copies.
    void ReserveRows(std::size_t rows);

    // Bytes held for the channel bits (for memory figures).
    std::size_t StorageBytes() const { return bits_.capacity(); }

    bool IsPinned() const { return pins_ > 0; }

    // Debug builds: what breaks the invariants above, or "" when they hold.
    // Release builds check nothing and return "".
    std::string CheckInvariants() const;

private:
    // Only a PinnedSteps pins: it unpins when it goes, so no caller can forget to.
    friend class PinnedSteps;
    // Makes every step of the current count dense and holds the bits in place until
    // the matching UnpinSteps, so another thread can read them through the view while
    // this one edits. Pins nest: each gives the same view again.
    StepBytes PinSteps();
    void UnpinSteps();
    // Stops the program when this table is pinned: `what` is the forbidden change.
    void RefuseWhilePinned(const char* what) const;

    using Key = std::pair<int, int>;  // (column, row), ordered column first so a column's rows are a range

    static bool IsChannel(int column) { return column >= 1 && column <= kChannelCount; }
    bool HasBits(int row) const { return row >= 0 && static_cast<std::size_t>(row) < bits_.size(); }
    // Makes rows up to `row` dense, unless `row` lies so far out that it belongs in the side map.
    bool MakeDense(int row);
    void GrowBits(std::size_t size);
    void EraseSideRange(int column, int firstRow, int lastRow);
    bool HasChannelText(int row) const;
    // Rows first..end-1 with a text of their own in any channel of `mask`, in order.
    std::vector<std::size_t> RowsWithChannelText(std::uint8_t mask, std::size_t first, std::size_t end) const;
    // Every access to a dense row's bits goes through these (or ChangeBits): atomic
    // while pinned, since then the output thread may be reading the same byte.
    std::uint8_t LoadBits(std::size_t row) const;
    void StoreBits(std::size_t row, std::uint8_t value);
    // Applies `change` to every byte of rows [first, last] of the bits; a plain loop the
    // compiler vectorises while nothing else reads them, atomic stores while pinned.
    template <typename Change>
    void ChangeBits(std::size_t first, std::size_t last, Change change);
    // How far the dense rows may grow without moving: anywhere unless pinned.
    bool CanHoldRows(std::size_t size) const { return !pinned_ || size <= bits_.capacity(); }
    // The step byte of the channels whose cell text satisfies `holds`.
    template <typename Predicate>
    std::uint8_t ChannelsWhere(int row, Predicate holds) const;

    int rowCount_;
    // Rows 1..numberedTo_ read their own number in column 0 unless the side map says otherwise.
    int numberedTo_ = 0;
    std::vector<std::uint8_t, HugePageAllocator<std::uint8_t>> bits_;
    std::map<Key, std::string> side_;
    // How many side entries lie in channel columns: zero keeps StepToByte a single load.
    std::size_t channelTexts_ = 0;
    bool pinned_ = false;
    int pins_ = 0;
    const std::uint8_t* pinnedBits_ = nullptr;
    int pinnedRows_ = 0;
};
