#pragma once

#include "waveoutqueue.h"

#include <QByteArray>

#include <chrono>

// In-memory output device, chosen by device names that start with "memory:":
//   "memory:" or "memory:immediate"  every buffer counts as played at once;
//   "memory:manual"                  buffers wait until MemoryWaveOut::release() lets them go;
//   "memory:paced"                   buffers play in real time at the format's byte rate; as in a
//                                    sound card, at most kPacedRoomMs of them wait to be heard,
//                                    the next buffer waits for room; buffers go in by parts
//                                    of kPacedPartMs; a reset or close drops what has not
//                                    played yet.
// Everything such a device plays is kept in MemoryWaveOut for inspection.
class MemoryWaveOut final : public WaveOutBackend
{
public:
    enum class Mode { Immediate, Manual, Paced };

    // The backend for the text after "memory:"; an unknown mode fails to open.
    explicit MemoryWaveOut(const QString& mode);
    ~MemoryWaveOut() override;

    static constexpr int kPacedRoomMs = 120;
    static constexpr int kPacedPartMs = 10;

    bool open(const WaveOutFormat& format, QString* error) override;
    quint32 partLength(quint32 remaining) override;
    bool waitForRoom(quint32 length, const std::function<bool()>& keepGoing) override;
    Handover handOver(const WaveOutBuffer& buffer, const std::function<bool()>& keepGoing) override;
    bool reached(qint64 endOffset) override;
    bool position(qint64* played, qint64* bytesPerSecond) override;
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
    // Paced mode: the place in played() that the device opened last plays now (where it stopped
    // once closed).
    static qint64 playPosition();
    // Paced mode: when a device last dropped sound it had not played yet (a reset or close).
    static std::chrono::steady_clock::time_point lastSilenced();
    // Format of the last open; number of opens and closes since clear().
    static WaveOutFormat lastFormat();
    static int openCount();
    static int closeCount();

private:
    bool m_valid = false;
    Mode m_mode = Mode::Immediate;
    quint32 m_bytesPerSecond = 0;
    quint32 m_blockAlign = 1;
    qint64 m_written = 0;
    // Paced mode: the play position is m_clockBase plus the bytes of the time since m_clockStart.
    qint64 m_clockBase = 0;
    std::chrono::steady_clock::time_point m_clockStart;
    qint64 position() const;
    // Paced mode: bytes that fit before kPacedRoomMs are queued, in whole frames.
    qint64 room() const;
    // Paced mode: sound was handed over and is not played yet.
    bool holdsUnplayed() const;
};
