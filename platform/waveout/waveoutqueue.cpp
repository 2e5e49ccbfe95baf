#include "waveoutqueue.h"

#include "waveoutlog.h"

#include <chrono>
#include <system_error>
#include <vector>

std::chrono::milliseconds WaveOutBackend::untilPlayed(qint64 endOffset,
                                                      std::chrono::milliseconds longest)
{
    qint64 played = 0;
    qint64 bytesPerSecond = 0;
    if (!position(&played, &bytesPerSecond) || bytesPerSecond <= 0)
        return std::chrono::milliseconds(10);
    const qint64 ahead = qMax<qint64>(0, endOffset - played);
    return qBound(std::chrono::milliseconds(2),
                  std::chrono::milliseconds(ahead * 1000 / bytesPerSecond), longest);
}

QueuedWaveOut::QueuedWaveOut(std::unique_ptr<WaveOutBackend> backend)
    : m_backend(std::move(backend))
{
}

QueuedWaveOut::~QueuedWaveOut()
{
    close();
    joinThread();
}

void QueuedWaveOut::joinThread()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // deleted from its own notice; the thread ends right after
    else
        m_thread.join();
}

bool QueuedWaveOut::open(const WaveOutFormat& format, WaveOutClient* client)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_open) {
            m_error = QStringLiteral("the device is already open");
            return false;
        }
    }
    joinThread(); // a previous close has delivered its notice by now or will shortly

    QString error;
    if (!client || !m_backend->open(format, &error)) {
        std::lock_guard<std::mutex> lock(m_lock);
        m_error = client ? error : QStringLiteral("no client for the device's notices");
        return false;
    }

    std::lock_guard<std::mutex> lock(m_lock);
    m_client = client;
    m_pending.clear();
    m_handed.clear();
    m_offset = 0;
    m_doneOffset = 0;
    m_frameBytes = qMax<quint16>(1, format.blockAlign);
    m_prepared = nullptr;
    m_partOffset = 0;
    m_published = {};
    m_failureLogged = false;
    m_resetRequested = false;
    m_closeRequested = false;
    m_interrupt = false;
    try {
        m_thread = std::thread(&QueuedWaveOut::run, this);
    } catch (const std::system_error& e) {
        m_backend->close();
        m_error = QStringLiteral("cannot start the device thread: %1").arg(e.what());
        return false;
    }
    m_threadAlive = true;
    m_open = true;
    m_error.clear();
    return true;
}

bool QueuedWaveOut::write(WaveOutBuffer* buffer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_open || !buffer) {
        m_error = QStringLiteral("the device is not open");
        return false;
    }
    buffer->handedOver = 0;
    m_pending.push_back(buffer);
    m_wake.notify_all();
    return true;
}

void QueuedWaveOut::requestReset()
{
    m_resetRequested = true;
    m_interrupt = true;
    m_backend->interrupt();
    m_wake.notify_all();
}

bool QueuedWaveOut::reset()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_open) {
        m_error = QStringLiteral("the device is not open");
        return false;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_error = QStringLiteral("reset called from the device's own notice");
        return false;
    }
    const quint64 target = m_resets + 1;
    requestReset();
    m_resetFinished.wait(lock, [&] { return m_resets >= target || !m_threadAlive; });
    return true;
}

bool QueuedWaveOut::drop()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_open) {
        m_error = QStringLiteral("the device is not open");
        return false;
    }
    requestReset();
    return true;
}

bool QueuedWaveOut::close()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_open) {
        m_error = QStringLiteral("the device is not open");
        return false;
    }
    m_open = false;
    m_closeRequested = true;
    m_interrupt = true;
    m_backend->interrupt();
    m_wake.notify_all();
    return true;
}

QString QueuedWaveOut::errorString() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

bool QueuedWaveOut::completePlayed()
{
    while (!m_handed.empty()) {
        if (m_interrupt)
            return false;
        const Handed& front = m_handed.front();
        if (!front.failed && !m_backend->reached(front.endOffset))
            break;
        WaveOutBuffer* buffer = front.buffer;
        buffer->played = front.failed ? buffer->handedOver : buffer->length;
        m_doneOffset = front.endOffset;
        m_handed.pop_front();
        m_client->bufferDone(buffer);
    }
    publishPosition();
    return !m_interrupt;
}

void QueuedWaveOut::publishPosition()
{
    // Often enough for a reader that follows the sound in steps of 10 ms.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_published < std::chrono::milliseconds(5))
        return;
    m_published = now;
    WaveOutPosition position;
    position.handedOver = m_offset;
    position.atNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    if (!m_backend->position(&position.played, &position.bytesPerSecond)) {
        position.played = m_doneOffset;
        position.bytesPerSecond = 0;
    }
    position.played = qBound<qint64>(0, position.played, m_offset);
    m_client->positionChanged(position);
}

bool QueuedWaveOut::returnAll(std::unique_lock<std::mutex>& lock)
{
    // Each buffer with where it starts in the output's byte count and how far it may reach in.
    struct Returned {
        WaveOutBuffer* buffer;
        qint64 start;
        qint64 reach;
    };
    std::vector<Returned> returned;
    for (const Handed& handed : m_handed) {
        WaveOutBuffer* buffer = handed.buffer;
        returned.push_back({buffer, handed.endOffset - buffer->handedOver, buffer->handedOver});
    }
    m_handed.clear();
    // The front buffer may be part-way into the output, its prepared part even partly; the
    // others have not reached it.
    for (WaveOutBuffer* buffer : m_pending) {
        const bool begun =
            buffer == m_pending.front() && (m_partOffset > 0 || buffer == m_prepared);
        returned.push_back({buffer, m_offset - m_partOffset, begun ? qint64(buffer->length) : 0});
    }
    m_pending.clear();
    const bool closing = m_closeRequested;
    lock.unlock();

    // What had played at the moment of the discard, in the bytes counted since the last one;
    // when the output cannot tell, what it took counts as played.
    const qint64 played = m_backend->discard();
    for (const Returned& r : returned) {
        const qint64 heard =
            played < 0 ? r.buffer->handedOver : qBound<qint64>(0, played - r.start, r.reach);
        r.buffer->played = quint32(heard - heard % m_frameBytes);
    }
    m_offset = 0;
    m_doneOffset = 0;
    m_prepared = nullptr;
    m_partOffset = 0;
    m_published = {};
    for (const Returned& r : returned)
        m_client->bufferDone(r.buffer);
    if (closing) {
        m_backend->close();
        lock.lock();
        m_threadAlive = false;
        m_resetFinished.notify_all();
        lock.unlock();
        m_client->deviceClosed();
        return false;
    }

    lock.lock();
    m_resetRequested = false;
    m_interrupt = false;
    ++m_resets;
    m_resetFinished.notify_all();
    return true;
}

void QueuedWaveOut::run()
{
    const auto keepGoing = [this] { return completePlayed(); };
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_resetRequested || m_closeRequested) {
            if (!returnAll(lock))
                return;
            continue;
        }
        if (!m_pending.empty()) {
            WaveOutBuffer* buffer = m_pending.front();
            lock.unlock();
            // The buffer goes in by parts, each prepared by the client just before it enters.
            if (buffer != m_prepared) {
                const quint32 length = m_backend->partLength(buffer->length - m_partOffset);
                if (!m_backend->waitForRoom(length, keepGoing)) {
                    lock.lock();
                    continue; // a reset or close waits
                }
                m_client->aboutToPlay(buffer, m_partOffset, length);
                m_prepared = buffer;
                m_partLength = length;
            }
            WaveOutBuffer part = *buffer;
            part.data += m_partOffset;
            part.length = m_partLength;
            const WaveOutBackend::Handover result = m_backend->handOver(part, keepGoing);
            lock.lock();
            if (result == WaveOutBackend::Handover::Interrupted)
                continue; // the part stays prepared for the reset or close
            m_prepared = nullptr;
            const bool failed = result == WaveOutBackend::Handover::Failed;
            // A refused part ends its buffer: the rest is not offered, and it takes no place in
            // the output.
            const quint32 handed = failed ? 0 : m_partLength;
            buffer->handedOver = m_partOffset + handed;
            m_partOffset = failed ? buffer->length : m_partOffset + handed;
            m_offset += handed;
            if (failed && !m_failureLogged) {
                qCDebug(lcWaveOut)
                    << "waveout: the output refused a buffer; it is returned unplayed";
                m_failureLogged = true;
            }
            if (m_partOffset >= buffer->length) {
                m_pending.pop_front();
                m_partOffset = 0;
                m_handed.push_back({buffer, m_offset, failed});
            }
            lock.unlock();
            completePlayed();
            lock.lock();
            continue;
        }
        if (m_handed.empty()) {
            m_wake.wait(lock);
            continue;
        }
        lock.unlock();
        m_backend->idle();
        completePlayed();
        const auto pause = m_handed.empty() ? std::chrono::milliseconds(0)
                                            : m_backend->untilReached(m_handed.front().endOffset);
        lock.lock();
        if (!m_handed.empty() && m_pending.empty() && !m_resetRequested && !m_closeRequested)
            m_wake.wait_for(lock, pause);
    }
}
