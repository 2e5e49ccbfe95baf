#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

// Opens a D-Bus connection without making its caller wait. libdbus authenticates and registers
// with the bus daemon without a time limit, and Qt's bus manager makes one connection at a
// time: a daemon that is stopped, or a socket that accepts and never speaks, would hold the
// thread that asks and every connection asked after it. So a thread of its own first checks,
// within kAnswerMs, that the daemon answers at all, and only then lets Qt connect. The result
// arrives in opened() on the owner's thread; a bus that does not answer stays unconnected, with
// the reason in errorString().
class BusOpener : public QObject
{
    Q_OBJECT

public:
    static constexpr int kAnswerMs = 5000;

    // The standard bus of the type, or with an address a private connection of that name.
    BusOpener(QDBusConnection::BusType type, const QString& address, const QString& name,
              QObject* parent = nullptr);
    // A private connection that stands is closed; one still being made is closed by its thread.
    ~BusOpener() override;

    // opened() has come.
    bool isDone() const { return m_done; }
    // The connection once opened() has come (check isConnected()); unconnected before.
    QDBusConnection connection() const { return m_connection; }
    // Why the connection does not stand.
    QString errorString() const { return m_error; }

    // Whether the daemon at the address answers within the time (a unix socket's
    // authentication greeting); true where the address cannot be checked this way.
    static bool answers(const QString& address, int timeoutMs, QString* error);

Q_SIGNALS:
    void opened();

private:
    struct Shared;
    void deliver(const QDBusConnection& connection, const QString& error);

    QString m_name;
    std::shared_ptr<Shared> m_shared;
    QDBusConnection m_connection;
    QString m_error;
    bool m_done = false;
};
