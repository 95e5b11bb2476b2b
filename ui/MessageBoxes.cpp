/*
 * Builds a set of callables over Qt's modal message boxes and the system beep; a call that opens a
 * box returns only once the user has closed it.
 */
#include "ui/MessageBoxes.h"

#include "window/WindowTexts.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Plain boxes carry the application's title as their caption.
QString BoxCaption()
{
    return QApplication::applicationName();
}

} // namespace

MessageBoxes MessageBoxes::Standard()
{
    MessageBoxes boxes;
    boxes.confirm = [](QWidget* parent, const QString& question) {
        const auto button = QMessageBox::question(parent, QString::fromUtf8(kConfirmCaption), question,
                                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // No is the default button, so Enter declines, and closing the box or pressing Escape also
        // counts as No.
        return button == QMessageBox::Yes ? Answer::Yes : Answer::No;
    };
    // A plain box: its lines and OK, no icon.
    boxes.inform = [](QWidget* parent, const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, BoxCaption(), text, QMessageBox::Ok, parent);
        box.exec();
    };
    boxes.warn = [](QWidget* parent, const QString& text) { QMessageBox::warning(parent, BoxCaption(), text); };
    boxes.beep = [] { QApplication::beep(); };
    return boxes;
}
