#pragma once
// The file a drop names, read from the drop's raw URI list ("text/uri-list"), so that
// its name comes as the file system's bytes: QUrl turns bytes that are not UTF-8 into
// U+FFFD, and the file could then not be found.

#include <QByteArray>

#include <string>

// The one local file the list names, percent-decoded to its bytes; "" where the list
// names none, more than one, or anything but a file on this machine.
std::string DroppedFileName(const QByteArray& uriList);
