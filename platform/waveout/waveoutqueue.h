#pragma once

#include "waveout.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The sound output behind a QueuedWaveOut. open() runs on the opening thread, everything else
// (reopen() too) on the device's own thread, never two calls at once.
class WaveOutBackend
{
public:
    enum class Handover { Accepted, Interrupted, Failed };

    virtual ~WaveOutBackend() = default;

    virtual bool open(const WaveOutFormat& format, QString* error) = 0;
    // True when the output is a server that may be away or slow to answer: QueuedWaveOut::open()
    // then only asks accepts(), and the device's thread opens it with reopen().
    virtual bool opensLater() const { return false; }
    // Whether the format can be played, without opening anything (for opensLater()).
    virtual bool accepts(const WaveOutFormat& format, QString* error)
    {
        Q_UNUSED(format)
        Q_UNUSED(error)
        return true;
    }
    // Opens it again after it was lost; may give up as soon as keepGoing() returns false.
    virtual bool reopen(const WaveOutFormat& format, QString* error,
                        const std::function<bool()>& keepGoing)
    {
        Q_UNUSED(keepGoing)
        return open(format, error);
    }
    // The output went away for good (not just a refused write): nothing handed over plays any
    // more, and only reopen() brings it back. The reason with it.
    virtual bool lost(QString* reason)
    {
        Q_UNUSED(reason)
        return false;
    }
    // The next part of a buffer to hand over, of the remaining bytes (whole frames): the less
    // goes in at once, the later the client changes it before it is heard.
    virtual quint32 partLength(quint32 remaining) { return remaining; }
    // Waits until the output has room for length bytes (or as much as it holds at all); false
    // as soon as keepGoing() returns false meanwhile.
    virtual bool waitForRoom(quint32 length, const std::function<bool()>& keepGoing)
    {
        Q_UNUSED(length)
        Q_UNUSED(keepGoing)
        return true;
    }
    // Takes the whole buffer into the output; may wait for room. While it waits it calls
    // keepGoing() now and then and returns Interrupted as soon as that returns false.
    virtual Handover handOver(const WaveOutBuffer& buffer,
                              const std::function<bool()>& keepGoing) = 0;
    // True once the output has played everything up to endOffset (bytes handed over since
    // open or the last discard).
    virtual bool reached(qint64 endOffset) = 0;
    // Nothing more is queued: play what was handed over even if the output waits for more.
    virtual void idle() {}
    // How long the device thread may sleep before it looks whether endOffset was reached
    // (it wakes earlier for a new buffer, a reset or a close).
    virtual std::chrono::milliseconds untilReached(qint64 endOffset)
    {
        Q_UNUSED(endOffset)
        return std::chrono::milliseconds(10);
    }
    // The bytes played since open or the last discard, and the byte rate at which that grows
    // now (0 while the output does not play on); false when the output cannot tell.
    virtual bool position(qint64* played, qint64* bytesPerSecond)
    {
        Q_UNUSED(played)
        Q_UNUSED(bytesPerSecond)
        return false;
    }
    // Whether the output holds what it was handed but plays none of it for now (its sink is
    // suspended on purpose), as of the last look at it; not a loss. While it is, the call looks
    // again itself, so that a caller that hands nothing over sees the wake.
    virtual bool suspended() { return false; }
    // Any thread: a wait in waitForRoom or handOver asks keepGoing() at once.
    virtual void interrupt() {}
    // As WaveOutDevice's: setGain() and setMute() from any thread; the device's thread passes
    // them on at its next look at the output.
    virtual bool appliesGain() const { return false; }
    virtual void setGain(float gain) { Q_UNUSED(gain) }
    virtual void setMute(bool mute) { Q_UNUSED(mute) }
    // Whether the output's mute was set or cleared from outside since the last call, and to
    // what (once per change).
    virtual bool mutedElsewhere(bool* muted)
    {
        Q_UNUSED(muted)
        return false;
    }
    // Drops everything handed over; the byte count starts again at 0. Returns the bytes (whole
    // frames) of what was handed over that the output had played at that moment, or -1 when it
    // cannot tell (everything handed over then counts as played).
    virtual qint64 discard() = 0;
    virtual void close() = 0;

protected:
    // For untilReached(): the time until the output plays endOffset by position(), between 2 ms
    // and longest; 10 ms while it does not tell or does not play on.
    std::chrono::milliseconds untilPlayed(qint64 endOffset, std::chrono::milliseconds longest);
};

// A device that queues buffers and drives a backend from a thread of its own, where it also
// delivers every notice to the client.
class QueuedWaveOut final : public WaveOutDevice
{
public:
    explicit QueuedWaveOut(std::unique_ptr<WaveOutBackend> backend);
    ~QueuedWaveOut() override;

    bool open(const WaveOutFormat& format, WaveOutClient* client) override;
    bool write(WaveOutBuffer* buffer) override;
    bool reset() override;
    bool drop() override;
    bool close() override;
    void setHoldWhileUnheard(bool hold) override;
    bool appliesGain() const override { return m_backend->appliesGain(); }
    void setGain(float gain) override;
    void setMute(bool mute) override;
    QString errorString() const override;

private:
    struct Handed {
        WaveOutBuffer* buffer;
        qint64 endOffset;
        bool failed;
    };

    void run();
    // Returns the handed-over buffers that have played and tells where the output is; false
    // when a reset or close waits.
    bool completePlayed();
    void publishPosition();
    // Tells the client when the output's suspension began or ended; a lost or closed output
    // is not suspended.
    void tellSuspension(bool suspended);
    // Tells the client of a mute set or cleared from outside.
    void tellMute();
    // The output's sink is suspended and the sound is not held: it passes unheard.
    bool passesSuspension() const { return m_suspendTold && !m_holdWhileUnheard; }
    // While the sink is suspended and the sound not held: drops what the output holds and
    // returns the written buffers unplayed at their pace, until the sink wakes.
    void runSuspended(std::unique_lock<std::mutex>& lock);
    // Takes back what the output holds, the front buffer too once it had begun, each with what
    // of it had played, and discards it there; the buffers not begun stay queued, and the byte
    // count goes on over what was dropped. Called with the lock held; returns with it.
    void dropHeld(std::unique_lock<std::mutex>& lock, bool closeOutput);
    // Asks the device's thread to reset (with the lock held).
    void requestReset();
    // The front buffer of those not handed over yet is part-way into the output.
    bool frontBegun() const;
    // Takes every buffer back, each with what of it had played, and discards what the output
    // holds. Called with the lock held; returns without it.
    std::vector<WaveOutBuffer*> takeAll(std::unique_lock<std::mutex>& lock);
    // Returns every buffer to the client, each with what of it had played; the byte count
    // starts again at 0. Ends the thread when a close was asked for.
    bool returnAll(std::unique_lock<std::mutex>& lock);
    void joinThread();
    // The output went away: tells the client and returns every buffer; false when a close
    // ended the thread.
    bool loseOutput(std::unique_lock<std::mutex>& lock, const QString& reason);
    // While the output is lost: returns the written buffers unplayed at the pace they would
    // have played, and opens the output again once a second.
    void runLost(std::unique_lock<std::mutex>& lock);
    // While the output is lost or passing: returns unplayed the written buffers whose time has
    // come.
    void passDue(std::unique_lock<std::mutex>& lock);
    // Opens the lost (or not yet opened) output and tells the client how it went.
    void openAgain(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<WaveOutBackend> m_backend;
    WaveOutClient* m_client = nullptr;
    std::thread m_thread;

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_resetFinished;
    std::deque<WaveOutBuffer*> m_pending; // written, not handed over yet
    bool m_open = false;
    bool m_threadAlive = false;
    bool m_resetRequested = false;
    bool m_closeRequested = false;
    std::atomic<bool> m_holdWhileUnheard{false}; // read by the device's thread without the lock
    quint64 m_resets = 0;
    QString m_error;
    std::atomic<bool> m_interrupt{false};

    // Device thread only.
    std::deque<Handed> m_handed;
    WaveOutBuffer* m_prepared = nullptr; // the front buffer, once the client prepared its part
    quint32 m_partOffset = 0;            // of the front buffer, handed over
    quint32 m_partLength = 0;            // of the prepared part
    // The byte count since open or the last reset: the bytes the backend accepted, and those of
    // refused and lost buffers, which it passes over.
    qint64 m_offset = 0;
    qint64 m_doneOffset = 0; // end of the last buffer returned as played
    qint64 m_base = 0;       // where in it the backend's own count starts
    std::chrono::steady_clock::time_point m_published;
    quint16 m_frameBytes = 1;
    bool m_failureLogged = false;
    bool m_suspendTold = false; // the client's last suspension notice was true
    bool m_passing = false;     // buffers pass unheard while the sink is suspended
    WaveOutFormat m_format;
    bool m_lost = false;     // the output is not open: lost, or not opened yet
    bool m_lossTold = false; // the client was told outputLost() for it
    std::chrono::steady_clock::time_point m_nextOpen; // while lost: the next try to open
    // While lost or passing: the written buffers' end.
    std::chrono::steady_clock::time_point m_heardUntil;
    bool m_reopenFailureLogged = false;
};
