#include "window/WindowTexts.h"

#include "core/StepTable.h"
#include "core/Version.h"

std::string PortHint(const PortAddress& chosen)
{
    if (std::holds_alternative<SerialAddress>(chosen))
        return "Select serial board (the lights firmware, 115200 baud)";
    if (std::holds_alternative<FtdiAddress>(chosen))
        return "Select FTDI chip (bit-bang: D0-D7 are the channels)";
    if (std::holds_alternative<NetworkAddress>(chosen))
        return "Select network output (E1.31 or Art-Net to a light controller)";
    return kPortHint;
}

std::string WindowCaption()
{
    return std::string("Ravelon v") + kVersion + "  -  " + kAuthorName + "  (" + kAuthorContact + ")";
}

std::string AboutText()
{
    return std::string(kAuthorName) + '\n' + kAuthorContact + '\n' + kApplicationTitle + "\nBye!";
}

ShownStepNumber StepNumberShown(int row)
{
    if (row < 100)
        return {std::to_string(row), false};
    const int lastTwo = row % 100;
    return {std::string(1, static_cast<char>('0' + lastTwo / 10)) + static_cast<char>('0' + lastTwo % 10), lastTwo == 0};
}

std::optional<ShownStepNumber> OwnStepNumberShown(int row, const std::string& cell)
{
    if (row <= 0 || cell != std::to_string(row))
        return std::nullopt;
    return StepNumberShown(row);
}

std::string CellHint(int column, int row, int rowCount)
{
    return "Col: " + std::to_string(column) + ",  Row: " + std::to_string(row) + '\n' + std::to_string(rowCount - 1) + " time lines";
}

std::string GridRowName(int row)
{
    return "Step " + std::to_string(row);
}

std::string GridColumnName(int column)
{
    return "Channel " + std::to_string(column);
}

std::string GridCellName(int column, int row)
{
    return GridRowName(row) + ", channel " + std::to_string(column);
}

std::optional<std::string> LoadWarning(const LoadResult& result, const std::string& shownName, const std::string& shownReason)
{
    switch (result.status) {
    case LoadStatus::Loaded:
    case LoadStatus::Cancelled:
        return std::nullopt;
    case LoadStatus::Empty:
        return shownName + "\nis empty: it has no steps to load.";
    case LoadStatus::NotOpened:
        return shownName + "\ncould not be opened: " + shownReason;
    case LoadStatus::NotPlainFile:
        return shownName + "\nis a device or a pipe, not a file: it has no steps to load.";
    case LoadStatus::TooLarge:
        return shownName + "\nholds more steps than Ravelon can play (at most " + std::to_string(StepTable::kMaxSteps) + ").";
    case LoadStatus::NoMemory:
        return shownName + "\nholds more steps than this computer's memory can take.";
    case LoadStatus::ReadFailed:
        return shownName + "\ncould not be read: " + shownReason + "\nThe steps are as they were.";
    }
    return std::nullopt;
}

std::optional<std::string> SaveWarning(const SaveResult& result, const std::string& shownName, const std::string& shownReason)
{
    if (result.oldFileDamaged)
        return shownName + "\ncould not be saved: " + shownReason + "\nIt was being written over in place and may now be incomplete.";
    if (result.notPlainFile)
        return shownName + "\nis a device or a pipe, not a file: nothing was saved.";
    if (!result.saved)
        return shownName + "\ncould not be saved: " + shownReason;
    return std::nullopt;
}
