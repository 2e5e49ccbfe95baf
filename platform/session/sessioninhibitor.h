#pragma once

#include "busopener.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

class QDBusMessage;

// Holds the end of the desktop session (log-off, and the shutdown or restart asked from the
// session) with the desktop's session manager, which then asks the listener and shows the
// reason. The desktop portal's inhibitor (org.freedesktop.portal.Inhibit) is asked first; where
// there is none, the session manager's own (org.gnome.SessionManager). Where neither answers,
// one line is logged and the session ends without asking. Every call is asynchronous: nothing
// here waits for the bus, not even for the connection, which is made on a thread of its own; a
// hold asked before it stands is taken once it does.
//
// The bus is the session bus, or the one whose address QUILLMERE_SESSION_BUS names.
// Used on the thread of the application object.
class SessionInhibitor : public QObject
{
    Q_OBJECT

public:
    enum class Route { Unknown, Portal, SessionManager, None };

    // appId names the program to the session manager.
    explicit SessionInhibitor(const QString& appId, QObject* parent = nullptr);
    // Releases what is held.
    ~SessionInhibitor() override;

    // The end of the session waits for the listener, who is shown the reason; a new reason
    // replaces the one held.
    void hold(const QString& reason);
    // The session may end without asking.
    void release();

    bool isWanted() const { return m_wanted; }
    QString reason() const { return m_reason; }
    // Whether the desktop holds the end of the session for us now.
    bool isHeld() const { return m_held.route != Route::Unknown; }
    // Where the inhibitor goes; Unknown until the first hold found out.
    Route route() const { return m_route; }

private:
    // One inhibitor the desktop granted: the portal's request handle or the session manager's
    // cookie.
    struct Grant {
        Route route = Route::Unknown;
        QDBusObjectPath handle;
        uint cookie = 0;
        QString reason;
    };

    void sync();
    void request();
    void ask(const QDBusMessage& message, Route route);
    void granted(const Grant& grant);
    void refused(Route route, const QString& errorName, const QString& message);
    void drop(const Grant& grant);

    QString m_appId;
    BusOpener m_opener;
    QDBusConnection m_bus{QString()};
    bool m_wanted = false;
    QString m_reason;
    bool m_pending = false;
    Grant m_held;
    Route m_route = Route::Unknown;
    bool m_failed = false; // refused for the reason wanted now
    uint m_requests = 0;
};
