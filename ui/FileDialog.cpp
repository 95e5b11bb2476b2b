#include "ui/FileDialog.h"

#include "ui/NameOnlyFileIcons.h"
#include "window/WindowTexts.h"

#include <QFileDialog>
#include <QStringList>

namespace {

// Qt's own dialog, which looks at names only (see NameOnlyFileIcons).
QString Choose(QWidget* parent, const QString& filters, const QString& folder, QFileDialog::AcceptMode mode, QFileDialog::Options options = {})
{
    QFileDialog dialog(parent, QString(), folder, filters);
    NameOnlyFileIcons icons;
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(dialog.options() | options);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

// "*.rshow" as "*.[rR][sS][hH][oO][wW]": Qt's dialog, and the desktop's that may stand in
// for it, tell cases apart on a file system that does, and a show named on Windows may
// end in any case.
QString EitherCase(std::string_view pattern)
{
    QString matched;
    for (const char c : pattern) {
        const QChar letter = QChar::fromLatin1(c);
        if (letter.isLetter())
            matched += QLatin1Char('[') + letter.toLower() + letter.toUpper() + QLatin1Char(']');
        else
            matched += letter;
    }
    return matched;
}

} // namespace

QString FileDialog::NameFilters(const std::vector<FileFilter>& filters)
{
    QStringList named;
    for (const FileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns)
            patterns << EitherCase(pattern);
        named << QString::fromStdString(filter.label) + QStringLiteral(" (") +
                     patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return named.join(QStringLiteral(";;"));
}

FileDialog FileDialog::StandardOpen(const QString& filter)
{
    // Any name goes through, existing or not: a name that cannot be opened is simply not loaded.
    return {filter, [](QWidget* parent, const QString& filters, const QString& folder) {
                // The labels name their patterns already, in the words every face shows.
                return Choose(parent, filters, folder, QFileDialog::AcceptOpen, QFileDialog::HideNameFilterDetails);
            }};
}

FileDialog FileDialog::StandardSave(const QString& filter)
{
    // Save replaces a file without asking; it never loses the old one when writing fails.
    return {filter, [](QWidget* parent, const QString& filters, const QString& folder) {
                return Choose(parent, filters, folder, QFileDialog::AcceptSave, QFileDialog::DontConfirmOverwrite);
            }};
}
