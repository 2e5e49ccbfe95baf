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

// Whether what is at path (its link's target when follow) is something other than a regular
// file; errno tells what. Nothing there at all is no such thing.
bool otherThanRegular(const QByteArray& name, bool follow)
{
    struct stat info {
    };
    if ((follow ? ::stat(name.constData(), &info) : ::lstat(name.constData(), &info)) != 0 ||
        S_ISREG(info.st_mode))
        return false;
    errno = S_ISDIR(info.st_mode) ? EISDIR : S_ISLNK(info.st_mode) ? ELOOP : EINVAL;
    return true;
}

// Opens a regular file only: a FIFO, socket or device is never opened (looked at first, and
// opened without blocking in case one took its place meanwhile). The descriptor blocks again
// as usual; -1 with errno on failure.
int openRegular(const QString& path, int flags)
{
    const QByteArray name = nativeName(path);
    if (otherThanRegular(name, !(flags & O_NOFOLLOW)))
        return -1;
    const int fd = ::open(name.constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    struct stat info {
    };
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

bool adopt(QFile& file, int fd, QIODevice::OpenMode mode)
{
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    errno = EIO;
    return false;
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
    int flags = O_NOFOLLOW;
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
    const int fd = openRegular(path, flags);
    if (fd < 0)
        return false;
    return adopt(file, fd,
                 mode & ~(QIODevice::NewOnly | QIODevice::ExistingOnly | QIODevice::Truncate));
}

bool FolderFile::openToRead(QFile& file, const QString& path)
{
    const int fd = openRegular(path, O_RDONLY);
    return fd >= 0 && adopt(file, fd, QIODevice::ReadOnly);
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
