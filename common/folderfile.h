#pragma once

#include <QIODevice>
#include <QString>

class QFile;

// Files the program makes in a folder the listener chose (recordings, podcast episodes). A
// symbolic link found under a file's name is never followed, so nothing is made, truncated or
// written outside that folder through one.
namespace FolderFile
{
// Whether anything has this name, a symbolic link (dangling or not) included.
bool isTaken(const QString& path);
// Opens path as QFile::open does, but fails when a symbolic link is at path instead of
// following it, or anything else that is not a regular file (a FIFO, socket or device is never
// opened, so nothing blocks). A new file gets mode 0666 less the umask. The QFile keeps no file
// name; on failure errno tells why.
bool open(QFile& file, const QString& path, QIODevice::OpenMode mode);
// Opens for reading a regular file at path, or the one a link there leads to; anything else
// fails the same way.
bool openToRead(QFile& file, const QString& path);
// Makes a new file of that name and removes it again: whether the folder takes it.
bool canCreate(const QString& path);
// Renames in place, never replacing anything at `to` and never copying.
bool renameNew(const QString& from, const QString& to);
// Whether path's folder, with its links resolved, lies inside folder (resolved too).
bool staysInside(const QString& path, const QString& folder);
} // namespace FolderFile
