/*
 * Claims several keyring names on one bus connection and sends every call to a single handler.
 * handleMessage() counts the call, notes its interface and then refuses it or leaves it
 * unanswered, according to the Manner chosen at construction. The counter is atomic and the list
 * is locked, so both can be read from another thread. Check isServing() before relying on the
 * counts.
 */
#pragma once

#include <QAtomicInt>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

// A desktop keyring on a private bus: it holds the names of the Secret Service and of KWallet,
// counts what it was sent, and either never answers or refuses every request.
class StandInKeyring : public QDBusVirtualObject
{
public:
    enum Manner { Silent, Refusing };

    StandInKeyring(const QString& address, Manner manner)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("stand-in-keyring"))),
          m_manner(manner)
    {
        // SubPath makes this object receive calls for every path below the root, so no keyring
        // object needs registering by itself.
        m_serving = m_bus.isConnected() && m_bus.registerVirtualObject(QStringLiteral("/"), this,
                                                                       QDBusConnection::SubPath);
        // One failure leaves m_serving false and skips the remaining names, so true means that all
        // four are held.
        for (const char* name : {"org.freedesktop.secrets", "org.kde.kwalletd5",
                                 "org.kde.kwalletd6", "org.kde.kwalletd"})
            m_serving = m_serving && m_bus.registerService(QString::fromLatin1(name));
    }
    ~StandInKeyring() override
    {
        m_bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-in-keyring"));
    }

    bool isServing() const { return m_serving; }
    int requests() const { return m_requests.loadRelaxed(); }
    // The interfaces the requests were addressed to.
    QStringList interfaces() const
    {
        QMutexLocker locker(&m_lock);
        return m_interfaces;
    }

    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& bus) override
    {
        m_requests.fetchAndAddRelaxed(1);
        {
            QMutexLocker locker(&m_lock);
            // Each interface is listed once, in order of first use, however many requests it gets.
            if (!m_interfaces.contains(message.interface()))
                m_interfaces.append(message.interface());
        }
        if (m_manner == Refusing)
            bus.send(message.createErrorReply(QDBusError::AccessDenied, "refused"));
        // True even when silent: false would make Qt send an error reply itself, and the caller
        // would no longer be left waiting.
        return true;
    }

private:
    QDBusConnection m_bus;
    Manner m_manner;
    bool m_serving = false;
    QAtomicInt m_requests;
    mutable QMutex m_lock;
    QStringList m_interfaces;
};
