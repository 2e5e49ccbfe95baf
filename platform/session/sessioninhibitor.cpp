/*
 * Keeps a desktop session from ending unasked by holding one D-Bus inhibitor that matches the
 * reason last asked for. Callers change only the wanted state; sync() compares it with the grant
 * held and either asks for a new inhibitor or drops the old one. At most one request is in flight,
 * and its answer runs through granted() or refused() back into sync(), so changes made meanwhile
 * are caught up then. The route starts unknown, tries the portal, falls back to the session
 * manager and ends at none when nothing answers.
 */
#include "sessioninhibitor.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

namespace
{
// The QtInfoMsg threshold hides the debug lines by default, while the info line about a missing
// service and the warning about a refusal still appear.
Q_LOGGING_CATEGORY(lcSession, "quillmere.session", QtInfoMsg)

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString kPortalRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kManagerService = QStringLiteral("org.gnome.SessionManager");
const QString kManagerPath = QStringLiteral("/org/gnome/SessionManager");
const QString kManager = QStringLiteral("org.gnome.SessionManager");
// Both interfaces name the log-off with this flag.
constexpr uint kLogoutFlag = 1;

// The private connection's name, or empty for the shared session bus.
QString connectionName(const void* owner)
{
    // Qt keeps connections by name for the whole process, so the owner's address in hexadecimal
    // keeps two living objects from sharing one private connection.
    if (qEnvironmentVariableIsEmpty("QUILLMERE_SESSION_BUS"))
        return QString();
    return QStringLiteral("quillmere-session-%1").arg(quintptr(owner), 0, 16);
}

// The service, its object or its interface is not there (as opposed to a refusal).
bool isMissing(const QString& errorName)
{
    static const QStringList missing = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
        QStringLiteral("org.freedesktop.DBus.Error.NoServer")};
    // The Spawn errors are a family, matched by prefix: the bus reports them when it knows a
    // service but could not start it.
    return missing.contains(errorName) ||
           errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}
} // namespace

SessionInhibitor::SessionInhibitor(const QString& appId, QObject* parent)
    : QObject(parent), m_appId(appId),
      m_opener(QDBusConnection::SessionBus, qEnvironmentVariable("QUILLMERE_SESSION_BUS"),
               connectionName(this))
{
    // Until this runs m_bus is an unconnected placeholder, so it must be set before sync() can
    // send anything.
    connect(&m_opener, &BusOpener::opened, this, [this] {
        m_bus = m_opener.connection();
        sync(); // a hold asked before
    });
}

SessionInhibitor::~SessionInhibitor()
{
    // A request still on its way is let go with the connection (the services drop what a
    // vanished caller held) or at the latest when the program ends.
    if (isHeld())
        drop(m_held);
}

void SessionInhibitor::hold(const QString& reason)
{
    // Repeating the same reason does nothing, even after a refusal; a new reason, or release() and
    // then hold(), clears m_failed and so allows another attempt.
    if (m_wanted && reason == m_reason)
        return;
    m_wanted = true;
    m_reason = reason;
    m_failed = false;
    sync();
}

void SessionInhibitor::release()
{
    if (!m_wanted)
        return;
    m_wanted = false;
    m_reason.clear();
    m_failed = false;
    sync();
}

void SessionInhibitor::sync()
{
    if (m_pending)
        return; // the answer calls again
    // With "A" held and "B" wanted, this asks for "B" and leaves "A" in place; granted() then
    // drops "A". If "B" is refused, "A" stays held.
    if (m_wanted && (!isHeld() || m_held.reason != m_reason)) {
        // The one held goes once its successor is granted: the end never passes unasked between.
        if (!m_failed)
            request();
        return;
    }
    if (!m_wanted && isHeld()) {
        drop(m_held);
        m_held = Grant();
    }
}

void SessionInhibitor::request()
{
    if (!m_opener.isDone())
        return; // asked once the connection stands
    // Without a bus this feeds a made-up NoServer error to refused(), which sets the route to
    // None, so the switch below sends nothing.
    if (m_route == Route::Unknown && !m_bus.isConnected())
        refused(Route::SessionManager, QStringLiteral("org.freedesktop.DBus.Error.NoServer"),
                m_opener.errorString());
    switch (m_route) {
    case Route::Unknown:
    case Route::Portal: {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kPortalService, kPortalPath, kPortalInhibit, QStringLiteral("Inhibit"));
        // The counter gives each request of this object its own token: "quillmere1", then
        // "quillmere2".
        const QVariantMap options{
            {QStringLiteral("reason"), m_reason},
            {QStringLiteral("handle_token"), QStringLiteral("quillmere%1").arg(++m_requests)}};
        // D-Bus matches arguments by type: the flag must go out as an unsigned integer. The empty
        // string stands for no parent window.
        message << QString() << kLogoutFlag << options;
        ask(message, Route::Portal);
        break;
    }
    case Route::SessionManager: {
        QDBusMessage message = QDBusMessage::createMethodCall(kManagerService, kManagerPath,
                                                              kManager, QStringLiteral("Inhibit"));
        // The zero says that no window belongs to the request; it is cast because the method takes
        // an unsigned integer there.
        message << m_appId << uint(0) << m_reason << kLogoutFlag;
        ask(message, Route::SessionManager);
        break;
    }
    case Route::None:
        break;
    }
}

void SessionInhibitor::ask(const QDBusMessage& message, Route route)
{
    m_pending = true;
    // Copied now because hold() may change m_reason before the answer comes. The grant must carry
    // the reason actually sent, or sync() could not tell that it is outdated.
    const QString reason = m_reason;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, route, reason](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                // Cleared before the sync() below, which would otherwise return at once and leave
                // a fallback or a changed reason unasked.
                m_pending = false;
                const QDBusMessage reply = call->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    refused(route, reply.errorName(), reply.errorMessage());
                } else {
                    Grant grant;
                    grant.route = route;
                    grant.reason = reason;
                    const QVariant value = reply.arguments().value(0);
                    if (route == Route::Portal)
                        grant.handle = value.value<QDBusObjectPath>();
                    else
                        grant.cookie = value.toUInt();
                    granted(grant);
                }
                // Settles what the answer left open: after a portal refusal it asks the session
                // manager, and after a release() made meanwhile it drops the fresh grant.
                sync();
            });
}

void SessionInhibitor::granted(const Grant& grant)
{
    m_route = grant.route;
    const Grant previous = m_held;
    m_held = grant;
    // Only a replaced grant is dropped; on the first one the previous route is still Unknown.
    if (previous.route != Route::Unknown)
        drop(previous);
    qCDebug(lcSession).noquote() << "session: the end of the session waits for the listener:"
                                 << grant.reason;
}

void SessionInhibitor::refused(Route route, const QString& errorName, const QString& message)
{
    if (route == Route::Portal) {
        // No portal, or one without the inhibitor: the session manager's own is asked next.
        qCDebug(lcSession).noquote()
            << "session: the desktop portal takes no inhibitor:" << message;
        // Any portal error leads here, whatever its name. m_failed stays untouched, so the sync()
        // after the answer asks again by the new route.
        m_route = Route::SessionManager;
        return;
    }
    if (isMissing(errorName)) {
        // Nothing sets the route back to Unknown, so later holds send no request for the life of
        // this object.
        m_route = Route::None;
        qCInfo(lcSession).noquote()
            << "session: neither a desktop portal nor a session manager takes an inhibitor (" +
                   message + "); the session ends without asking the listener";
        return;
    }
    m_failed = true;
    qCWarning(lcSession).noquote()
        << "session: the session manager refused the inhibitor:" << message;
}

void SessionInhibitor::drop(const Grant& grant)
{
    QDBusMessage message;
    if (grant.route == Route::Portal)
        message = QDBusMessage::createMethodCall(kPortalService, grant.handle.path(),
                                                 kPortalRequest, QStringLiteral("Close"));
    else if (grant.route == Route::SessionManager)
        message = QDBusMessage::createMethodCall(kManagerService, kManagerPath, kManager,
                                                 QStringLiteral("Uninhibit"))
                  << grant.cookie;
    else
        return;
    // Sent without awaiting a reply, so the destructor can use it too; a failure to release goes
    // unnoticed here.
    m_bus.send(message);
}
