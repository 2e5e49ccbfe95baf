/*
 * Keeps recent sound in a ring addressed by the device's byte offsets and turns the stretch around
 * the play position into band levels. add() fills the ring, setPosition() supplies the position,
 * and the takes copy out a window and measure it. One mutex guards ring, offsets, settings and
 * position; the window, scratch and level buffers are also used outside it, so only one thread may
 * take at a time.
 */
#include "leveltap.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{
qint64 frameOf(const PcmFormat& format)
{
    return qMax<qint64>(1, format.bitsPerSample / 8 * format.channels);
}

qint64 bytesOf(const PcmFormat& format, int ms)
{
    const qint64 frame = frameOf(format);
    // Rounds down to whole frames but never below one: 10 ms at 44100 bytes per second with 2-byte
    // frames is 441, so 440.
    return qMax(frame, qint64(format.avgBytesPerSec) * ms / 1000 / frame * frame);
}
} // namespace

bool LevelTap::add(qint64 beginOffset, const char* data, quint32 length,
                   const cWavOutputDsp::LevelSettings& settings)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (length == 0)
        return false;
    const qint64 size = bytesOf(settings.format, kKeptMs);
    // A gap in the offsets or another format makes the kept bytes useless, since offset o must lie
    // at o % size; the ring then starts afresh at beginOffset.
    if (beginOffset != m_end || qint64(m_ring.size()) != size ||
        std::memcmp(&settings.format, &m_settings.format, sizeof(PcmFormat)) != 0) {
        m_ring.assign(size_t(size), 0);
        m_begin = m_end = beginOffset;
    }
    const bool measuredOtherwise =
        settings.gain != m_settings.gain ||
        std::memcmp(&settings.bands, &m_settings.bands, sizeof(settings.bands)) != 0;
    m_settings = settings;
    for (quint32 done = 0; done < length;) {
        const qint64 at = (m_end + done) % size;
        const quint32 part = quint32(qMin<qint64>(length - done, size - at));
        std::memcpy(m_ring.data() + at, data + done, part);
        done += part;
    }
    m_end += length;
    m_begin = qMax(m_begin, m_end - size);
    const bool wake = m_resting || measuredOtherwise;
    m_resting = false;
    return wake;
}

void LevelTap::setPosition(const WaveOutPosition& position)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_position = position;
}

void LevelTap::restart()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // m_taken must go back with the count, or takes would return 0 until the new count passed the
    // old one.
    m_begin = m_end = m_taken = 0;
    m_position = WaveOutPosition();
    m_resting = true;
}

bool LevelTap::take(std::vector<Values>& values)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return take(values, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

bool LevelTap::take(std::vector<Values>& values, qint64 nowNs)
{
    return takeAhead(values, nowNs, 1) > 0;
}

int LevelTap::takeAhead(std::vector<Values>& values, qint64 nowNs, int beats)
{
    cWavOutputDsp::LevelSettings settings;
    qint64 settle = 0;
    qint64 length = 0;
    int taken = 1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Offsets count from the device's first byte, so whole frames end at multiples of one.
        const qint64 frame = frameOf(m_settings.format);
        const qint64 played = qMin(m_position.playedAt(nowNs), m_end) / frame * frame;
        if (played <= m_taken || played <= m_begin)
            return 0;
        // What the output holds is heard next unless it is dropped, which restarts the tap.
        const qint64 measured = kParts * bytesOf(m_settings.format, kPartMs);
        const qint64 heldTo = qMax(played, qMin(m_position.handedOver, m_end)) / frame * frame;
        // With 1000 ms played and enough held, to is 1030 ms and from 980: 980 to 990 settles the
        // bands, 990 to 1030 is measured.
        qint64 to = qMin(played + measured - bytesOf(m_settings.format, kBehindMs), heldTo);
        const qint64 from = qMax(m_begin, to - measured - bytesOf(m_settings.format, kSettleMs));
        length = qMin(measured, to - from);
        // When little sound is kept, settling gives way first: 45 ms leaves 5 to settle, 30 ms
        // leaves none.
        settle = to - length - from;
        // The beats after it follow at the device's pace while it plays on; each measures the
        // beat's worth after the one before.
        if (length == measured && m_position.bytesPerSecond > 0)
            while (taken < beats && to + measured <= heldTo) {
                to += measured;
                length += measured;
                ++taken;
            }
        // Beats measured ahead count as taken: three beats at 1000 ms set this to 1080 ms, and
        // takes return 0 until playback passes it.
        m_taken = played + (taken - 1) * measured;
        // Only the copying happens under the lock, so add() never waits for the measuring.
        copyLocked(from, to);
        settings = m_settings;
    }
    m_levels.resize(size_t(taken) * kParts);
    cWavOutputDsp::measure(settings, m_window.data(), quint32(settle), quint32(length),
                           taken * kParts, m_levels.data(), m_scratch);
    for (const cWavOutputDsp::Levels& part : m_levels) {
        Values v;
        std::copy(std::begin(part.values), std::end(part.values), v.begin());
        values.push_back(v);
    }
    return taken;
}

void LevelTap::copyLocked(qint64 from, qint64 to)
{
    const qint64 size = qint64(m_ring.size());
    m_window.resize(size_t(to - from));
    for (qint64 done = 0; from + done < to;) {
        const qint64 at = (from + done) % size;
        const qint64 part = qMin(to - from - done, size - at);
        std::memcpy(m_window.data() + done, m_ring.data() + at, size_t(part));
        done += part;
    }
}

bool LevelTap::rest()
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Checking and resting under add()'s lock loses no wake-up: sound added before is seen here,
    // sound added after finds m_resting set.
    if (m_position.playedAt(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) <
        m_end)
        return false;
    m_resting = true;
    return true;
}
