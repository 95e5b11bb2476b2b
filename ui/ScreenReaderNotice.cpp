/*
 * Queues texts until a single-shot timer fires, then joins them by newlines into the widget's
 * accessible name and shows the widget, which its accessible interface presents as a notification.
 */
#include "ui/ScreenReaderNotice.h"

#include "ui/AccessibleFactory.h"
#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* MakeAccessibleNotice(const QString& className, QObject* object)
{
    if (className == QLatin1String(ScreenReaderNotice::staticMetaObject.className()) && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

ScreenReaderNotice::ScreenReaderNotice(QWidget* parent)
    : QWidget(parent)
{
    InstallAccessibleFactoryOnce<MakeAccessibleNotice>();
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    hide();
    gather_.setSingleShot(true);
    connect(&gather_, &QTimer::timeout, this, &ScreenReaderNotice::Show);
}

void ScreenReaderNotice::Say(const QString& text)
{
    // Only a repeat of the text queued last is dropped: A, B, A keeps all three.
    if (text.isEmpty() || (!pending_.isEmpty() && pending_.back() == text))
        return;
    pending_.append(text);
    // A running timer is not restarted, so later texts cannot postpone the showing: texts at 0 and
    // 100 ms both appear at about 150 ms.
    if (!gather_.isActive())
        gather_.start(kGather);
}

void ScreenReaderNotice::Show()
{
    // Hidden first, so that it is shown anew even when the same text comes again.
    hide();
    setAccessibleName(pending_.join(QLatin1Char('\n')));
    pending_.clear();
    show();
}
