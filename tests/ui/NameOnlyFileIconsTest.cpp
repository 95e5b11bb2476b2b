#include "ui/NameOnlyFileIcons.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The dialogs never look inside a file for its type: a file that is only named there
// (root's /proc/kmsg, whose read waits for the kernel) must not hold the window.
TEST(NameOnlyFileIcons, TypesComeFromNamesAloneNeverFromWhatAFileHolds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const char* name : {"report", "report.pdf"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    const NameOnlyFileIcons icons;
    const QFileIconProvider looksInside;
    const QString pdf = looksInside.type(QFileInfo(folder.filePath("report.pdf")));
    ASSERT_EQ(looksInside.type(QFileInfo(folder.filePath("report"))), pdf) << "Qt's own provider reads the content";
    EXPECT_EQ(icons.type(QFileInfo(folder.filePath("report.pdf"))), pdf) << "a name that says its type";
    EXPECT_NE(icons.type(QFileInfo(folder.filePath("report"))), pdf) << "a name that says nothing: not read";
    EXPECT_EQ(icons.type(QFileInfo(folder.path())), looksInside.type(QFileInfo(folder.path())));
    EXPECT_FALSE(icons.icon(QFileInfo(folder.filePath("report"))).isNull());
}
