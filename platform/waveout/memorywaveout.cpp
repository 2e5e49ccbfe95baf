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
};

Record& record()
{
    static Record instance;
    return instance;
}

// Runs f on the record under its lock and wakes the waiters.
template <typename F> auto withRecord(F f)
{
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
    m_frameBytes = qMax<qint64>(1, format.blockAlign);
    m_written = 0;
    m_clockBase = 0;
    withRecord([&format](Record& r) {
        r.lastFormat = format;
        ++r.opens;
    });
    return true;
}

qint64 MemoryWaveOut::position() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - m_clockStart);
    return qMin(m_written, m_clockBase + elapsed.count() * m_bytesPerSecond / 1000000);
}

bool MemoryWaveOut::waitForRoom(quint32 length, const std::function<bool()>& keepGoing)
{
    if (m_mode != Mode::Paced)
        return true;
    const qint64 room = qint64(m_bytesPerSecond) * kPacedRoomMs / 1000;
    for (;;) {
        // A buffer longer than the room goes in once the device has run dry.
        const qint64 queued = m_written - position();
        if (queued <= 0 || queued + qint64(length) <= room)
            return true;
        if (!keepGoing())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

WaveOutBackend::Handover MemoryWaveOut::handOver(const WaveOutBuffer& buffer,
                                                 const std::function<bool()>&)
{
    if (m_mode == Mode::Paced && position() >= m_written) {
        // Ran dry: the clock starts again with this buffer.
        m_clockBase = m_written;
        m_clockStart = std::chrono::steady_clock::now();
    }
    m_written += buffer.length;
    const bool manual = m_mode == Mode::Manual;
    withRecord([&buffer, manual](Record& r) {
        r.played.append(buffer.data, int(buffer.length));
        r.waiting += manual ? 1 : 0;
    });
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
    qint64 played = m_written;
    if (m_mode == Mode::Paced) {
        played = position();
        played -= played % m_frameBytes;
    }
    const qint64 dropped = m_written - played;
    withRecord([this, dropped](Record& r) {
        if (m_mode == Mode::Manual)
            r.waiting = 0;
        r.played.chop(int(qMin<qint64>(dropped, r.played.size())));
    });
    m_written = 0;
    m_clockBase = 0;
    return played;
}

void MemoryWaveOut::close()
{
    withRecord([](Record& r) { ++r.closes; });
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
