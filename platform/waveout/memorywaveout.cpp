/*
 * Stands in for a sound card: bytes handed over are appended to one process-wide record, and the
 * mode decides when they count as played. open() notes where in the record the device begins,
 * handOver() appends, reached() tells when a buffer has finished, and discard() takes back the
 * unplayed end. Paced mode has no thread of its own; it works out the play position from the
 * steady clock at each query. The static functions read or steer the record under its lock, so
 * other threads can use them while a device plays.
 */
#include "memorywaveout.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{
struct Record {
    std::mutex lock;
    std::condition_variable changed;
    QByteArray played;
    int released = 0;
    int waiting = 0;
    int opens = 0;
    int closes = 0;
    WaveOutFormat lastFormat;
    const MemoryWaveOut* last = nullptr; // the device opened last, while open
    qint64 base = 0;                     // of its byte count in played
    qint64 lastPosition = 0;
    std::chrono::steady_clock::time_point silenced;
};

Record& record()
{
    static Record instance;
    return instance;
}

// Runs f on the record under its lock and wakes the waiters.
template <typename F> auto withRecord(F f)
{
    // Notifying before f runs is enough, since a waiter must take the lock before it looks. The
    // lock is not recursive, so f must not call withRecord() or playPosition().
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.lock);
    r.changed.notify_all();
    return f(r);
}
} // namespace

MemoryWaveOut::MemoryWaveOut(const QString& mode)
{
    m_valid = true;
    if (mode.isEmpty() || mode == QLatin1String("immediate"))
        m_mode = Mode::Immediate;
    else if (mode == QLatin1String("manual"))
        m_mode = Mode::Manual;
    else if (mode == QLatin1String("paced"))
        m_mode = Mode::Paced;
    else
        m_valid = false;
}

MemoryWaveOut::~MemoryWaveOut()
{
    // playPosition() follows this pointer, so it must not outlive the device.
    withRecord([this](Record& r) {
        if (r.last == this)
            r.last = nullptr;
    });
}

bool MemoryWaveOut::open(const WaveOutFormat& format, QString* error)
{
    if (!m_valid) {
        *error = QStringLiteral("unknown in-memory device mode");
        return false;
    }
    if (m_mode == Mode::Paced && format.avgBytesPerSec == 0) {
        *error = QStringLiteral("a paced device needs the byte rate");
        return false;
    }
    m_bytesPerSecond = format.avgBytesPerSec;
    // At least 1, because partLength(), room() and discard() divide by it.
    m_blockAlign = qMax<quint32>(1, format.blockAlign);
    m_written = 0;
    // The clock start needs no value yet: with nothing written position() is 0, which handOver()
    // takes as run dry, so the first buffer starts the clock.
    m_clockBase = 0;
    withRecord([&format, this](Record& r) {
        r.lastFormat = format;
        r.last = this;
        r.base = r.played.size();
        ++r.opens;
    });
    return true;
}

quint32 MemoryWaveOut::partLength(quint32 remaining)
{
    if (m_mode != Mode::Paced)
        return remaining;
    // Rounded down to whole frames: 88200 bytes per second give 882 bytes in 10 ms, so 880 with
    // 4-byte frames. If not even one frame fits, the buffer is not split.
    const quint32 part = m_bytesPerSecond * kPacedPartMs / 1000 / m_blockAlign * m_blockAlign;
    return part > 0 ? qMin(remaining, part) : remaining;
}

bool MemoryWaveOut::position(qint64* played, qint64* bytesPerSecond)
{
    switch (m_mode) {
    case Mode::Immediate:
        *played = m_written;
        *bytesPerSecond = 0;
        return true;
    case Mode::Paced:
        *played = position();
        *bytesPerSecond = *played < m_written ? m_bytesPerSecond : 0;
        return true;
    case Mode::Manual:
        break;
    }
    return false;
}

qint64 MemoryWaveOut::playPosition()
{
    Record& r = record();
    std::lock_guard<std::mutex> lock(r.lock);
    // The lock is held throughout, so the device cannot be closed or destroyed while its position
    // is read.
    return r.last ? r.base + r.last->position() : r.lastPosition;
}

std::chrono::steady_clock::time_point MemoryWaveOut::lastSilenced()
{
    return withRecord([](Record& r) { return r.silenced; });
}

bool MemoryWaveOut::holdsUnplayed() const
{
    return m_mode == Mode::Paced && position() < m_written;
}

qint64 MemoryWaveOut::position() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_clockStart);
    // 50 ms at 176400 bytes per second is 8820 bytes past the clock base. The cap at m_written
    // stops the position when the sound runs out. The result may fall inside a frame.
    return qMin(m_written, m_clockBase + elapsed.count() * m_bytesPerSecond / 1000000);
}

qint64 MemoryWaveOut::room() const
{
    const qint64 queued = qMax<qint64>(0, m_written - position());
    const qint64 free = qint64(m_bytesPerSecond) * kPacedRoomMs / 1000 - queued;
    return qMax<qint64>(0, free / m_blockAlign * qint64(m_blockAlign));
}

bool MemoryWaveOut::waitForRoom(quint32 length, const std::function<bool()>& keepGoing)
{
    if (m_mode != Mode::Paced)
        return true;
    // Room for a part, as a sound card wakes its writer once a period is free.
    const qint64 part = qMin<qint64>(length, partLength(length));
    for (;;) {
        // A device that has played everything accepts at once, even when the part is larger than
        // the whole room; otherwise such a part would wait forever.
        if (room() >= part || m_written <= position())
            return true;
        if (!keepGoing())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

WaveOutBackend::Handover MemoryWaveOut::handOver(const WaveOutBuffer& buffer,
                                                 const std::function<bool()>& keepGoing)
{
    const bool manual = m_mode == Mode::Manual;
    const char* data = buffer.data;
    qint64 left = buffer.length;
    while (left > 0) {
        // Paced, a buffer goes in as far as there is room, the rest as room frees.
        qint64 take = left;
        if (m_mode == Mode::Paced && m_written > position())
            take = qMin(left, room());
        if (take <= 0) {
            if (!keepGoing())
                return Handover::Interrupted;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        withRecord([&, this](Record& r) {
            // Without the restart, the silent time would count as playing time and the new bytes
            // would pass as played at once.
            if (m_mode == Mode::Paced && position() >= m_written) {
                // Ran dry: the clock starts again with this buffer.
                m_clockBase = m_written;
                m_clockStart = std::chrono::steady_clock::now();
            }
            m_written += take;
            r.played.append(data, int(take));
        });
        data += take;
        left -= take;
    }
    // Counted once per buffer and only after its last byte is in the record, so whoever waits for
    // the count finds the whole buffer in played().
    withRecord([manual](Record& r) { r.waiting += manual ? 1 : 0; });
    return Handover::Accepted;
}

bool MemoryWaveOut::reached(qint64 endOffset)
{
    switch (m_mode) {
    case Mode::Immediate:
        return true;
    case Mode::Paced:
        return position() >= endOffset;
    case Mode::Manual:
        break;
    }
    // Each true answer uses up one release, so a finished buffer must not be asked about again.
    // Releases made ahead of time are kept for later buffers.
    return withRecord([](Record& r) {
        if (r.released == 0)
            return false;
        --r.released;
        --r.waiting;
        return true;
    });
}

qint64 MemoryWaveOut::discard()
{
    // Under the record's lock: playPosition() reads the clock from other threads.
    return withRecord([this](Record& r) {
        qint64 played = m_written;
        if (m_mode == Mode::Paced) {
            played = position();
            // A cut inside a frame would shift the channels of whatever is appended next.
            played -= played % m_blockAlign;
        }
        if (m_mode == Mode::Manual)
            r.waiting = 0;
        if (played < m_written)
            r.silenced = std::chrono::steady_clock::now();
        // What was handed over and not played is not kept.
        r.played.chop(int(qMin<qint64>(m_written - played, r.played.size())));
        m_written = 0;
        m_clockBase = 0;
        // Offsets restart at 0, which now stands for the new end of the record.
        if (r.last == this)
            r.base = r.played.size();
        return played;
    });
}

void MemoryWaveOut::close()
{
    withRecord([this](Record& r) {
        if (holdsUnplayed())
            r.silenced = std::chrono::steady_clock::now();
        // Only the device opened last saves its stopping place; closing an older one leaves
        // playPosition() alone.
        if (r.last == this) {
            r.lastPosition = r.base + position();
            r.last = nullptr;
        }
        ++r.closes;
    });
}

QByteArray MemoryWaveOut::played()
{
    return withRecord([](Record& r) { return r.played; });
}

void MemoryWaveOut::clear()
{
    withRecord([](Record& r) {
        r.played.clear();
        r.released = 0;
        r.waiting = 0;
        r.opens = 0;
        r.closes = 0;
        r.lastFormat = WaveOutFormat();
        r.base = 0;
        r.lastPosition = 0;
        r.silenced = {};
    });
}

void MemoryWaveOut::release(int count)
{
    withRecord([count](Record& r) { r.released += count; });
}

int MemoryWaveOut::waiting()
{
    return withRecord([](Record& r) { return r.waiting; });
}

bool MemoryWaveOut::waitForWaiting(int count, int timeoutMs)
{
    Record& r = record();
    std::unique_lock<std::mutex> lock(r.lock);
    // The count must match exactly, and a count that is passed between two looks is missed. On
    // timeout the result is the condition's last value.
    return r.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return r.waiting == count; });
}

WaveOutFormat MemoryWaveOut::lastFormat()
{
    return withRecord([](Record& r) { return r.lastFormat; });
}

int MemoryWaveOut::openCount()
{
    return withRecord([](Record& r) { return r.opens; });
}

int MemoryWaveOut::closeCount()
{
    return withRecord([](Record& r) { return r.closes; });
}
