/*
 * Logs inhibitor calls and tracks which inhibitors are held, behind two D-Bus services that a test
 * runs on a private bus. Both Inhibit() methods pass through InhibitorRecord::take(), which
 * returns a number, and a release passes that number to end(). The portal wraps the number in a
 * request object with its own path, while the session manager returns it as the cookie. Slots run
 * on the service's thread and tests read from theirs, so the record locks its mutex around each
 * access.
 */
#include "sessionstandin.h"

#include <QDBusError>
#include <QDBusMessage>

#include <algorithm>

QStringList InhibitorRecord::calls() const
{
    QMutexLocker locker(&m_lock);
    return m_calls;
}

QStringList InhibitorRecord::held() const
{
    QMutexLocker locker(&m_lock);
    QStringList reasons;
    for (const auto& held : m_held)
        reasons.append(held.second);
    return reasons;
}

int InhibitorRecord::count(const QString& prefix) const
{
    // The lock is taken inside calls(). Holding it here as well would deadlock, because QMutex is
    // not recursive.
    const QStringList all = calls();
    return int(std::count_if(all.begin(), all.end(),
                             [&prefix](const QString& call) { return call.startsWith(prefix); }));
}

// Empties the log only: held inhibitors stay held and the numbering goes on.
void InhibitorRecord::clearCalls()
{
    QMutexLocker locker(&m_lock);
    m_calls.clear();
}

uint InhibitorRecord::take(const QString& call, const QString& reason)
{
    QMutexLocker locker(&m_lock);
    m_calls.append(call);
    // Incremented before use, so the first inhibitor is 1. Numbers are not reused after a release:
    // take, end, take gives 1 and then 2.
    m_held.append({++m_next, reason});
    return m_next;
}

bool InhibitorRecord::end(const QString& call, uint id)
{
    QMutexLocker locker(&m_lock);
    const auto found = std::find_if(m_held.begin(), m_held.end(),
                                    [id](const auto& held) { return held.first == id; });
    // A number that was never given or has already ended is still logged, so a double release
    // shows as "Uninhibit (not held)".
    if (found == m_held.end()) {
        m_calls.append(call + QStringLiteral(" (not held)"));
        return false;
    }
    // The reason is read before the erase, which invalidates found.
    m_calls.append(call + QLatin1Char(' ') + found->second);
    m_held.erase(found);
    return true;
}

StandInService::StandInService(const QString& busAddress, const QString& service,
                               const QString& path)
    : m_name(QStringLiteral("session-standin-%1").arg(quintptr(this), 0, 16)), m_service(service),
      m_path(path), m_bus(QDBusConnection::connectToBus(busAddress, m_name))
{
    m_thread.start();
    // Qt delivers D-Bus calls in the thread the object lives in, so the move comes before the
    // object is registered.
    moveToThread(&m_thread);
    m_serving = m_bus.isConnected() && m_bus.registerService(service) &&
                m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots);
}

StandInService::~StandInService()
{
    m_bus.unregisterObject(m_path);
    m_bus.unregisterService(m_service);
    m_thread.quit();
    // The thread must have finished before m_thread is destroyed, as Qt aborts on destroying a
    // running QThread.
    m_thread.wait();
    QDBusConnection::disconnectFromBus(m_name);
}

namespace
{
// One granted inhibitor of the portal, on its own object path.
class PortalRequest : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")

public:
    PortalRequest(InhibitorRecord& record, uint id, const QDBusConnection& bus, const QString& path,
                  QObject* parent)
        : QObject(parent), m_record(record), m_id(id), m_bus(bus), m_path(path)
    {
    }

public Q_SLOTS:
    void Close()
    {
        m_record.end(QStringLiteral("Close"), m_id);
        // Frees the path, so the same handle can be granted again.
        m_bus.unregisterObject(m_path);
        // Deletion is deferred because this slot is still running on the object.
        deleteLater();
    }

private:
    InhibitorRecord& m_record;
    uint m_id;
    QDBusConnection m_bus;
    QString m_path;
};
} // namespace

PortalStandIn::PortalStandIn(const QString& busAddress)
    : StandInService(busAddress, QStringLiteral("org.freedesktop.portal.Desktop"),
                     QStringLiteral("/org/freedesktop/portal/desktop"))
{
}

QDBusObjectPath PortalStandIn::Inhibit(const QString&, uint flags, const QVariantMap& options)
{
    const QString reason = options.value(QStringLiteral("reason")).toString();
    // Taken before the path is registered, since the number is needed for the default token. A
    // refusal below therefore has to end it again.
    const uint id = m_record.take(QStringLiteral("Inhibit %1 %2").arg(flags).arg(reason), reason);
    // The portal's form: the caller's unique name without its colon, dots as underscores.
    QString sender = message().service().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString token =
        options.value(QStringLiteral("handle_token"), QStringLiteral("t%1").arg(id)).toString();
    // Caller ":1.42" without a handle_token, as the third inhibitor, gets ".../request/1_42/t3".
    const QString path =
        QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    auto* request = new PortalRequest(m_record, id, bus(), path, this);
    // Fails when the path is occupied, as when a caller repeats a handle_token while its earlier
    // request is still open.
    if (!bus().registerObject(path, request, QDBusConnection::ExportAllSlots)) {
        // The error takes the place of the normal reply, so the empty path returned below is not
        // sent.
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("handle in use: ") + path);
        m_record.end(QStringLiteral("Refused"), id);
        delete request;
        return QDBusObjectPath();
    }
    return QDBusObjectPath(path);
}

SessionManagerStandIn::SessionManagerStandIn(const QString& busAddress)
    : StandInService(busAddress, QStringLiteral("org.gnome.SessionManager"),
                     QStringLiteral("/org/gnome/SessionManager"))
{
}

uint SessionManagerStandIn::Inhibit(const QString& appId, uint, const QString& reason, uint flags)
{
    // The log entry carries flags, application and reason, but held() lists the reason alone.
    return m_record.take(QStringLiteral("Inhibit %1 %2 %3").arg(flags).arg(appId, reason), reason);
}

void SessionManagerStandIn::Uninhibit(uint cookie)
{
    if (!m_record.end(QStringLiteral("Uninhibit"), cookie))
        sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such inhibitor"));
}

#include "sessionstandin.moc"
