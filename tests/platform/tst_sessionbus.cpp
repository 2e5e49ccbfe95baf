#include "logindstandin.h"
#include "sessionbus.h"
#include "silentbus.h"
#include "testenv.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

// Without a session bus address the program must not let a D-Bus library start a daemon of
// its own.
class TestSessionBus : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        m_runtime = qgetenv("XDG_RUNTIME_DIR");
    }

    void cleanup()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address);
        qputenv("XDG_RUNTIME_DIR", m_runtime);
    }

    void aSetAddressIsKept()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1/bus");
        SessionBus::avoidAutolaunch();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("unix:path=/run/user/1/bus"));
    }

    void theUsersBusSocketIsTaken()
    {
        QTemporaryDir runtime;
        QLocalServer bus;
        QVERIFY(bus.listen(runtime.path() + "/bus"));
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        SessionBus::avoidAutolaunch();
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                 "unix:path=" + QFile::encodeName(runtime.path()) + "/bus");
    }

    void withoutABusNothingIsStarted()
    {
        QTemporaryDir runtime;
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        SessionBus::avoidAutolaunch();
        QVERIFY(!qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty());
        // Asking for the session bus fails at once instead of launching a daemon.
        QElapsedTimer clock;
        clock.start();
        const QDBusConnection bus =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, "quillmere-session-probe");
        QVERIFY(!bus.isConnected());
        QVERIFY(clock.elapsed() < 5000);
        QDBusConnection::disconnectFromBus("quillmere-session-probe");
    }

    // A daemon that answers keeps its address; a socket that accepts and never speaks (a stopped
    // daemon), or one nobody listens on, gives way to an address that cannot connect, within
    // the time the daemon is given.
    void aSilentBusIsReplaced()
    {
        PrivateBus answering;
        QVERIFY2(answering.start(), qPrintable(answering.errorString()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", answering.address().toLatin1());
        QCOMPARE(SessionBus::avoidSilentBus(), QString());
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), answering.address().toLatin1());

        SilentBus silent;
        QVERIFY(silent.isListening());
        qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address());
        QElapsedTimer clock;
        clock.start();
        const QString reason = SessionBus::avoidSilentBus();
        QVERIFY2(reason.contains("did not answer"), qPrintable(reason));
        QVERIFY(clock.elapsed() < SessionBus::kAnswerMs + 5000);
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));

        qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address() + "-missing");
        QVERIFY(!SessionBus::avoidSilentBus().isEmpty());
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
    }

private:
    QByteArray m_address;
    QByteArray m_runtime;
};

QL_TEST_MAIN(TestSessionBus)
#include "tst_sessionbus.moc"
