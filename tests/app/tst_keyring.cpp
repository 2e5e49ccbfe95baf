#include "apppaths.h"
#include "dbcore.h"
#include "keyring.h"
#include "proxypassword.h"
#include "secretservicedaemon.h"
#include "secretservicethread.h"
#include "sqltesthelpers.h"
#include "standinkeyring.h"
#include "testenv.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace
{
const QString kLegacyKey = "CFG_Internet_auth_pw";
const QString kSecret = "geh:eim'pw";

bool legacyRowExists()
{
    return SqlTest::value("select count(*) from sys_val where key=?", {kLegacyKey}).toInt() > 0;
}

// A keyring that answers every write the same way: not there, refusing, or not at all.
class ScriptedStore : public SecretStore
{
public:
    enum Answer { Unavailable, Refuse, Silent };
    explicit ScriptedStore(Answer answer) : m_answer(answer) {}

    void read(const QString&, ReadDone done) override
    {
        answer([done](Status status) { done(status, QString()); });
    }
    void write(const QString&, const QString&, Done done) override
    {
        ++writes;
        answer(done);
    }

    int writes = 0;

private:
    void answer(const Done& done)
    {
        if (m_answer == Silent)
            return;
        const Status status = m_answer == Unavailable ? Status::Unavailable : Status::Failed;
        QTimer::singleShot(0, this, [done, status] { done(status); });
    }

    Answer m_answer;
};

bool loadAndWait(ProxyKeyring& keyring)
{
    QSignalSpy ready(&keyring, &ProxyKeyring::ready);
    keyring.load();
    return ready.wait(5000);
}

// Set: the process is a start of the program in this program folder.
const char* const kStartVariable = "QL_KEYRING_START_PROGRAM_FOLDER";
// Set: the start stores this password (empty: none) instead of loading one.
const char* const kPasswordVariable = "QL_KEYRING_START_PASSWORD";
// Set: the program ends after this many milliseconds, whether the keyring answered or not, and
// tells how long its end took.
const char* const kEndVariable = "QL_KEYRING_START_END_AFTER_MS";

// A start of the program as far as the proxy password goes: the event loop of its window thread,
// the desktop keyring, the database. Prints the outcome and ends as the program ends.
int runStart(int argc, char* argv[])
{
    const int endAfter = qEnvironmentVariableIntValue(kEndVariable);
    QElapsedTimer ending;
    {
        QApplication app(argc, argv);
        if (QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib")) {
            std::printf("runs on GLib's event loop\n");
            return 2;
        }
        AppPaths::setProgramFolder(qEnvironmentVariable(kStartVariable));
        ProxyKeyring keyring;
        QObject::connect(&keyring, &ProxyKeyring::ready, &app, [endAfter](bool persistent) {
            std::printf("persistent=%d password=%s\n", int(persistent),
                        qPrintable(ProxyPassword::get()));
            if (endAfter == 0)
                QCoreApplication::quit();
        });
        if (qEnvironmentVariableIsSet(kPasswordVariable))
            keyring.store(qEnvironmentVariable(kPasswordVariable));
        else
            keyring.load();
        if (endAfter > 0) {
            QTimer::singleShot(endAfter, &app, [] { QCoreApplication::quit(); });
        } else {
            QTimer::singleShot(20000, &app, [] {
                std::printf("the keyring did not answer\n");
                QCoreApplication::exit(3);
            });
        }
        const int result = app.exec();
        if (result != 0)
            return result;
        ending.start();
    } // the keyring ends with the application object
    if (endAfter > 0)
        std::printf("ended in %lld ms\n", ending.elapsed());
    return 0;
}

enum class Start { Load, Store };

// Runs a start on the bus: its printed outcome, or how it ended otherwise.
QString start(const QString& bus, Start what = Start::Load, const QString& password = QString(),
              int endAfterMs = 0, const QStringList& desktop = {"XDG_CURRENT_DESKTOP=GNOME"})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kStartVariable, AppPaths::programFolder());
    if (endAfterMs > 0)
        env.insert(kEndVariable, QString::number(endAfterMs));
    if (what == Start::Store)
        env.insert(kPasswordVariable, password);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    // As the program chooses where Qt's GTK theme is missing.
    env.insert("QT_NO_GLIB", "1");
    env.remove("KDE_SESSION_VERSION");
    for (const QString& variable : desktop)
        env.insert(variable.section('=', 0, 0), variable.section('=', 1));
    env.remove("QUILLMERE_KEYRING");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // The event loop runs meanwhile: a keyring of the test's own takes its requests.
    if (!QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 40000))
        return "did not end";
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QString("ended with %1: %2 %3")
            .arg(child.exitCode())
            .arg(output, QString::fromLocal8Bit(child.readAllStandardError()));
    return output;
}

// How the keyring library the program used before kept the proxy password.
const QStringList kLibraryEntry = {"user", ProxyKeyring::kKey, "server", "quillmere",
                                   "type", "plaintext"};
} // namespace

// The proxy password moves from the settings table into the keyring and lives there and in
// memory only; without a keyring it lasts for the run.
class TestKeyring : public QObject
{
    Q_OBJECT

    MemorySecretStore m_store;

private slots:
    void initTestCase()
    {
        // No session bus, so no keyring service, whatever desktop runs the tests.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QFile::encodeName("unix:path=" + TestEnvironment::root() + "/no-session-bus"));
        QVERIFY(DbCore::instance()->isOpen());
    }

    void init()
    {
        SecretStore::setInstance(&m_store);
        m_store.setAvailable(true);
        m_store.write(ProxyKeyring::kKey, QString(), [](SecretStore::Status) {});
        ProxyPassword::set(QString());
        SqlTest::exec("delete from sys_val where key=?", {kLegacyKey});
    }

    void cleanup() { SecretStore::setInstance(nullptr); }

    void oldValueMovesIntoTheKeyring_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("keyring") << true;
        QTest::newRow("no keyring") << false;
    }

    void oldValueMovesIntoTheKeyring()
    {
        QFETCH(bool, keyring);
        m_store.setAvailable(keyring);
        QVERIFY(DbCore::instance()->setSysVal(kLegacyKey, kSecret, true));
        LogCapture log;
        ProxyKeyring proxy;
        QVERIFY(loadAndWait(proxy));
        QCOMPARE(proxy.isPersistent(), keyring);
        QCOMPARE(ProxyPassword::get(), kSecret);
        // It leaves the settings only once the keyring holds it.
        QCOMPARE(legacyRowExists(), !keyring);
        QCOMPARE(DbCore::instance()->getSysVal(kLegacyKey, true), keyring ? QString() : kSecret);
        QCOMPARE(m_store.entries().value(ProxyKeyring::kKey), keyring ? kSecret : QString());
        QVERIFY(!log.contains(kSecret));

        // The next start reads it back from the keyring, or from the settings it stayed in.
        ProxyPassword::set(QString());
        ProxyKeyring next;
        QVERIFY(loadAndWait(next));
        QCOMPARE(ProxyPassword::get(), kSecret);
    }

    // A keyring that refuses the value, or has not answered when the program ends (a locked
    // one waiting for its unlock prompt), leaves the old value where it is; the next start
    // moves it once a keyring takes it.
    void oldValueStaysUntilTheKeyringHasIt_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no keyring") << int(ScriptedStore::Unavailable);
        QTest::newRow("refusing") << int(ScriptedStore::Refuse);
        QTest::newRow("never answering") << int(ScriptedStore::Silent);
    }

    void oldValueStaysUntilTheKeyringHasIt()
    {
        QFETCH(int, answer);
        ScriptedStore store{ScriptedStore::Answer(answer)};
        SecretStore::setInstance(&store);
        QVERIFY(DbCore::instance()->setSysVal(kLegacyKey, kSecret, true));
        LogCapture log;
        {
            ProxyKeyring proxy;
            QSignalSpy ready(&proxy, &ProxyKeyring::ready);
            proxy.load();
            if (answer == ScriptedStore::Silent)
                QTest::qWait(300);
            else
                QVERIFY(ready.wait(5000));
            QCOMPARE(store.writes, 1);
            QCOMPARE(ProxyPassword::get(), kSecret); // serves this run
            QVERIFY(!proxy.isPersistent());
            QVERIFY(legacyRowExists());
        } // the program ends
        QVERIFY(legacyRowExists());
        QCOMPARE(DbCore::instance()->getSysVal(kLegacyKey, true), kSecret);
        QVERIFY(log.contains("old settings value stays"));
        QVERIFY(!log.contains(kSecret));

        // The next start, now with a keyring that stores it.
        ProxyPassword::set(QString());
        SecretStore::setInstance(&m_store);
        ProxyKeyring next;
        QVERIFY(loadAndWait(next));
        QVERIFY(next.isPersistent());
        QCOMPARE(ProxyPassword::get(), kSecret);
        QCOMPARE(m_store.entries().value(ProxyKeyring::kKey), kSecret);
        QVERIFY(!legacyRowExists());
    }

    void newPasswordIsStoredAndCleared()
    {
        ProxyKeyring proxy;
        QSignalSpy ready(&proxy, &ProxyKeyring::ready);
        proxy.store("neu");
        QVERIFY(ready.wait(5000));
        QVERIFY(proxy.isPersistent());
        QCOMPARE(ProxyPassword::get(), QString("neu"));
        QCOMPARE(m_store.entries().value(ProxyKeyring::kKey), QString("neu"));
        QVERIFY(!legacyRowExists());

        proxy.store(QString());
        QVERIFY(ready.wait(5000));
        QVERIFY(!m_store.entries().contains(ProxyKeyring::kKey));
        QCOMPARE(ProxyPassword::get(), QString());

        m_store.setAvailable(false);
        proxy.store("nur heute");
        QVERIFY(ready.wait(5000));
        QVERIFY(!proxy.isPersistent());
        QCOMPARE(ProxyPassword::get(), QString("nur heute"));
    }

    void desktopWithoutKeyringKeepsItForTheRun()
    {
        // The test's environment offers no keyring service.
        KeychainStore store;
        SecretStore::setInstance(&store);
        QVERIFY(DbCore::instance()->setSysVal(kLegacyKey, kSecret, true));
        ProxyKeyring proxy;
        QVERIFY(loadAndWait(proxy));
        QVERIFY(!proxy.isPersistent());
        QCOMPARE(ProxyPassword::get(), kSecret);
        QVERIFY(legacyRowExists());
    }

    void newPasswordReplacesTheOldValue()
    {
        QVERIFY(DbCore::instance()->setSysVal(kLegacyKey, kSecret, true));
        ProxyKeyring proxy;
        QSignalSpy ready(&proxy, &ProxyKeyring::ready);
        proxy.store("neu");
        QVERIFY(ready.wait(5000));
        QVERIFY(!legacyRowExists());
        QCOMPARE(m_store.entries().value(ProxyKeyring::kKey), QString("neu"));
    }

    // The desktop keyring as the program meets it: a real Secret Service on a private bus, each
    // start a process of its own on the event loop the program chooses.
    void passwordLastsInTheDesktopKeyring()
    {
        SecretServiceDaemon keyring(SecretServiceDaemon::Unlocked);
        QVERIFY2(keyring.start(), qPrintable(keyring.errorString()));
        const QString bus = keyring.busAddress();
        // What the keyring library stored is read.
        QVERIFY(keyring.store("quillmere", "alt",
                              QStringList{"xdg:schema", "org.qt.keychain"} + kLibraryEntry));
        QCOMPARE(start(bus), QString("persistent=1 password=alt"));

        QCOMPARE(start(bus, Start::Store, kSecret), "persistent=1 password=" + kSecret);
        QCOMPARE(start(bus), "persistent=1 password=" + kSecret);
        // Under the library's attributes: it would read it too.
        QCOMPARE(keyring.lookup(kLibraryEntry), kSecret);

        QCOMPARE(start(bus, Start::Store, QString()), QString("persistent=1 password="));
        QCOMPARE(start(bus), QString("persistent=1 password="));
        QCOMPARE(keyring.lookup(kLibraryEntry), QString());
    }

    // The old settings value moves at the first start where the keyring takes it; a keyring that
    // refuses it (locked, nothing to unlock it with) leaves it where it is.
    void oldValueMovesIntoTheDesktopKeyring_data()
    {
        QTest::addColumn<bool>("unlocked");
        QTest::newRow("unlocked keyring") << true;
        QTest::newRow("locked keyring") << false;
    }

    void oldValueMovesIntoTheDesktopKeyring()
    {
        QFETCH(bool, unlocked);
        SecretServiceDaemon keyring(unlocked ? SecretServiceDaemon::Unlocked
                                             : SecretServiceDaemon::Locked);
        QVERIFY2(keyring.start(), qPrintable(keyring.errorString()));
        const QString bus = keyring.busAddress();
        QVERIFY(DbCore::instance()->setSysVal(kLegacyKey, kSecret, true));
        const QString outcome = QString("persistent=%1 password=").arg(int(unlocked)) + kSecret;

        QCOMPARE(start(bus), outcome);
        QCOMPARE(legacyRowExists(), !unlocked);
        QCOMPARE(keyring.lookup(kLibraryEntry), unlocked ? kSecret : QString());
        // The next start finds it in the keyring, or tries again from the settings.
        QCOMPARE(start(bus), outcome);
        QCOMPARE(legacyRowExists(), !unlocked);
    }

    // A keyring that takes the request and never answers holds neither the window's thread nor
    // the program's end.
    void silentKeyringHoldsNothing()
    {
        PrivateBus bus;
        QVERIFY2(bus.start(), qPrintable(bus.errorString()));
        StandInKeyring keyring(bus.address(), StandInKeyring::Silent);
        QVERIFY(keyring.isServing());
        const QString output = start(bus.address(), Start::Load, QString(), 500);
        QVERIFY2(keyring.requests() > 0, qPrintable(output));
        const QRegularExpressionMatch ended =
            QRegularExpression("^ended in (\\d+) ms$").match(output);
        QVERIFY2(ended.hasMatch(), qPrintable(output));
        QVERIFY2(ended.captured(1).toInt() < SecretServiceThread::kEndWaitMs, qPrintable(output));
    }

    // KWallet stays the keyring where the keyring library kept to it: a KDE desktop of Plasma 5
    // or older whose wallet runs (the stand-in serves both).
    void keyringOfTheDesktopIsAsked_data()
    {
        QTest::addColumn<QStringList>("desktop");
        QTest::addColumn<QString>("asked");
        const QString secretService = "org.freedesktop.Secret.Service";
        QTest::newRow("GNOME") << QStringList{"XDG_CURRENT_DESKTOP=GNOME"} << secretService;
        QTest::newRow("Plasma 5") << QStringList{"XDG_CURRENT_DESKTOP=KDE", "KDE_SESSION_VERSION=5"}
                                  << "org.kde.KWallet";
        QTest::newRow("Plasma 6") << QStringList{"XDG_CURRENT_DESKTOP=KDE", "KDE_SESSION_VERSION=6"}
                                  << secretService;
    }

    void keyringOfTheDesktopIsAsked()
    {
        QFETCH(QStringList, desktop);
        QFETCH(QString, asked);
        PrivateBus bus;
        QVERIFY2(bus.start(), qPrintable(bus.errorString()));
        StandInKeyring keyring(bus.address(), StandInKeyring::Refusing);
        QVERIFY(keyring.isServing());
        const QString output = start(bus.address(), Start::Load, QString(), 1500, desktop);
        const QStringList interfaces = keyring.interfaces();
        for (const char* keyringInterface : {"org.freedesktop.Secret.Service", "org.kde.KWallet"})
            QVERIFY2(interfaces.contains(keyringInterface) == (asked == keyringInterface),
                     qPrintable(interfaces.join(' ')));
        QVERIFY2(output.contains("ended in"), qPrintable(output));
    }
};

QL_TEST_MAIN_WITH_CHILD(QCoreApplication, TestKeyring, kStartVariable, runStart)
#include "tst_keyring.moc"
