#include "ui/FileDialog.h"

#include <QFileDialog>

FileDialog FileDialog::StandardOpen(const QString& filter)
{
    // Any name goes through, existing or not: a name that cannot be opened is simply not loaded.
    return {filter, [](QWidget* parent, const QString& filters, const QString& folder) {
                QFileDialog dialog(parent, QString(), folder, filters);
                dialog.setAcceptMode(QFileDialog::AcceptOpen);
                dialog.setFileMode(QFileDialog::AnyFile);
                return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
            }};
}

FileDialog FileDialog::StandardSave(const QString& filter)
{
    // Save replaces a file without asking; it never loses the old one when writing fails.
    return {filter, [](QWidget* parent, const QString& filters, const QString& folder) {
                return QFileDialog::getSaveFileName(parent, QString(), folder, filters, nullptr, QFileDialog::DontConfirmOverwrite);
            }};
}
