/*
 * Runs gnome-keyring-daemon on a private bus with home and runtime folders of its own, and reaches
 * it through secret-tool. start() brings up the bus, makes the folders, launches the daemon and
 * waits until the service name appears. The daemon and each tool run get the same environment(),
 * which is what makes them meet on the same bus, so store and lookup need a successful start()
 * first.
 */
#include "secretservicedaemon.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace
{
// Limits each wait by itself, not start() as a whole: process start, password and service name may
// each take this long.
const int kStartMs = 10000;
const int kToolMs = 10000;
} // namespace

SecretServiceDaemon::SecretServiceDaemon(Keyring keyring) : m_keyring(keyring) {}

SecretServiceDaemon::~SecretServiceDaemon()
{
    // Stops the daemon while its bus and folder still exist, since the members go only after this
    // body.
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(3000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
}

QProcessEnvironment SecretServiceDaemon::environment() const
{
    // Starts from the system's environment so that programs are still found, then redirects the
    // places where a keyring could be kept, away from the user's own. The bus address is known
    // only once m_bus has started.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_dir.filePath(QStringLiteral("home"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    return env;
}

bool SecretServiceDaemon::start()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!m_bus.start()) {
        m_error = m_bus.errorString();
        return false;
    }
    QDir().mkpath(m_dir.filePath(QStringLiteral("home")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("runtime")));
    // The runtime folder is for its owner alone, as the XDG rules demand of XDG_RUNTIME_DIR.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // In the foreground the daemon stays the process that m_daemon started, so the destructor can
    // stop it.
    QStringList arguments{QStringLiteral("--foreground"), QStringLiteral("--components=secrets")};
    if (m_keyring == Unlocked)
        arguments << QStringLiteral("--unlock"); // the password comes on the input
    m_daemon.setProcessEnvironment(environment());
    m_daemon.start(QStringLiteral("gnome-keyring-daemon"), arguments);
    if (!m_daemon.waitForStarted(kStartMs)) {
        m_error = QStringLiteral("gnome-keyring-daemon does not start: ") + m_daemon.errorString();
        return false;
    }
    if (m_keyring == Unlocked) {
        m_daemon.write("login-password");
        m_daemon.waitForBytesWritten(kStartMs);
    }
    // Closing the input marks the end of the password; a locked daemon gets an empty input.
    m_daemon.closeWriteChannel();
    return waitForService();
}

// A started process is not yet a service, so this asks the bus every 20 ms for the name.
bool SecretServiceDaemon::waitForService()
{
    const QString name = QStringLiteral("secret-service-probe");
    bool serving = false;
    {
        // The inner block ends this connection object before disconnectFromBus drops the named
        // connection.
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), name);
        const QDeadlineTimer deadline(kStartMs);
        while (bus.isConnected() && !deadline.hasExpired() &&
               m_daemon.state() == QProcess::Running) {
            serving =
                bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
            if (serving)
                break;
            QThread::msleep(20);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    if (!serving)
        m_error = QStringLiteral("gnome-keyring-daemon does not serve: ") +
                  QString::fromLocal8Bit(m_daemon.readAllStandardError());
    return serving;
}

bool SecretServiceDaemon::store(const QString& label, const QString& secret,
                                const QStringList& attributes)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"),
               QStringList{QStringLiteral("store"), QStringLiteral("--label=") + label} +
                   attributes);
    // The secret goes in on the input and not as an argument; closing the channel tells the tool
    // that it is complete.
    tool.write(secret.toUtf8());
    tool.waitForBytesWritten(kToolMs);
    tool.closeWriteChannel();
    return tool.waitForFinished(kToolMs) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

QString SecretServiceDaemon::lookup(const QStringList& attributes)
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("secret-tool"), QStringList{QStringLiteral("lookup")} + attributes);
    // The exit code is not looked at: the result is whatever was printed, empty when nothing was.
    tool.waitForFinished(kToolMs);
    return QString::fromUtf8(tool.readAllStandardOutput());
}
