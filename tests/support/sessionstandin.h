#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

// What a stand-in for the desktop's session inhibitors records, shared by its thread and the
// test's: every call ("Inhibit <flags> <reason>", "Close <reason>", "Uninhibit <reason>") and the
// reasons held now, oldest first.
class InhibitorRecord
{
public:
    QStringList calls() const;
    QStringList held() const;
    int count(const QString& prefix) const;
    void clearCalls();

    // Returns the number of the new inhibitor.
    uint take(const QString& call, const QString& reason);
    // False when the inhibitor is not held.
    bool end(const QString& call, uint id);

private:
    mutable QMutex m_lock;
    QStringList m_calls;
    QList<QPair<uint, QString>> m_held;
    uint m_next = 0;
};

// A stand-in service on a private bus, served on a thread of its own so that the test's thread
// may wait for its answers; stops serving with the object.
class StandInService : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    ~StandInService() override;
    // True once the service name is registered on the bus.
    bool isServing() const { return m_serving; }
    InhibitorRecord& record() { return m_record; }

protected:
    StandInService(const QString& busAddress, const QString& service, const QString& path);
    QDBusConnection& bus() { return m_bus; }

    InhibitorRecord m_record;

private:
    QThread m_thread;
    QString m_name;
    QString m_service;
    QString m_path;
    QDBusConnection m_bus;
    bool m_serving = false;
};

// The desktop portal's inhibitor: each granted inhibitor is a request object ended by its
// Close().
class PortalStandIn : public StandInService
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

public:
    explicit PortalStandIn(const QString& busAddress);

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options);
};

// The session manager's own inhibitor (org.gnome.SessionManager).
class SessionManagerStandIn : public StandInService
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.SessionManager")

public:
    explicit SessionManagerStandIn(const QString& busAddress);

public Q_SLOTS:
    uint Inhibit(const QString& appId, uint toplevelXid, const QString& reason, uint flags);
    void Uninhibit(uint cookie);
};
