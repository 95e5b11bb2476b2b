#include "ui/DroppedFileName.h"

#include <QList>
#include <QSysInfo>

std::string DroppedFileName(const QByteArray& uriList)
{
    // One URI a line, lines ending in CR LF; "#" starts a comment line.
    QList<QByteArray> uris;
    for (const QByteArray& line : uriList.split('\n')) {
        const QByteArray uri = line.trimmed();
        if (!uri.isEmpty() && !uri.startsWith('#'))
            uris.append(uri);
    }
    if (uris.size() != 1 || !uris.first().toLower().startsWith("file:"))
        return {};
    QByteArray path = uris.first().mid(5);
    if (path.startsWith("//")) {
        // file://host/path: a file of this machine names no host, "localhost" or its own.
        const qsizetype slash = path.indexOf('/', 2);
        if (slash < 0)
            return {};
        const QByteArray host = path.mid(2, slash - 2).toLower();
        if (!host.isEmpty() && host != "localhost" && host != QSysInfo::machineHostName().toUtf8().toLower())
            return {};
        path = path.mid(slash);
    }
    // A "?" or "#" that is part of a name comes percent-encoded; a bare one ends the path.
    const qsizetype end = path.indexOf('?') >= 0 ? path.indexOf('?') : path.indexOf('#');
    if (end >= 0)
        path.truncate(end);
    const QByteArray name = QByteArray::fromPercentEncoding(path);
    if (!name.startsWith('/') || name.contains('\0'))
        return {};
    return name.toStdString();
}
