#pragma once

#include "mediareader.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QFile;

// A read-only byte stream over a local file for the media reader. Shared between the reader and
// the stream player by reference counting: created with one reference, deleted by the last
// Release.
class CROStream : public MediaByteStream
{
public:
    CROStream();
    CROStream(const CROStream&) = delete;
    CROStream& operator=(const CROStream&) = delete;

    // Opens a local file; Ok or a failure (NotFound, AccessDenied, IoError).
    virtual int Open(const QString& path);

    // Ok with the bytes read, Reverted at the end of the file or when nothing is open.
    int Read(void* buffer, quint32 count, quint32* read) override;
    int Seek(qint64 offset, int origin, quint64* newPosition) override;
    // The file size when reportSize is set, else 0 (the reader then treats the source as live).
    int Stat(quint64* size) override;
    void cancel() override;
    quint32 AddRef() override;
    quint32 Release() override;

    int context() const { return m_context; }
    void setContext(int context) { m_context = context; }
    bool reportSize() const { return m_reportSize; }
    void setReportSize(bool report) { m_reportSize = report; }
    // While set, a read at the end of the file waits for the file to grow (a recording that is
    // still being written) instead of reporting the end. May be changed from any thread.
    void setFollowGrowth(bool follow);

protected:
    ~CROStream() override;

    std::atomic<quint32> m_refCount{1};
    std::atomic<bool> m_cancelled{false};

private:
    std::unique_ptr<QFile> m_file;
    std::atomic<int> m_context{0};
    std::atomic<bool> m_reportSize{false};
    std::atomic<bool> m_followGrowth{false};
    // Wakes a read waiting for growth when it is cancelled or stops following.
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
};
