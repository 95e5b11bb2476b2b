// File names are the file system's bytes, whatever their encoding: read so from a drop
// (and from the command line, in window_tests), and shown with every byte visible.
#include "ui/DroppedFileName.h"
#include "ui/SystemText.h"

#include <gtest/gtest.h>

#include <QSysInfo>

TEST(FileNameBytes, ADropNamesOneLocalFileByItsBytes)
{
    const QByteArray ownHost = QSysInfo::machineHostName().toUtf8();
    struct Case {
        QByteArray uriList;
        std::string name;  // "": the drop names no file to load
    };
    const Case cases[] = {
        {"file:///home/u/song.r\r\n", "/home/u/song.r"},
        {"file:///home/u/inv%FF.r", "/home/u/inv\xff.r"},
        {"file:///home/u/caf%C3%A9%20and%25%3F%23.r\r\n", "/home/u/caf\xc3\xa9 and%?#.r"},
        {"# a comment line\r\nfile://localhost/tmp/a.r\r\n", "/tmp/a.r"},
        {"file://" + ownHost + "/tmp/a.r", "/tmp/a.r"},
        {"FILE:///tmp/a.r", "/tmp/a.r"},
        {"file:/tmp/a.r", "/tmp/a.r"},
        {"file:///tmp/a.r?query#part", "/tmp/a.r"},
        {"file://elsewhere.example.org/tmp/a.r", ""},
        {"https://example.org/a.r", ""},
        {"file:///tmp/a.r\r\nfile:///tmp/b.r\r\n", ""},
        {"file:///tmp/a%00b.r", ""},
        {"file:relative.r", ""},
        {"", ""},
    };
    for (const auto& [uriList, name] : cases)
        EXPECT_EQ(DroppedFileName(uriList), name) << uriList.toStdString();
}

TEST(FileNameBytes, NamesShowAsUtf8WithEveryOtherByteVisible)
{
    struct Case {
        std::string bytes;
        QString shown;
    };
    const Case cases[] = {
        {"/tmp/caf\xc3\xa9.r", QString::fromUtf8("/tmp/caf\xc3\xa9.r")},
        {"/tmp/inv\xff.r", "/tmp/inv\\xFF.r"},
        {"latin\xe9-\x80-\xc3", "latin\\xE9-\\x80-\\xC3"},
        // Overlong forms, surrogates and code points past U+10FFFF are no UTF-8 either.
        {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "\\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
        {"\xf0\x9f\x92\xa1 ok", QString::fromUtf8("\xf0\x9f\x92\xa1 ok")},
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(SystemText(bytes), shown) << bytes;
}
