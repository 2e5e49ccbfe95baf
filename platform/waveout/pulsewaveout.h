#pragma once

#include "pcmtail.h"
#include "waveoutqueue.h"

#include <atomic>
#include <chrono>
#include <vector>

struct pa_context;
struct pa_mainloop;
struct pa_stream;

// Plays through a PulseAudio server (or PipeWire's PulseAudio service) as a client of its own.
// The device thread runs the connection's event loop itself and sleeps until the server asks for
// sound, so one wake-up a request serves both the connection and the writer.
class PulseWaveOut final : public WaveOutBackend
{
public:
    // server: as $PULSE_SERVER gives it; empty for the default server.
    explicit PulseWaveOut(const QString& server = QString());
    ~PulseWaveOut() override;

    // Whether the sound goes to a PulseAudio server: $PULSE_SERVER is set, the session's socket
    // exists, or a device of this program has played through one (the server may be restarting,
    // its socket away meanwhile). Looks at the file system only.
    static bool available();

    bool open(const WaveOutFormat& format, QString* error) override;
    bool opensLater() const override { return true; }
    bool accepts(const WaveOutFormat& format, QString* error) override;
    bool reopen(const WaveOutFormat& format, QString* error,
                const std::function<bool()>& keepGoing) override;
    // The server ended, or it ended the stream, or it has taken nothing for a while although
    // sound waits for room (it is frozen).
    bool lost(QString* reason) override;
    quint32 partLength(quint32 remaining) override;
    bool waitForRoom(quint32 length, const std::function<bool()>& keepGoing) override;
    Handover handOver(const WaveOutBuffer& buffer, const std::function<bool()>& keepGoing) override;
    bool reached(qint64 endOffset) override;
    void idle() override;
    // Its sink is suspended: the server keeps the stream's sound until the sink wakes. While it
    // is, each call looks at the server for the wake.
    bool suspended() override;
    bool position(qint64* played, qint64* bytesPerSecond) override;
    void interrupt() override;
    // Up to unity the stream's volume on the server, which applies it to what the sink holds as
    // well; a boost above it goes with its limiter into the sound handed over, and what the
    // server holds and its sink has not taken yet is handed over again at a new boost. The mute
    // is the stream's on the server, where the desktop's mixer sets it too.
    bool appliesGain() const override { return true; }
    void setGain(float gain) override;
    void setMute(bool mute) override;
    bool mutedElsewhere(bool* muted) override;
    std::chrono::milliseconds untilReached(qint64 endOffset) override;
    qint64 discard() override;
    void close() override;

    // The server's buffer as the stream got it (target length and least request size); zero
    // when closed.
    std::chrono::microseconds bufferTime() const { return m_bufferTime; }
    std::chrono::microseconds periodTime() const { return m_periodTime; }

private:
    // Dispatches what has arrived without waiting, and sends what waits to be sent. The server
    // sends once a request or timing update (tens of ms apart), so a look again within
    // kLookAgain of the last finds nothing new: it is left out unless something waits to be sent.
    void dispatch();
    // Asks the server for the volume and mute last set where they differ from what it has, and
    // hands over again at a new boost what it has not passed to its sink yet.
    void sendVolume();
    void sendMute(bool mute);
    void regain();
    // The server's notices of the stream's changes and its answers (pulsewaveout.cpp).
    friend struct PulseStreamNotices;
    // Sleeps until the server sends something, interrupt() is called or timeoutMs pass.
    void sleep(int timeoutMs);
    // Connects and sets up the stream; gives up as soon as keepGoing() returns false.
    bool openStream(const WaveOutFormat& format, QString* error,
                    const std::function<bool()>& keepGoing);
    // Runs the event loop until ready() holds or timeoutMs pass; false on timeout or failure,
    // or as soon as keepGoing() returns false.
    template <typename Ready>
    bool runUntil(Ready ready, int timeoutMs, const std::function<bool()>& keepGoing);
    bool failed() const;
    // The room the stream has for sound, or -1 when it failed or is frozen; called while sound
    // waits, it notes when the server last took some and whether it has taken none too long.
    size_t room();
    // What the server has played of m_written, and whether it plays on; false when not known
    // (the stream failed, or it has no timing yet).
    bool played(qint64* bytes, bool* running);
    QString serverError() const;
    // Why the connection or the stream did not get ready: the server's error, or no answer.
    QString notReady() const;

    QString m_server;
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    int m_frameBytes = 0;       // of the format handed over
    int m_streamFrameBytes = 0; // of the stream (differs when 64-bit floats are narrowed)
    qint64 m_bytesPerSecond = 0;
    qint64 m_requestBytes = 0;      // the longest part handed over at once, in bytes handed over
    qint64 m_leastRequestBytes = 0; // the least the server asks for, the same
    qint64 m_written = 0;           // bytes handed over since open or the last discard
    qint64 m_heard = 0;             // of m_written, played as of the last timing the server sent
    bool m_triggered = false;       // started without its full prebuffer since the last discard
    // The last moment the server took sound (asked for more or played on), what room() saw
    // then, and whether it has taken nothing for too long while sound waits.
    std::chrono::steady_clock::time_point m_tookAt;
    size_t m_lastRoom = 0;
    qint64 m_lastHeard = 0;
    bool m_stalled = false;
    std::chrono::steady_clock::time_point m_dispatchedAt; // the event loop's last look
    bool m_toSend = false;                                // an operation asked for since that look
    bool m_unsent = false; // written since that look: sent at the next sleep, look or idle()
    std::vector<float> m_narrowed;
    std::atomic<float> m_gain{1.0f}; // set from any thread
    float m_volumeSent = -1.0f;      // the stream's volume as last asked for, up to unity
    float m_boost = 1.0f;            // above unity, in what is handed over
    PcmTail m_tail;                  // of what is handed over, before the boost
    std::vector<char> m_boosted;
    std::atomic<bool> m_mute{false}; // set from any thread, with one more request each time
    std::atomic<unsigned> m_muteRequests{0};
    unsigned m_muteRequestsSent = 0;
    bool m_serverMuted = false; // the stream's mute on the server, as asked for or told
    int m_muteAnswersDue = 0;   // mute changes asked for that the server has not answered yet
    // A mute set or cleared from outside, not told yet.
    bool m_mutedElsewhere = false;
    bool m_mutedElsewhereDue = false;
    quint8 m_channels = 0;
    std::chrono::microseconds m_bufferTime{0};
    std::chrono::microseconds m_periodTime{0};
};
