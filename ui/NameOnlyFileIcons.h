#pragma once
// Icons and type names for the file dialogs, taken from a file's name alone. Qt's own
// provider looks inside a file whose name says nothing of its type, and does so on the
// window's thread when a folder's listing changes; a file that is only named there can
// then hold the window for as long as its read takes, for ever for some: root sees
// /proc/kmsg, whose read waits for the kernel's next message. A name never blocks.

#include <QFileIconProvider>

class NameOnlyFileIcons final : public QFileIconProvider {
public:
    NameOnlyFileIcons();

    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};
