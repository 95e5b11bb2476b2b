#include "ui/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Plain boxes carry the application's title as their caption.
QString BoxCaption()
{
    return QApplication::applicationName();
}

} // namespace

FileDialog FileDialog::StandardOpen(const QString& filter)
{
    // Any name goes through, existing or not: a name that cannot be opened is simply not loaded.
    return {filter, [](QWidget* parent, const QString& filters) { return QFileDialog::getOpenFileName(parent, QString(), QString(), filters); }};
}

FileDialog FileDialog::StandardSave(const QString& filter)
{
    // Save replaces a file without asking; it never loses the old one when writing fails.
    return {filter, [](QWidget* parent, const QString& filters) {
                return QFileDialog::getSaveFileName(parent, QString(), QString(), filters, nullptr, QFileDialog::DontConfirmOverwrite);
            }};
}

MessageBoxes MessageBoxes::Standard()
{
    MessageBoxes boxes;
    boxes.confirm = [](QWidget* parent, const QString& question) {
        const auto button = QMessageBox::question(parent, QApplication::translate("MessageBoxes", "Confirm"), question,
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
    };
    boxes.inform = [](QWidget* parent, const QString& text) { QMessageBox::information(parent, BoxCaption(), text); };
    boxes.warn = [](QWidget* parent, const QString& text) { QMessageBox::warning(parent, BoxCaption(), text); };
    boxes.beep = [] { QApplication::beep(); };
    return boxes;
}
