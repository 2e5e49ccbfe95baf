#pragma once

// A file or folder that refuses deletion while the object lives, for the deletion tests.

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a file or folder refuse deletion while it lives, in one of three ways:
// - Immutable: the immutable flag (chattr +i), which holds for root too. Where the flag cannot
//   be set, a folder not written by anyone serves for other users than root.
// - ReadOnlyMount: the folder bound read-only onto itself (needs the right to mount).
// - NoWritePermission: a folder not written by anyone (root is not held back by it).
class Pinned
{
public:
    enum How { Immutable, ReadOnlyMount, NoWritePermission };

    explicit Pinned(const QString& path, How how = Immutable) : m_path(QFile::encodeName(path))
    {
        const bool folder = QFileInfo(path).isDir();
        if (how == Immutable)
            m_pinned = setImmutable(true);
        if (how == ReadOnlyMount && folder &&
            mount(m_path.constData(), m_path.constData(), nullptr, MS_BIND, nullptr) == 0) {
            m_mounted = true;
            m_pinned = mount(nullptr, m_path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                             nullptr) == 0;
        }
        if (how != ReadOnlyMount && !m_pinned && geteuid() != 0 && folder) {
            m_pinned = chmod(m_path.constData(), 0555) == 0;
            m_fellBack = how == Immutable;
        }
    }
    ~Pinned()
    {
        if (m_mounted)
            umount2(m_path.constData(), MNT_DETACH);
        setImmutable(false);
        chmod(m_path.constData(), 0755);
    }
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

    bool pinned() const { return m_pinned; }
    // Pinned the way asked for, without the fallback.
    bool asAsked() const { return m_pinned && !m_fellBack; }

private:
    bool setImmutable(bool on)
    {
        const int fd = open(m_path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        int flags = 0;
        bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (fd >= 0)
            close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_pinned = false;
    bool m_mounted = false;
    bool m_fellBack = false;
};
