#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

// A private message bus of the test's own: a dbus-daemon started for the test and stopped with
// the object. It starts no service of the machine: only the test's own stand-ins answer.
class PrivateBus
{
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // False when the daemon could not start (see errorString).
    bool start();
    QString address() const { return m_address; }
    QString errorString() const { return m_error; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};

// A stand-in for systemd-logind's manager object on a private bus, served on a thread of its
// own so that callers on the test's thread may wait for its answers. It records every call
// ("Inhibit <what> <mode> <why>", "Suspend", "PowerOff"), hands out inhibitor descriptors and
// tells which of them the caller still holds, and can announce sleep and wake.
class LogindStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit LogindStandIn(const QString& busAddress);
    ~LogindStandIn() override;

    // True once the service name is registered on the bus.
    bool isServing() const { return m_serving; }
    QStringList calls() const;
    int count(const QString& prefix) const;
    void clearCalls();
    // Inhibitor locks of that kind ("idle", "block") whose descriptor the caller still holds.
    int heldLocks(const QString& what, const QString& mode) const;
    // Suspend and PowerOff answer with an access error from now on.
    void setRefusing(bool refusing);
    // Emits PrepareForSleep(start).
    void prepareForSleep(bool start);

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why,
                                    const QString& mode);
    void Suspend(bool interactive);
    void PowerOff(bool interactive);

private:
    struct Held {
        QString what;
        QString mode;
        int readEnd;
    };
    void record(const QString& call);
    void refuseIfAsked(const QString& method);

    QThread m_thread;
    QString m_name;
    QDBusConnection m_bus;
    bool m_serving = false;
    mutable QMutex m_lock;
    QStringList m_calls;
    std::vector<Held> m_held;
    bool m_refusing = false;
};
