#include "ui/FileDialog.h"

#include "ui/NameOnlyFileIcons.h"

#include <QFileDialog>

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

} // namespace

FileDialog FileDialog::StandardOpen(const QString& filter)
{
    // Any name goes through, existing or not: a name that cannot be opened is simply not loaded.
    return {filter, [](QWidget* parent, const QString& filters, const QString& folder) {
                return Choose(parent, filters, folder, QFileDialog::AcceptOpen);
            }};
}

FileDialog FileDialog::StandardSave(const QString& filter)
{
    // Save replaces a file without asking; it never loses the old one when writing fails.
    return {filter, [](QWidget* parent, const QString& filters, const QString& folder) {
                return Choose(parent, filters, folder, QFileDialog::AcceptSave, QFileDialog::DontConfirmOverwrite);
            }};
}

FileDialog FileDialog::StandardOpenByKind(const QString& filter)
{
    return {filter, [](QWidget* parent, const QString& filters, const QString& folder) {
                return Choose(parent, filters, folder, QFileDialog::AcceptOpen, QFileDialog::HideNameFilterDetails);
            }};
}
