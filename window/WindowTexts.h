#pragma once
// What the window says: its caption, the About box, the grid's hint and the
// outcome of each load and save. Names and reasons come in as they are to be
// shown (see WindowView::DisplayText).

#include "patterns/PatternFile.h"
#include "playback/PortAddress.h"

#include <optional>
#include <string>

inline constexpr const char* kApplicationTitle = "Korbisa";
inline constexpr const char* kAuthorName = "Ravelon authors";
inline constexpr const char* kAuthorContact = "ravelon@example.org";
// The port list's hint while its port works, for a parallel port; PortHint gives each kind its own.
inline constexpr const char* kPortHint = "Select parallel port";
inline constexpr const char* kQuitQuestion = "Quit now?";
// Before Open, an example, a drop or closing replaces steps that were edited and not saved.
inline constexpr const char* kDiscardQuestion = "Discard unsaved changes?";

// The port list's hint while a port of this kind is chosen and works.
std::string PortHint(const PortAddress& chosen);

std::string WindowCaption();
std::string AboutText();
// A step number as the grid's narrow first column shows it: whole up to 99; from 100
// on, its last two digits, with every hundredth row marked ("00" set apart), so that the
// place in a long sequence reads at a glance as it scrolls by. The hint names the row in full.
struct ShownStepNumber {
    std::string digits;
    bool hundredMark = false;
    bool operator==(const ShownStepNumber&) const = default;
};
ShownStepNumber StepNumberShown(int row);
// How the first column shows `cell`, the text it holds for step `row`, when that is the
// row's own number; any other text is shown whole or not at all.
std::optional<ShownStepNumber> OwnStepNumberShown(int row, const std::string& cell);

// The grid's hint over cell (column, row) of a table with `rowCount` rows.
std::string CellHint(int column, int row, int rowCount);

// What a screen reader is told of the grid, in the same words on every face: a row by its
// step number in full (the column of numbers shows only two digits past 99), a channel
// column by its number, and a cell by both, its value saying whether the channel is lit.
std::string GridRowName(int row);
std::string GridColumnName(int column);
std::string GridCellName(int column, int row);
inline const char* GridCellValue(bool on) { return on ? "on" : "off"; }

// The warning a load ends with, or nothing: a loaded or cancelled file says
// nothing, and an empty one only beeps.
std::optional<std::string> LoadWarning(const LoadResult& result, const std::string& shownName, const std::string& shownReason);
// The warning a save ends with, or nothing when it saved.
std::optional<std::string> SaveWarning(const SaveResult& result, const std::string& shownName, const std::string& shownReason);
