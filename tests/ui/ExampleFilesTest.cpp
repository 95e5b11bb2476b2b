/*
 * Loads the example files one after another into the same window and compares the steps read back
 * from the grid with the bytes listed here. A changed example therefore needs its entry changed
 * too.
 */
#include "WindowFixture.h"

#include <QDir>
#include <QFile>

#include <numeric>

// The example pattern files that come with the program open in the window as written.
TEST_F(WindowFixture, EachExampleFileLoadsByteForByte)
{
    std::vector<std::uint8_t> counter(256);
    std::iota(counter.begin(), counter.end(), 0);
    const std::pair<const char*, std::vector<std::uint8_t>> examples[] = {
        {"running-light.r", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
        {"scanner.r", {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02}},
        {"fill-and-empty.r", {0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00}},
        {"alternate.r", {0x55, 0xAA}},
        {"meet-in-the-middle.r", {0x81, 0x42, 0x24, 0x18, 0x24, 0x42}},
        {"binary-counter.r", counter},
        {"heartbeat.r", {0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    const QDir folder(QStringLiteral(RAVELON_EXAMPLES));
    // Catches an example added to the folder without an entry in the table, which the loop below
    // would never open.
    EXPECT_EQ(folder.entryList({"*.r"}, QDir::Files).size(), static_cast<qsizetype>(std::size(examples))) << "every example is checked";
    for (const auto& [name, bytes] : examples) {
        window->LoadFile(QFile::encodeName(folder.filePath(QString::fromLatin1(name))).toStdString());
        std::vector<std::uint8_t> loaded;
        // Steps start at row 1, so RowCount() is one more than the number of steps: the two bytes
        // of alternate.r need a count of 3, even straight after a file of 16.
        for (int row = 1; row < window->Steps().RowCount(); ++row)
            loaded.push_back(window->StepToByte(row));
        EXPECT_EQ(loaded, bytes) << name;
    }
    EXPECT_TRUE(warnings.empty());
}
