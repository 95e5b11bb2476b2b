#include "ui/NameOnlyFileIcons.h"

#include <QFileInfo>
#include <QMimeDatabase>

NameOnlyFileIcons::NameOnlyFileIcons()
{
    // A folder's own icon setting is a file inside it, read the same way.
    setOptions(DontUseCustomDirectoryIcons);
}

QIcon NameOnlyFileIcons::icon(const QFileInfo& info) const
{
    if (info.isDir())
        return QFileIconProvider::icon(Folder);
    if (info.isFile()) {
        const QIcon themed = QIcon::fromTheme(QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension).iconName());
        if (!themed.isNull())
            return themed;
    }
    return QFileIconProvider::icon(File);
}

QString NameOnlyFileIcons::type(const QFileInfo& info) const
{
    // Folders, links to nothing and the like are told apart without a read.
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}
