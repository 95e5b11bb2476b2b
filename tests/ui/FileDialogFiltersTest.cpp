#include "ui/FileDialog.h"

#include "window/WindowTexts.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <qpa/qplatformdialoghelper.h>

#include <string>
#include <vector>

namespace {

// Whether the dialog's filter shows `name`, as Qt reads the filter's patterns from it
// and matches them, telling cases apart as a case-sensitive file system does.
bool Shows(const QString& filter, const QString& name)
{
    for (const QString& pattern : QPlatformFileDialogHelper::cleanFilterList(filter)) {
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)).match(name).hasMatch())
            return true;
    }
    return false;
}

} // namespace

// Open's filters are the model's labels, each showing its kind of file in any case.
TEST(FileDialogFilters, OpenShowsPatternsAndShowsInAnyCaseUnderTheModelsLabels)
{
    const QStringList filters = FileDialog::NameFilters(OpenDialogFilters()).split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 4);
    struct Case {
        const char* name;
        std::vector<bool> shownBy;  // by each filter in turn
    };
    const Case cases[] = {
        {"lights.r", {true, true, false, true}},
        {"LIGHTS.R", {true, true, false, true}},
        {"Opening.RShow", {true, false, true, true}},
        {"opening.rshow", {true, false, true, true}},
        {"notes.txt", {false, false, false, true}},
        {"lights.rs", {false, false, false, true}},
    };
    for (const Case& c : cases) {
        for (qsizetype i = 0; i < filters.size(); ++i)
            EXPECT_EQ(Shows(filters[i], QString::fromLatin1(c.name)), c.shownBy[static_cast<std::size_t>(i)]) << c.name << " by " << filters[i].toStdString();
    }
    for (qsizetype i = 0; i < filters.size(); ++i) {
        const std::string label(OpenDialogFilters()[static_cast<std::size_t>(i)].label);
        EXPECT_TRUE(filters[i].startsWith(QString::fromStdString(label + " ("))) << "the label the dialog shows: " << label;
    }
}
