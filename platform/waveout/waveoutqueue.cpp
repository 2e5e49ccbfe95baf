#include "waveoutqueue.h"

#include "waveoutlog.h"

#include <chrono>
#include <system_error>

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
    m_frameBytes = qMax<quint16>(1, format.blockAlign);
    m_prepared = nullptr;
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
    m_pending.push_back(buffer);
    m_wake.notify_all();
    return true;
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
    m_resetRequested = true;
    m_interrupt = true;
    m_wake.notify_all();
    m_resetFinished.wait(lock, [&] { return m_resets >= target || !m_threadAlive; });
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
        buffer->played = front.failed ? 0 : buffer->length;
        m_handed.pop_front();
        m_client->bufferDone(buffer);
    }
    return !m_interrupt;
}

bool QueuedWaveOut::returnAll(std::unique_lock<std::mutex>& lock)
{
    std::deque<Handed> returned = std::move(m_handed);
    m_handed.clear();
    // The front buffer may be part-way into the output; the others have not reached it.
    for (WaveOutBuffer* buffer : m_pending)
        returned.push_back({buffer, buffer == m_prepared ? m_offset + buffer->length : m_offset,
                            buffer != m_prepared});
    m_pending.clear();
    const bool closing = m_closeRequested;
    lock.unlock();

    // What had played at the moment of the discard, in the bytes counted since the last one.
    const qint64 played = m_backend->discard();
    for (const Handed& handed : returned) {
        WaveOutBuffer* buffer = handed.buffer;
        const qint64 start = handed.endOffset - buffer->length;
        qint64 heard =
            played < 0 ? buffer->length : qBound<qint64>(0, played - start, buffer->length);
        if (handed.failed || (played < 0 && buffer == m_prepared))
            heard = 0;
        buffer->played = quint32(heard - heard % m_frameBytes);
    }
    m_offset = 0;
    m_prepared = nullptr;
    for (const Handed& handed : returned)
        m_client->bufferDone(handed.buffer);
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
            if (buffer != m_prepared) {
                if (!m_backend->waitForRoom(buffer->length, keepGoing)) {
                    lock.lock();
                    continue; // a reset or close waits
                }
                m_client->aboutToPlay(buffer);
                m_prepared = buffer;
            }
            const WaveOutBackend::Handover result = m_backend->handOver(*buffer, keepGoing);
            lock.lock();
            if (result == WaveOutBackend::Handover::Interrupted)
                continue; // the buffer stays queued for the reset or close
            m_pending.pop_front();
            m_prepared = nullptr;
            const bool failed = result == WaveOutBackend::Handover::Failed;
            if (!failed) // a refused buffer takes no place in the output
                m_offset += buffer->length;
            if (failed && !m_failureLogged) {
                qCDebug(lcWaveOut)
                    << "waveout: the output refused a buffer; it is returned unplayed";
                m_failureLogged = true;
            }
            m_handed.push_back({buffer, m_offset, failed});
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
