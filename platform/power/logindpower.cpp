/*
 * Turns wishes about the machine's power into asynchronous D-Bus calls to logind. For a lock,
 * want() records the wish, request() sends Inhibit, and the file descriptor in the reply is the
 * lock itself, held until it is dropped. What is asked before the bus opens waits: a lock through
 * its wanted flag, a manager call through a one-shot connection to the opener. PrepareForSleep
 * drives the sleep cycle, in which the delay lock is dropped after aboutToSleep() and taken again
 * on resume.
 */
#include "logindpower.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QLoggingCategory>

#include <unistd.h>

namespace
{
Q_LOGGING_CATEGORY(lcPower, "quillmere.power", QtInfoMsg)

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kWho = QStringLiteral("quillmere");
constexpr int kDefaultHoldMs = 60000;

// The private connection's name, or empty for the shared system bus.
QString connectionName(const void* owner)
{
    if (qEnvironmentVariableIsEmpty("QUILLMERE_LOGIND_BUS"))
        return QString();
    // Qt finds connections by name, so the owner's address keeps two layers from sharing one: an
    // owner at 0x1f00 gives "quillmere-power-1f00".
    return QStringLiteral("quillmere-power-%1").arg(quintptr(owner), 0, 16);
}

QString wakeAlarmFile()
{
    const QString path = qEnvironmentVariable("QUILLMERE_RTC_WAKEALARM");
    return path.isEmpty() ? QStringLiteral("/sys/class/rtc/rtc0/wakealarm") : path;
}
} // namespace

LogindPower::LogindPower(QObject* parent)
    : Power(parent), m_opener(QDBusConnection::SystemBus,
                              qEnvironmentVariable("QUILLMERE_LOGIND_BUS"), connectionName(this))
{
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(kDefaultHoldMs);
    // While the object lives, only this timeout drops the idle lock; keepAwake() has no
    // counterpart that ends it.
    connect(&m_holdTimer, &QTimer::timeout, this, [this] { want(m_idle, false, QString()); });
    // Connected before callManager() can add its own slots. Qt runs slots in the order of
    // connection, so m_bus is set by the time a waiting call is sent.
    connect(&m_opener, &BusOpener::opened, this, &LogindPower::onBusOpened);
    // No bus is connected yet, so this only records the wish; onBusOpened() sends it.
    want(m_sleepDelay, true, QStringLiteral("Aufnahmetimer stellen"));
}

LogindPower::~LogindPower()
{
    m_idle.fd = m_sleepVeto.fd = m_shutdownVeto.fd = m_sleepDelay.fd = QDBusUnixFileDescriptor();
}

void LogindPower::onBusOpened()
{
    m_bus = m_opener.connection();
    // The signal also comes after a failed attempt. The lock wishes then stay recorded without a
    // request.
    if (!m_bus.isConnected()) {
        qCWarning(lcPower).noquote()
            << "power: no connection to logind's bus:" << m_opener.errorString();
        return;
    }
    // The string-based SLOT() is matched at run time, so the slot's name and its single bool must
    // stay in step with this text and the D-Bus signal.
    m_bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                  SLOT(onPrepareForSleep(bool)));
    // The locks wanted before the connection stood.
    for (Lock* lock : {&m_idle, &m_sleepVeto, &m_shutdownVeto, &m_sleepDelay}) {
        if (lock->wanted && !lock->fd.isValid() && !lock->pending)
            request(*lock);
    }
}

void LogindPower::keepAwake(const QString& why)
{
    want(m_idle, true, why);
    // Starting a running timer begins the hold anew: with 60 s, calls at 0 s and 50 s keep the
    // lock until 110 s.
    m_holdTimer.start();
}

void LogindPower::setSleepVeto(bool on, const QString& why)
{
    want(m_sleepVeto, on, why);
}

void LogindPower::setShutdownVeto(bool on, const QString& why)
{
    want(m_shutdownVeto, on, why);
}

void LogindPower::want(Lock& lock, bool on, const QString& why)
{
    // Stored even while a request is under way, because the reply handler reads it. Switching off
    // and on again during the call therefore needs no second request.
    lock.wanted = on;
    if (!on) {
        lock.fd = QDBusUnixFileDescriptor(); // closing our copy releases the lock
        return;
    }
    // A lock already held or asked for keeps its earlier text at logind; the new reason goes out
    // with the next request.
    lock.why = why;
    if (!lock.fd.isValid() && !lock.pending)
        request(lock);
}

void LogindPower::request(Lock& lock)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    // Inhibit takes four strings in exactly this order: what, who, why and mode.
    message << QString::fromLatin1(lock.what) << kWho << lock.why << QString::fromLatin1(lock.mode);
    // Set until the reply comes, so that want() and onBusOpened() do not ask for the same lock
    // twice.
    lock.pending = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    // The lambda can hold the lock by reference because the locks are members of this object,
    // which is also the connection's context.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, &lock](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                lock.pending = false;
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *call;
                if (reply.isError()) {
                    qCWarning(lcPower).noquote() << "power: logind refused the" << lock.what
                                                 << lock.mode << "lock:" << reply.error().message();
                    // The wish stays set with no lock behind it; the next want() that switches it
                    // on asks again.
                    emit requestFailed(QStringLiteral("Inhibit"), reply.error().message());
                    return;
                }
                if (lock.wanted)
                    lock.fd = reply.value(); // dropping an unwanted reply releases it
            });
}

// Sends one call without waiting for it. Success is silent; a failure arrives through
// requestFailed().
void LogindPower::callManager(const QString& method, const QVariantList& arguments)
{
    if (!m_opener.isDone()) {
        // Method and arguments are copied into the lambda because the caller's are gone by then;
        // the single shot keeps a later signal from sending the call again.
        connect(
            &m_opener, &BusOpener::opened, this,
            [this, method, arguments] { callManager(method, arguments); },
            Qt::SingleShotConnection);
        return;
    }
    if (!m_bus.isConnected()) {
        emit requestFailed(method, QStringLiteral("no connection to logind"));
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kManager, method);
    message.setArguments(arguments);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<> reply = *call;
                if (!reply.isError())
                    return;
                qCWarning(lcPower).noquote()
                    << "power: logind refused" << method << ":" << reply.error().message();
                emit requestFailed(method, reply.error().message());
            });
}

void LogindPower::suspend()
{
    // The program's own veto must not stand in the way of its own request.
    want(m_sleepVeto, false, QString());
    // The false tells logind not to let polkit question the user. The delay lock stays held, so
    // aboutToSleep() still runs before this suspend.
    callManager(QStringLiteral("Suspend"), {false});
}

void LogindPower::powerOff()
{
    want(m_shutdownVeto, false, QString());
    callManager(QStringLiteral("PowerOff"), {false});
}

bool LogindPower::canArmWakeAlarm() const
{
    return ::access(QFile::encodeName(wakeAlarmFile()).constData(), W_OK) == 0;
}

Power::WakeResult LogindPower::armWakeAlarm(const QDateTime& at)
{
    // Each flush() hands one line to the kernel as a write of its own; without the first one, the
    // clearing zero and the new time would arrive together. The seconds count in UTC, whatever the
    // zone of the given time.
    QFile file(wakeAlarmFile());
    // The clock takes a new alarm only after the old one was cleared.
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write("0\n") == 2 && file.flush() &&
                    file.write(QByteArray::number(at.toSecsSinceEpoch()) + '\n') > 0 &&
                    file.flush();
    if (!ok) {
        qCWarning(lcPower).noquote() << "power: the wake alarm cannot be set (" + file.fileName() +
                                            ": " + file.errorString() +
                                            "); the machine will not wake for recordings by itself";
        return WakeResult::Refused;
    }
    // Kept for onPrepareForSleep(), which compares it with the time of waking.
    m_alarm = at;
    return WakeResult::Armed;
}

void LogindPower::onPrepareForSleep(bool start)
{
    if (start) {
        m_automaticResume = false;
        // Directly connected slots finish within this line, before the delay lock goes. Logind
        // waits for that lock only up to its own time limit, so they must be brief.
        emit aboutToSleep();
        want(m_sleepDelay, false, QString()); // the machine may sleep now
        return;
    }
    // Worked out before resumed() is emitted, so that its slots can already ask
    // lastResumeWasAutomatic().
    m_automaticResume = isNearAlarm(m_alarm, QDateTime::currentDateTime());
    want(m_sleepDelay, true, QStringLiteral("Aufnahmetimer stellen"));
    emit resumed();
}
