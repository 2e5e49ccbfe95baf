#include "dbcore.h"
#include "keyring.h"
#include "proxypassword.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

namespace
{
const QString kLegacyKey = "CFG_Internet_auth_pw";
const QString kSecret = "geh:eim'pw";

bool legacyRowExists()
{
    return SqlTest::value("select count(*) from sys_val where key=?", {kLegacyKey}).toInt() > 0;
}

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
        QVERIFY(!legacyRowExists());
        QCOMPARE(DbCore::instance()->getSysVal(kLegacyKey, true), QString());
        QCOMPARE(m_store.entries().value(ProxyKeyring::kKey), keyring ? kSecret : QString());
        QVERIFY(!log.contains(kSecret));

        // The next start reads it back from the keyring alone.
        ProxyPassword::set(QString());
        ProxyKeyring next;
        QVERIFY(loadAndWait(next));
        QCOMPARE(ProxyPassword::get(), keyring ? kSecret : QString());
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
        QVERIFY(!legacyRowExists());
    }
};

QL_TEST_MAIN(TestKeyring)
#include "tst_keyring.moc"
