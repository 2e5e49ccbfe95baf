#include "waveoutqueue.h"

#include "waveoutlog.h"

#include <chrono>
#include <system_error>
#include <vector>

namespace
{
// How often a lost output is opened again: a server that comes back is heard this soon.
const auto kReopenInterval = std::chrono::seconds(1);
// Buffers written while a server is first connected to wait this long before they pass unheard.
const auto kFirstOpenGrace = std::chrono::milliseconds(300);
// How far behind their pace returned buffers may be caught up on.
const auto kCatchUp = std::chrono::milliseconds(200);
// While buffers pass unheard past a suspended sink: how often the output is looked at for its
// wake.
const auto kSuspendedLook = std::chrono::milliseconds(50);
} // namespace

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

    // A server is connected to on the device's thread, as after a loss.
    const bool later = client && m_backend->opensLater();
    QString error;
    if (!client ||
        !(later ? m_backend->accepts(format, &error) : m_backend->open(format, &error))) {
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
    m_base = 0;
    m_frameBytes = qMax<quint16>(1, format.blockAlign);
    m_prepared = nullptr;
    m_partOffset = 0;
    m_published = {};
    m_failureLogged = false;
    m_suspendTold = false;
    m_passing = false;
    m_format = format;
    m_lost = later;
    m_lossTold = false;
    m_reopenFailureLogged = false;
    m_nextOpen = std::chrono::steady_clock::now();
    m_heardUntil = m_nextOpen + kFirstOpenGrace;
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

void QueuedWaveOut::setHoldWhileUnheard(bool hold)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdWhileUnheard = hold;
    m_wake.notify_all();
}

void QueuedWaveOut::setGain(float gain)
{
    m_backend->setGain(gain);
    std::lock_guard<std::mutex> lock(m_lock);
    m_wake.notify_all(); // a thread that waits for the sound to play out passes it on at once
}

void QueuedWaveOut::setMute(bool mute)
{
    m_backend->setMute(mute);
    std::lock_guard<std::mutex> lock(m_lock);
    m_wake.notify_all();
}

QString QueuedWaveOut::errorString() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_error;
}

bool QueuedWaveOut::completePlayed()
{
    tellSuspension(m_backend->suspended());
    tellMute();
    while (!m_handed.empty()) {
        if (m_interrupt)
            return false;
        const Handed& front = m_handed.front();
        if (!front.failed && !m_backend->reached(front.endOffset - m_base))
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

void QueuedWaveOut::tellSuspension(bool suspended)
{
    if (suspended == m_suspendTold)
        return;
    m_suspendTold = suspended;
    qCDebug(lcWaveOut) << (suspended ? "waveout: the output's sink is suspended; it holds the sound"
                                     : "waveout: the output's sink plays again");
    m_client->outputSuspended(suspended);
}

void QueuedWaveOut::tellMute()
{
    bool muted = false;
    if (!m_backend->mutedElsewhere(&muted))
        return;
    qCDebug(lcWaveOut) << (muted ? "waveout: the output was muted elsewhere"
                                 : "waveout: the output was unmuted elsewhere");
    m_client->outputMuted(muted);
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
    if (m_backend->position(&position.played, &position.bytesPerSecond)) {
        position.played += m_base;
    } else {
        position.played = m_doneOffset;
        position.bytesPerSecond = 0;
    }
    position.played = qBound<qint64>(0, position.played, m_offset);
    m_client->positionChanged(position);
}

bool QueuedWaveOut::frontBegun() const
{
    return !m_pending.empty() && (m_partOffset > 0 || m_pending.front() == m_prepared);
}

std::vector<WaveOutBuffer*> QueuedWaveOut::takeAll(std::unique_lock<std::mutex>& lock)
{
    // Each buffer with where it starts in the byte count and how far it may reach in.
    struct Returned {
        WaveOutBuffer* buffer;
        qint64 start;
        qint64 reach;
    };
    std::vector<Returned> returned;
    for (const Handed& handed : m_handed) {
        WaveOutBuffer* buffer = handed.buffer;
        returned.push_back({buffer, handed.endOffset - buffer->length, buffer->handedOver});
    }
    m_handed.clear();
    // The front buffer may be part-way into the output, its prepared part even partly; the
    // others have not reached it.
    for (WaveOutBuffer* buffer : m_pending) {
        const bool begun = buffer == m_pending.front() && frontBegun();
        returned.push_back({buffer, m_offset - m_partOffset, begun ? qint64(buffer->length) : 0});
    }
    m_pending.clear();
    lock.unlock();

    // What had played at the moment of the discard, in the backend's bytes since the last one;
    // when the output cannot tell, what it took counts as played.
    const qint64 played = m_backend->discard();
    std::vector<WaveOutBuffer*> buffers;
    for (const Returned& r : returned) {
        const qint64 heard = played < 0 ? r.buffer->handedOver
                                        : qBound<qint64>(0, m_base + played - r.start, r.reach);
        r.buffer->played = quint32(heard - heard % m_frameBytes);
        buffers.push_back(r.buffer);
    }
    m_prepared = nullptr;
    m_partOffset = 0;
    m_published = {};
    return buffers;
}

bool QueuedWaveOut::returnAll(std::unique_lock<std::mutex>& lock)
{
    const bool closing = m_closeRequested;
    const std::vector<WaveOutBuffer*> returned = takeAll(lock);
    m_offset = 0;
    m_doneOffset = 0;
    m_base = 0;
    for (WaveOutBuffer* buffer : returned)
        m_client->bufferDone(buffer);
    if (closing) {
        tellSuspension(false);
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

bool QueuedWaveOut::loseOutput(std::unique_lock<std::mutex>& lock, const QString& reason)
{
    lock.unlock();
    tellSuspension(false);
    qCDebug(lcWaveOut).noquote() << "waveout: the output is lost (" + reason +
                                        "); it is opened again once a second";
    m_client->outputLost(reason);
    lock.lock();
    m_lost = true;
    m_lossTold = true;
    m_reopenFailureLogged = false;
    m_heardUntil = std::chrono::steady_clock::now();
    m_nextOpen = m_heardUntil + kReopenInterval;
    if (m_resetRequested || m_closeRequested)
        return returnAll(lock);
    // What the output held comes back now; the others wait to come back at their pace.
    dropHeld(lock, true);
    return true;
}

void QueuedWaveOut::dropHeld(std::unique_lock<std::mutex>& lock, bool closeOutput)
{
    const bool begun = frontBegun();
    const auto firstWaiting = m_pending.begin() + (begun ? 1 : 0);
    const std::deque<WaveOutBuffer*> waiting(firstWaiting, m_pending.end());
    m_pending.erase(firstWaiting, m_pending.end());
    const qint64 passed =
        begun ? qint64(m_pending.front()->length - m_pending.front()->handedOver) : 0;
    const std::vector<WaveOutBuffer*> returned = takeAll(lock);
    if (closeOutput)
        m_backend->close();
    m_offset += passed;
    m_base = m_doneOffset = m_offset;
    for (WaveOutBuffer* buffer : returned)
        m_client->bufferDone(buffer);
    lock.lock();
    m_pending.insert(m_pending.begin(), waiting.begin(), waiting.end());
}

void QueuedWaveOut::runSuspended(std::unique_lock<std::mutex>& lock)
{
    // What the output holds would be heard only at the wake, as late as the sink slept: it goes
    // now (again after the sound was held meanwhile), and the source is heard where it is then.
    const bool holds = !m_handed.empty() || frontBegun();
    if (!m_passing) {
        qCDebug(lcWaveOut) << "waveout: the sound passes unheard while the sink is suspended";
        m_passing = true;
        m_heardUntil = std::chrono::steady_clock::now();
    }
    if (holds)
        dropHeld(lock, false);
    passDue(lock);
    if (m_resetRequested || m_closeRequested)
        return;
    lock.unlock();
    tellSuspension(m_backend->suspended());
    publishPosition();
    lock.lock();
    if (!passesSuspension() || m_resetRequested || m_closeRequested)
        return;
    const auto look = std::chrono::steady_clock::now() + kSuspendedLook;
    m_wake.wait_until(lock, m_pending.empty() ? look : qMin(look, m_heardUntil));
}

void QueuedWaveOut::passDue(std::unique_lock<std::mutex>& lock)
{
    const qint64 rate = qMax<qint64>(1, m_format.avgBytesPerSec);
    while (!m_pending.empty() && !m_holdWhileUnheard && !m_resetRequested && !m_closeRequested) {
        const auto now = std::chrono::steady_clock::now();
        if (now < m_heardUntil)
            return;
        WaveOutBuffer* buffer = m_pending.front();
        m_pending.pop_front();
        // Each after the one before, as they would play; a late wake-up is caught up on, a
        // pause in the writing is not.
        m_heardUntil = qMax(m_heardUntil, now - kCatchUp) +
                       std::chrono::microseconds(qint64(buffer->length) * 1000000 / rate);
        m_offset += buffer->length;
        m_base = m_doneOffset = m_offset;
        buffer->handedOver = 0;
        buffer->played = 0;
        lock.unlock();
        m_client->bufferDone(buffer);
        lock.lock();
    }
}

void QueuedWaveOut::openAgain(std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    QString error;
    // The buffers go on passing at their pace while a server is slow to answer.
    const bool open = m_backend->reopen(m_format, &error, [this] {
        std::unique_lock<std::mutex> relock(m_lock);
        passDue(relock);
        return !m_interrupt;
    });
    lock.lock();
    const bool told = m_lossTold;
    const bool interrupted = m_interrupt;
    m_failureLogged = false;
    if (open) {
        m_lost = false;
        m_lossTold = false;
        lock.unlock();
        if (told) {
            qCDebug(lcWaveOut) << "waveout: the output is open again";
            m_client->outputRestored();
        } else {
            m_client->outputOpened();
        }
        lock.lock();
        return;
    }
    // An open cut short by a reset says nothing about the output: it is tried again at once.
    m_nextOpen = std::chrono::steady_clock::now() +
                 (interrupted ? std::chrono::seconds(0) : kReopenInterval);
    if (interrupted || (told && m_reopenFailureLogged))
        return;
    m_reopenFailureLogged = true;
    m_lossTold = true;
    lock.unlock();
    if (told) {
        qCDebug(lcWaveOut).noquote() << "waveout: the output cannot be opened yet:" << error;
    } else {
        qCDebug(lcWaveOut).noquote()
            << "waveout: the output is not there (" + error + "); it is opened once a second";
        m_client->outputLost(error);
    }
    lock.lock();
}

void QueuedWaveOut::runLost(std::unique_lock<std::mutex>& lock)
{
    passDue(lock);
    if (m_resetRequested || m_closeRequested)
        return;
    if (std::chrono::steady_clock::now() >= m_nextOpen) {
        openAgain(lock);
        return;
    }
    const auto until =
        m_pending.empty() || m_holdWhileUnheard ? m_nextOpen : qMin(m_nextOpen, m_heardUntil);
    m_wake.wait_until(lock, until);
}

void QueuedWaveOut::run()
{
    // A suspension whose sound passes unheard ends a wait for the output too.
    const auto keepGoing = [this] { return completePlayed() && !passesSuspension(); };
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        if (m_resetRequested || m_closeRequested) {
            if (!returnAll(lock))
                return;
            continue;
        }
        if (m_lost) {
            runLost(lock);
            continue;
        }
        if (QString reason; m_backend->lost(&reason)) {
            if (!loseOutput(lock, reason))
                return;
            continue;
        }
        if (passesSuspension()) {
            runSuspended(lock);
            continue;
        }
        m_passing = false;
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
            // A refused part ends its buffer: the rest is not offered, and the byte count passes
            // over it while the output's does not.
            const quint32 handed = failed ? 0 : m_partLength;
            buffer->handedOver = m_partOffset + handed;
            if (failed) {
                m_offset += buffer->length - m_partOffset;
                m_base += buffer->length - m_partOffset;
            } else {
                m_offset += handed;
            }
            m_partOffset = failed ? buffer->length : m_partOffset + handed;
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
        const auto pause = m_handed.empty()
                               ? std::chrono::milliseconds(0)
                               : m_backend->untilReached(m_handed.front().endOffset - m_base);
        lock.lock();
        if (!m_handed.empty() && m_pending.empty() && !m_resetRequested && !m_closeRequested)
            m_wake.wait_for(lock, pause);
    }
}
