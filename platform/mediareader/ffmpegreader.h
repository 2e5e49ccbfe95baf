#pragma once

#include "mediareader.h"

#include <QStringList>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

class FfmpegSession;

// The reader on FFmpeg: every open runs on a thread of its own (a session) that opens the
// source, waits for start, decodes, resamples to 16-bit PCM and calls back.
class FfmpegReader final : public MediaReader
{
public:
    FfmpegReader();
    ~FfmpegReader() override;

    void setBufferingTime(qint64 hundredNs) override;
    void setEnableHttp(bool enable) override;
    void resetProtocolRollover() override;

    int open(const QString& url, MediaReaderCallback* callback, qint64 context) override;
    int openStream(MediaByteStream* stream, MediaReaderCallback* callback, qint64 context) override;

    int outputCount() const override;
    bool outputProps(int output, MediaOutput* props) const override;
    QList<MediaStreamInfo> streams() const override;
    MediaHeader header() const override;
    QString protocolName() const override;

    int start(qint64 position, qint64 context) override;
    int stop() override;
    int pause() override;
    int resume() override;
    int close() override;
    int bufferProgress() const override;

    // The addresses tried for url, in order (mms:// becomes its tunnelled and direct forms).
    static QStringList candidateUrls(const QString& url, bool httpFirst);

private:
    int launch(std::shared_ptr<FfmpegSession> session);
    std::shared_ptr<FfmpegSession> current() const;
    // Runs request on the open session; Unexpected when nothing is open.
    template <typename Request> int withSession(Request request);
    void reapFinished();

    std::atomic<qint64> m_bufferingTime{30'000'000};
    std::atomic<bool> m_httpFirst{false};

    mutable std::mutex m_lock;
    std::shared_ptr<FfmpegSession> m_session;
    std::list<std::shared_ptr<FfmpegSession>> m_closing; // closed, thread not joined yet
};
