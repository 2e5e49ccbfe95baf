/*
 * Serves a local file to the media reader as a counted byte stream and answers with MediaResult
 * codes. Open has to succeed before Read and Seek can work on m_file. A Read at the end of the
 * file may block while growth is followed; cancel and setFollowGrowth then change their flag under
 * m_wakeLock and wake it. Once cancelled, the stream stays cancelled, and later reads return
 * Pending.
 */
#include "crostream.h"

#include "logcategories.h"

#include <QFile>
#include <QFileInfo>

namespace
{
// Step between two looks at a file that is still being written.
constexpr int kGrowthCheckMs = 100;
} // namespace

CROStream::CROStream() = default;

CROStream::~CROStream() = default;

int CROStream::Open(const QString& path)
{
    // m_file is replaced only after a successful open, so a failed call leaves an earlier file in
    // place.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        qCDebug(lcAudio) << "CROStream::Open failed" << path << file->errorString();
        if (!QFileInfo::exists(path))
            return MediaResult::NotFound;
        return file->error() == QFileDevice::PermissionsError ? MediaResult::AccessDenied
                                                              : MediaResult::IoError;
    }
    m_file = std::move(file);
    return MediaResult::Ok;
}

int CROStream::Read(void* buffer, quint32 count, quint32* read)
{
    if (read)
        *read = 0;
    if (m_cancelled)
        return MediaResult::Pending;
    if (!m_file || !buffer)
        return MediaResult::Reverted;
    qint64 got = m_file->read(static_cast<char*>(buffer), count);
    while (got == 0 && m_followGrowth && !m_cancelled) {
        // The file has no growth signal: look again after a step, or at once when cancelled.
        {
            std::unique_lock<std::mutex> locker(m_wakeLock);
            // The condition is checked before sleeping, so a cancel that came just before the wait
            // ends it at once.
            m_wake.wait_for(locker, std::chrono::milliseconds(kGrowthCheckMs),
                            [this] { return m_cancelled || !m_followGrowth; });
        }
        // Reading once more after following has stopped still picks up bytes written just before.
        got = m_file->read(static_cast<char*>(buffer), count);
    }
    if (got <= 0)
        return m_cancelled ? MediaResult::Pending : MediaResult::Reverted;
    if (read)
        *read = quint32(got);
    return MediaResult::Ok;
}

int CROStream::Seek(qint64 offset, int origin, quint64* newPosition)
{
    if (!m_file)
        return MediaResult::Unexpected;
    qint64 base = 0;
    switch (origin) {
    case Begin:
        break;
    case Current:
        base = m_file->pos();
        break;
    case End:
        base = m_file->size();
        break;
    default:
        return MediaResult::InvalidArg;
    }
    // With a size of 1000, End and -100 give 900; Begin and -1 give InvalidArg.
    const qint64 target = base + offset;
    if (target < 0)
        return MediaResult::InvalidArg;
    if (!m_file->seek(target))
        return MediaResult::IoError;
    if (newPosition)
        *newPosition = quint64(target);
    return MediaResult::Ok;
}

int CROStream::Stat(quint64* size)
{
    if (!size)
        return MediaResult::InvalidArg;
    *size = m_reportSize && m_file ? quint64(m_file->size()) : 0;
    qCDebug(lcAudio) << "CROStream::Stat called, gesamtsize:" << *size;
    return MediaResult::Ok;
}

void CROStream::cancel()
{
    {
        // The flag is atomic, yet it changes under the mutex: otherwise the notify could fall
        // between the waiter's check and its sleep and be missed.
        std::lock_guard<std::mutex> locker(m_wakeLock);
        m_cancelled = true;
    }
    m_wake.notify_all();
}

void CROStream::setFollowGrowth(bool follow)
{
    {
        std::lock_guard<std::mutex> locker(m_wakeLock);
        m_followGrowth = follow;
    }
    m_wake.notify_all();
}

quint32 CROStream::AddRef()
{
    return ++m_refCount;
}

quint32 CROStream::Release()
{
    qCDebug(lcAudio) << "CROStream::Release";
    // The count is kept in a local because no member may be touched after the delete.
    const quint32 left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}
