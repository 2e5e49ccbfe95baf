#include "fileremoval.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class Descriptor
{
public:
    Descriptor(const QByteArray& path, int flags)
        : m_fd(::open(path.constData(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Whether the inode flags of the entry forbid unlinking it (or, for a folder, its entries).
// An entry whose flags cannot be read (no such flags on its file system) has none.
bool pinned(const QByteArray& path, int openFlags)
{
    const Descriptor entry(path, O_RDONLY | O_NOFOLLOW | openFlags);
    int flags = 0;
    return entry.fd() >= 0 && ::ioctl(entry.fd(), FS_IOC_GETFLAGS, &flags) == 0 &&
           (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}
} // namespace

bool FileRemoval::present(const QString& path)
{
    struct stat info;
    return lstat(QFile::encodeName(path).constData(), &info) == 0 ||
           (errno != ENOENT && errno != ENOTDIR);
}

FileRemoval::Obstacle FileRemoval::obstacle(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat fileInfo;
    struct stat folderInfo;
    if (lstat(file.constData(), &fileInfo) != 0 || S_ISDIR(fileInfo.st_mode) ||
        stat(folder.constData(), &folderInfo) != 0)
        return Obstacle::NotAFile;
    // An immutable folder refuses writing too: the flag is the cause then.
    if (access(folder.constData(), W_OK | X_OK) != 0) {
        if (errno == EROFS)
            return Obstacle::ReadOnlyDisk;
        return pinned(folder, O_DIRECTORY) ? Obstacle::FolderProtected : Obstacle::FolderReadOnly;
    }
    if (pinned(folder, O_DIRECTORY))
        return Obstacle::FolderProtected;
    const uid_t self = geteuid();
    if ((folderInfo.st_mode & S_ISVTX) && self != 0 && fileInfo.st_uid != self &&
        folderInfo.st_uid != self)
        return Obstacle::OthersFile;
    if (S_ISREG(fileInfo.st_mode) && pinned(file, 0))
        return Obstacle::FileProtected;
    return Obstacle::None;
}
