#include "folderfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
QByteArray nativeName(const QString& path)
{
    return QFile::encodeName(path);
}
} // namespace

bool FolderFile::isTaken(const QString& path)
{
    struct stat info {
    };
    return ::lstat(nativeName(path).constData(), &info) == 0;
}

bool FolderFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    int flags = O_NOFOLLOW | O_CLOEXEC;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else
        flags |= (mode & QIODevice::WriteOnly) ? O_WRONLY : O_RDONLY;
    if ((mode & QIODevice::WriteOnly) && !(mode & QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (mode & QIODevice::NewOnly)
        flags |= O_CREAT | O_EXCL;
    if (mode & QIODevice::Truncate)
        flags |= O_TRUNC;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    const int fd = ::open(nativeName(path).constData(), flags, 0666);
    if (fd < 0)
        return false;
    const QIODevice::OpenMode kept =
        mode & ~(QIODevice::NewOnly | QIODevice::ExistingOnly | QIODevice::Truncate);
    if (file.open(fd, kept, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    errno = EIO;
    return false;
}

bool FolderFile::canCreate(const QString& path)
{
    const QByteArray name = nativeName(path);
    const int fd =
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(name.constData());
    return true;
}

bool FolderFile::renameNew(const QString& from, const QString& to)
{
    const QByteArray source = nativeName(from);
    const QByteArray target = nativeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename: looked at first.
    return !isTaken(to) && ::rename(source.constData(), target.constData()) == 0;
}

bool FolderFile::staysInside(const QString& path, const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (root.isEmpty() || parent.isEmpty())
        return false;
    return parent == root || parent.startsWith(root == "/" ? root : root + "/");
}
