#pragma once

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

// A PulseAudio server of a test's own with one null sink, its runtime folder and home under
// root; stopped when it goes.
class SoundServer
{
public:
    SoundServer(const QString& root, const QString& sinkName);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Starts it and waits until its socket answers; false (with a warning saying why) when
    // PulseAudio or parec is not installed or the server did not come up. Starts it again after
    // kill(), on the same socket.
    bool start();
    // Ends it at once (SIGKILL), as a crash does: its socket file stays behind.
    void kill();
    // Ends it cleanly (SIGTERM), as a restart by the desktop does: its socket file goes with it.
    void terminate();
    // Stops it where it is (SIGSTOP), its connections open, as a hung server; thaw() goes on.
    void freeze();
    void thaw();
    // The server's process id; 0 when it does not run.
    qint64 processId() const;
    // The server's address as $PULSE_SERVER takes it.
    QString address() const;
    // The folder that $XDG_RUNTIME_DIR names for a session whose server this is.
    QString runtimeFolder() const;
    // The system environment with $PULSE_SERVER at this server and $HOME at its own.
    QProcessEnvironment environment() const;
    // Runs pactl against it: its output, "ok" when it printed nothing, or empty (with a warning)
    // when it failed.
    QString pactl(const QStringList& arguments) const;
    // The mute of every stream that plays to it, by the stream's index (pactl's sink inputs).
    QMap<int, bool> streamMutes() const;
    // Whether it still runs (else how it ended) and answers on its socket, then its log.
    QString report() const;

private:
    QString socketPath() const;
    QString logPath() const;

    QString m_root;
    QString m_sink;
    std::unique_ptr<QProcess> m_process;
};
