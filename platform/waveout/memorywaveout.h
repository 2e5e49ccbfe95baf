#pragma once

#include "waveoutqueue.h"

#include <QByteArray>

#include <chrono>

// In-memory output device, chosen by device names that start with "memory:":
//   "memory:" or "memory:immediate"  every buffer counts as played at once;
//   "memory:manual"                  buffers wait until MemoryWaveOut::release() lets them go;
//   "memory:paced"                   buffers play in real time at the format's byte rate; as in a
//                                    sound card, at most kPacedRoomMs of them wait to be heard,
//                                    the next buffer waits for room; a reset or close drops
//                                    what has not played yet.
// Everything such a device plays is kept in MemoryWaveOut for inspection.
class MemoryWaveOut final : public WaveOutBackend
{
public:
    enum class Mode { Immediate, Manual, Paced };

    // The backend for the text after "memory:"; an unknown mode fails to open.
    explicit MemoryWaveOut(const QString& mode);

    static constexpr int kPacedRoomMs = 120;

    bool open(const WaveOutFormat& format, QString* error) override;
    bool waitForRoom(quint32 length, const std::function<bool()>& keepGoing) override;
    Handover handOver(const WaveOutBuffer& buffer, const std::function<bool()>& keepGoing) override;
    bool reached(qint64 endOffset) override;
    qint64 discard() override;
    void close() override;

    // Shared record of all in-memory devices of the process.
    // The bytes played since the last clear(): all that was handed over, less what a paced
    // device dropped unplayed at a reset or close.
    static QByteArray played();
    // Forgets the played bytes, the releases and the counts.
    static void clear();
    // Manual mode: lets the next count buffers finish.
    static void release(int count);
    // Manual mode: buffers handed over and not yet released.
    static int waiting();
    // Waits up to timeoutMs until waiting() reaches count.
    static bool waitForWaiting(int count, int timeoutMs);
    // Format of the last open; number of opens and closes since clear().
    static WaveOutFormat lastFormat();
    static int openCount();
    static int closeCount();

private:
    bool m_valid = false;
    Mode m_mode = Mode::Immediate;
    quint32 m_bytesPerSecond = 0;
    qint64 m_frameBytes = 1;
    qint64 m_written = 0;
    // Paced mode: the play position is m_clockBase plus the bytes of the time since m_clockStart.
    qint64 m_clockBase = 0;
    std::chrono::steady_clock::time_point m_clockStart;
    qint64 position() const;
};
