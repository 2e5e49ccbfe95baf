#include "ffmpegsession.h"

#include "ffmpegsupport.h"

using FfmpegSupport::kHundredNsPerSecond;

namespace
{
// How far the sinks may run dry before an underrun counts.
constexpr qint64 kUnderrunMargin = 2'500'000;
// After a run-dry the reader plays again once this much is queued (at most the buffering time).
constexpr qint64 kRefillTime = 10'000'000;
// A source that comes in steadily but slower than it plays runs dry again and again, the sooner
// the less it buffers: a brief refill never makes it run dry more often than this.
constexpr qint64 kRunDrySpacingMs = 10'000;
// A source that sent nothing for this long had stopped, rather than coming in too slowly.
constexpr auto kStalledAfter = std::chrono::seconds(1);
} // namespace

FfmpegSession::FfmpegSession(Setup setup)
    : m_setup(std::move(setup)), m_stream(m_setup.stream), m_context(m_setup.context)
{
    if (m_stream)
        m_stream->AddRef();
}

FfmpegSession::~FfmpegSession()
{
    requestClose();
    join();
}

void FfmpegSession::report(ReaderStatus status, int result)
{
    if (!m_silent && m_setup.callback)
        m_setup.callback->OnStatus(status, result, m_context.load());
}

void FfmpegSession::run()
{
    if (!m_setup.stream)
        report(ReaderStatus::Connecting);
    const int result = openSource();
    report(ReaderStatus::Opened, result);
    if (result >= 0) {
        qint64 position = 0;
        for (;;) {
            const Request request = waitRequest(&position);
            if (request == Request::Close)
                break;
            if (request == Request::Stop) {
                report(ReaderStatus::Stopped);
                continue;
            }
            const PlayEnd end = play(position);
            if (end == PlayEnd::Closing)
                break;
            if (end == PlayEnd::Stopped)
                report(ReaderStatus::Stopped);
        }
    } else {
        // A failed source stays until it is closed, like an open one.
        qint64 position = 0;
        while (waitRequest(&position) != Request::Close) {
        }
    }
    teardown();
    releaseStream();
    m_progress = 0;
    report(ReaderStatus::Closed);
    m_finished = true;
}

// ---- requests ---------------------------------------------------------------------------

void FfmpegSession::requestStart(qint64 position, qint64 context)
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    m_context = context;
    m_startPending = true;
    m_startPosition = position;
    m_stopPending = false;
    m_pauseWanted = false;
    m_requestWake.notify_all();
}

void FfmpegSession::requestStop()
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    m_stopPending = true;
    m_startPending = false;
    m_pauseWanted = false;
    m_requestWake.notify_all();
}

void FfmpegSession::requestPause(bool pause)
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    m_pauseWanted = pause;
    m_requestWake.notify_all();
}

void FfmpegSession::requestClose()
{
    {
        std::lock_guard<std::mutex> locker(m_requestLock);
        if (m_closing.exchange(true))
            return;
        m_requestWake.notify_all();
    }
    std::lock_guard<std::mutex> locker(m_streamLock);
    if (m_stream)
        m_stream->cancel();
}

void FfmpegSession::releaseStream()
{
    std::lock_guard<std::mutex> locker(m_streamLock);
    if (m_stream) {
        m_stream->setWaitCallback({});
        m_stream->Release();
    }
    m_stream = nullptr;
}

FfmpegSession::Request FfmpegSession::takeRequest(qint64* position)
{
    if (m_closing)
        return Request::Close;
    if (m_startPending) {
        m_startPending = false;
        *position = m_startPosition;
        return Request::Start;
    }
    if (m_stopPending) {
        m_stopPending = false;
        return Request::Stop;
    }
    return Request::None;
}

FfmpegSession::Request FfmpegSession::waitRequest(qint64* position)
{
    std::unique_lock<std::mutex> locker(m_requestLock);
    m_requestWake.wait(locker, [this] { return m_closing || m_startPending || m_stopPending; });
    return takeRequest(position);
}

bool FfmpegSession::newerRequest()
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    return m_closing || m_startPending || m_stopPending;
}

bool FfmpegSession::pauseWanted()
{
    std::lock_guard<std::mutex> locker(m_requestLock);
    return m_pauseWanted;
}

bool FfmpegSession::waitWhilePaused()
{
    const Clock::time_point since = Clock::now();
    m_paused = true;
    bool resumed;
    {
        std::unique_lock<std::mutex> locker(m_requestLock);
        m_requestWake.wait(locker, [this] {
            return !m_pauseWanted || m_closing || m_startPending || m_stopPending;
        });
        resumed = !m_closing && !m_startPending && !m_stopPending;
    }
    m_paused = false;
    m_pausedTotal += Clock::now() - since;
    return resumed;
}

// ---- information ------------------------------------------------------------------------

int FfmpegSession::outputCount() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return int(m_outputs.size());
}

bool FfmpegSession::outputProps(int output, MediaOutput* props) const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    if (output < 0 || output >= m_outputs.size() || !props)
        return false;
    *props = m_outputs.at(output);
    return true;
}

QList<MediaStreamInfo> FfmpegSession::streams() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return m_streams;
}

MediaHeader FfmpegSession::header() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return m_header;
}

QString FfmpegSession::protocolName() const
{
    std::lock_guard<std::mutex> locker(m_infoLock);
    return m_protocol;
}

// ---- buffering --------------------------------------------------------------------------

void FfmpegSession::setBuffering(bool buffering, bool announce)
{
    m_buffering = buffering;
    if (buffering) {
        m_bufferTarget = m_setup.bufferingTime;
        m_bufferingBegan = Clock::now();
        m_progress = 0;
        if (announce)
            report(ReaderStatus::BufferingStart);
    } else {
        m_progress = 100;
        report(ReaderStatus::BufferingStop);
    }
    startClock();
}

void FfmpegSession::updateProgress()
{
    if (m_bufferTarget <= 0)
        return;
    const int progress = int(qMin<qint64>(100, queuedTime() * 100 / m_bufferTarget));
    if (m_progress.exchange(progress) != progress && !m_silent && m_setup.callback)
        m_setup.callback->OnBufferProgress(progress, m_context.load());
}

void FfmpegSession::startClock()
{
    m_clockStart = Clock::now();
    m_pausedTotal = Clock::duration::zero();
    m_deliveredMedia = 0;
}

qint64 FfmpegSession::lead() const
{
    const auto played = Clock::now() - m_clockStart - m_pausedTotal;
    const qint64 playedHundredNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(played).count() / 100;
    return m_deliveredMedia - playedHundredNs;
}

qint64 FfmpegSession::queuedTime() const
{
    return m_queue.frames() * kHundredNsPerSecond / m_format.samplesPerSec;
}

// Everything received has been delivered and the sinks have played it: the source is late.
void FfmpegSession::noticeStarvation()
{
    if (m_playing && m_live && !m_buffering && !m_paused && m_queue.frames() < m_chunkFrames &&
        lead() < -kUnderrunMargin) {
        const qint64 target = refillTarget();
        setBuffering(true);
        m_bufferTarget = target;
    }
}

// A source that stopped sending for a while is refilled briefly: once it sends again it plays
// soon. One that comes in steadily but slower than it plays fills and runs dry in cycles whose
// length goes with the time it buffers: a brief refill only follows a cycle long enough that
// the brief one still lasts kRunDrySpacingMs. Any other run-dry refills the whole buffering time.
qint64 FfmpegSession::refillTarget() const
{
    const qint64 full = m_setup.bufferingTime;
    const qint64 brief = qMin(full, kRefillTime);
    if (brief <= 0 || brief == full)
        return full;
    // Noticed while a read waits, or right after the read that ended the silence.
    const Clock::duration silence = qMax(Clock::now() - m_lastPacketAt, m_lastPacketGap);
    if (silence >= kStalledAfter)
        return brief;
    const qint64 sinceBuffering =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_bufferingBegan)
            .count();
    return sinceBuffering * brief >= kRunDrySpacingMs * full ? brief : full;
}
