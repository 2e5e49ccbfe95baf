/*
 * Gives tests a D-Bus daemon of their own and an object that answers on it under logind's name.
 * PrivateBus writes a configuration, starts dbus-daemon and reads the address it prints;
 * LogindStandIn connects to a bus address and serves calls on its own thread. Calls are logged,
 * but nothing is suspended or powered off. An inhibitor lock is a pipe: the caller gets the write
 * end, and the read end kept here shows when that is closed. One mutex guards the log, the locks
 * and the refusal switch.
 */
#include "logindstandin.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace
{
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

PrivateBus::PrivateBus() = default;

PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(3000);
        }
    }
}

bool PrivateBus::start()
{
    // The session bus's rules without its service folders.
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly) ||
        file.write("<busconfig><type>session</type><listen>unix:tmpdir=" + m_dir.path().toUtf8() +
                   "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>") < 0) {
        m_error = QStringLiteral("the bus's configuration cannot be written");
        return false;
    }
    // Closing writes out the buffered text before the daemon reads it. With --nofork the daemon
    // stays the child process that the destructor can stop.
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = QStringLiteral("dbus-daemon does not start: ") + m_daemon.errorString();
        return false;
    }
    // Waits for a whole line, up to 5 s for each piece of output. A daemon that quits ends the
    // wait early, and its error output goes into the message.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(5000)) {
            m_error = QStringLiteral("dbus-daemon printed no address: ") +
                      QString::fromLocal8Bit(m_daemon.readAllStandardError());
            return false;
        }
    }
    m_address = QString::fromLatin1(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

LogindStandIn::LogindStandIn(const QString& busAddress)
    : m_name(QStringLiteral("logind-standin-%1").arg(quintptr(this), 0, 16)),
      m_bus(QDBusConnection::connectToBus(busAddress, m_name))
{
    // The object moves before it is registered, so calls run on its thread and a test may block
    // its own. Serving needs the connection, the name and the object; the first failure skips the
    // rest.
    m_thread.start();
    moveToThread(&m_thread);
    m_serving = m_bus.isConnected() && m_bus.registerService(kService) &&
                m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots);
}

LogindStandIn::~LogindStandIn()
{
    // No new calls arrive after this. Once the thread has ended nothing else changes m_held, so it
    // is read without the lock.
    m_bus.unregisterObject(kPath);
    m_bus.unregisterService(kService);
    m_thread.quit();
    m_thread.wait();
    for (const Held& held : m_held)
        ::close(held.readEnd);
    QDBusConnection::disconnectFromBus(m_name);
}

QDBusUnixFileDescriptor LogindStandIn::Inhibit(const QString& what, const QString&,
                                               const QString& why, const QString& mode)
{
    // record() takes m_lock itself, so it has to come before the locker below.
    record(QStringLiteral("Inhibit %1 %2 %3").arg(what, mode, why));
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return QDBusUnixFileDescriptor();
    // The local write end must be closed: left open, it would keep the pipe from hanging up and
    // the lock would look held after its release.
    QDBusUnixFileDescriptor handed(ends[1]); // a copy travels to the caller
    ::close(ends[1]);
    QMutexLocker locker(&m_lock);
    m_held.push_back({what, mode, ends[0]});
    return handed;
}

void LogindStandIn::Suspend(bool)
{
    // Logged first, so refused calls are counted too.
    record(QStringLiteral("Suspend"));
    refuseIfAsked(QStringLiteral("Suspend"));
}

void LogindStandIn::PowerOff(bool)
{
    record(QStringLiteral("PowerOff"));
    refuseIfAsked(QStringLiteral("PowerOff"));
}

void LogindStandIn::refuseIfAsked(const QString& method)
{
    // The error takes the place of the slot's ordinary reply.
    QMutexLocker locker(&m_lock);
    if (m_refusing)
        sendErrorReply(QDBusError::AccessDenied, method + QStringLiteral(" not allowed"));
}

void LogindStandIn::record(const QString& call)
{
    QMutexLocker locker(&m_lock);
    m_calls.append(call);
}

QStringList LogindStandIn::calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

int LogindStandIn::count(const QString& prefix) const
{
    const QStringList all = calls();
    return int(std::count_if(all.begin(), all.end(),
                             [&prefix](const QString& call) { return call.startsWith(prefix); }));
}

void LogindStandIn::clearCalls()
{
    QMutexLocker locker(&m_lock);
    m_calls.clear();
}

int LogindStandIn::heldLocks(const QString& what, const QString& mode) const
{
    QMutexLocker locker(&m_lock);
    int held = 0;
    for (const Held& lock : m_held) {
        if (lock.what != what || lock.mode != mode)
            continue;
        // The timeout of 0 makes this a look without waiting. A released lock stays in the list,
        // with its read end open, until the destructor.
        pollfd probe{lock.readEnd, POLLIN, 0};
        // Once every writer closed its end the pipe hangs up.
        if (::poll(&probe, 1, 0) == 0 || !(probe.revents & POLLHUP))
            ++held;
    }
    return held;
}

void LogindStandIn::setRefusing(bool refusing)
{
    QMutexLocker locker(&m_lock);
    m_refusing = refusing;
}

void LogindStandIn::prepareForSleep(bool start)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(kPath, kManager, QStringLiteral("PrepareForSleep"));
    // logind sends true before sleep and false after waking. Only the signal goes out here; held
    // delay locks are not waited for.
    signal << start;
    m_bus.send(signal);
}
