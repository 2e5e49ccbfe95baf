/*
 * Runs a private PulseAudio process and controls it through signals. start() prepares the folders
 * and configuration, launches the server and polls its socket; the other methods act on the
 * QProcess it leaves in m_process. Clients reach the server through environment(), whose address
 * is derived from the same runtime folder that start() gives the server. After kill() or
 * terminate() the ended QProcess is kept, so report() can still say how it went.
 */
#include "soundserver.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cstring>

#include <csignal>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// Whether a server listens on the socket at path (a file left by a killed one does not answer).
bool answers(const QString& path)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must leave room for a final zero byte, which the zeroed structure supplies. A
    // longer path counts as not answering.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting is the real test: a socket file without a listener refuses the connection.
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}
} // namespace

SoundServer::SoundServer(const QString& root, const QString& sinkName)
    : m_root(root), m_sink(sinkName)
{
}

SoundServer::~SoundServer()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // A stopped process does not act on SIGTERM until it is continued, so without this a frozen
    // server would use up the whole wait.
    thaw();
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
}

void SoundServer::kill()
{
    if (!m_process)
        return;
    // SIGKILL also ends a stopped process, so no thaw() is needed here.
    m_process->kill();
    m_process->waitForFinished(5000);
}

void SoundServer::terminate()
{
    if (!m_process)
        return;
    thaw();
    m_process->terminate();
    m_process->waitForFinished(5000);
}

void SoundServer::freeze()
{
    // The state check matters: without a process the id is 0, and ::kill(0, ...) would stop the
    // test's own process group.
    if (m_process && m_process->state() == QProcess::Running)
        ::kill(pid_t(m_process->processId()), SIGSTOP);
}

void SoundServer::thaw()
{
    if (m_process && m_process->state() == QProcess::Running)
        ::kill(pid_t(m_process->processId()), SIGCONT);
}

QString SoundServer::runtimeFolder() const
{
    return m_root + "/pulse-runtime";
}

QString SoundServer::socketPath() const
{
    // PulseAudio puts its native socket at pulse/native under $XDG_RUNTIME_DIR, which start() sets
    // to the runtime folder.
    return runtimeFolder() + "/pulse/native";
}

QString SoundServer::logPath() const
{
    return m_root + "/pulseaudio.log";
}

QString SoundServer::address() const
{
    return "unix:" + socketPath();
}

qint64 SoundServer::processId() const
{
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

QProcessEnvironment SoundServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", address());
    env.insert("HOME", m_root + "/pulse-home");
    return env;
}

QString SoundServer::pactl(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment env = environment();
    env.insert("LC_ALL", "C"); // its listings as they are parsed
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(5000) || process.exitCode() != 0) {
        qWarning().noquote() << "pactl" << arguments.join(' ')
                             << "failed:" << process.readAllStandardError();
        return QString();
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Commands that print nothing still return text, so an empty result means failure, including a
    // timeout.
    return output.isEmpty() ? QStringLiteral("ok") : output;
}

// Walks the listing line by line, remembering the last stream header: "Sink Input #7" sets stream
// to 7, and a following "Mute: yes" stores 7 as true. If pactl fails, the map is empty.
QMap<int, bool> SoundServer::streamMutes() const
{
    QMap<int, bool> mutes;
    int stream = -1;
    for (const QString& line : pactl({"list", "sink-inputs"}).split('\n')) {
        const QString item = line.trimmed();
        if (item.startsWith(QLatin1String("Sink Input #")))
            stream = item.mid(12).toInt();
        else if (stream >= 0 && item.startsWith(QLatin1String("Mute: ")))
            mutes.insert(stream, item.endsWith(QLatin1String("yes")));
    }
    return mutes;
}

QString SoundServer::report() const
{
    QString state;
    if (!m_process)
        state = QStringLiteral("not started");
    else if (m_process->state() == QProcess::Running)
        state = QStringLiteral("running");
    else
        state = QStringLiteral("ended (%1, code %2)")
                    .arg(m_process->exitStatus() == QProcess::CrashExit ? "signal" : "exit")
                    .arg(m_process->exitCode());
    QFile log(logPath());
    log.open(QIODevice::ReadOnly);
    return QStringLiteral("PulseAudio %1, its socket %2\n")
               .arg(state, answers(socketPath()) ? QStringLiteral("answers")
                                                 : QStringLiteral("does not answer")) +
           QString::fromLocal8Bit(log.readAll());
}

bool SoundServer::start()
{
    const QString pulseaudio = QStandardPaths::findExecutable("pulseaudio");
    if (pulseaudio.isEmpty() || QStandardPaths::findExecutable("parec").isEmpty()) {
        qWarning("PulseAudio is not installed (scripts/install-deps)");
        return false;
    }
    const QString runtime = runtimeFolder();
    QDir().mkpath(runtime);
    // The XDG rules require a runtime folder that only its owner can access.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The sink's thread keeps its real-time priority, without the limit PulseAudio sets on how
    // long it may run without sleeping (200 ms, then SIGKILL): on a machine whose CPUs are taken
    // from it for long, that limit kills the server in the middle of a test.
    const QString config = m_root + "/pulse-home/.config/pulse";
    QDir().mkpath(config);
    QFile conf(config + "/daemon.conf");
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        conf.write("rlimit-rttime = -1\n") < 0) {
        qWarning().noquote() << "cannot write" << conf.fileName() << conf.errorString();
        return false;
    }
    conf.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("HOME", m_root + "/pulse-home");
    // An inherited address would name another server; environment() sets this variable for clients
    // only.
    env.remove("PULSE_SERVER");
    // A new QProcess for each start. Replacing one whose process still runs kills that process.
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(env);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // To a file: a pipe nobody reads would stop the server once it is full.
    const QString log = logPath();
    // The file is truncated on opening, so after a restart the log covers the latest run only.
    // Merged channels put the error output there too.
    m_process->setStandardOutputFile(log);
    // With -n no default script is loaded, leaving just the two modules named here. Staying in the
    // foreground keeps the server our direct child, so the signals reach it. The exit options keep
    // it running without clients and stop clients from ending it.
    m_process->start(pulseaudio,
                     {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                      "--use-pid-file=no",
                      QStringLiteral("--load=module-null-sink sink_name=%1").arg(m_sink),
                      "--load=module-native-protocol-unix"});
    const QString socket = socketPath();
    bool up = m_process->waitForStarted(5000);
    // Polls every 50 ms for up to 10 s. Looking for the socket file would not do, since one left
    // by kill() exists before the new server listens.
    for (QDeadlineTimer deadline(10000); up && !answers(socket); QThread::msleep(50))
        up = !deadline.hasExpired() && m_process->state() == QProcess::Running;
    if (!up) {
        QFile output(log);
        output.open(QIODevice::ReadOnly);
        qWarning().noquote() << "PulseAudio did not start:" << output.readAll();
        // Destroying the QProcess kills a server that is still coming up; processId() is then 0
        // and report() says "not started".
        m_process.reset();
    }
    return up;
}
