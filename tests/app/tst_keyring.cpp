#include "dbcore.h"
#include "keyring.h"
#include "proxypassword.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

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
};

QL_TEST_MAIN(TestKeyring)
#include "tst_keyring.moc"
