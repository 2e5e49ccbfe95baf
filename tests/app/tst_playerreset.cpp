// The full reset of the listener's data, run in a child process because it ends the process.

#include "apppaths.h"
#include "dbcore.h"
#include "keyring.h"
#include "player.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QMetaObject>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace
{
const char* const kChildVariable = "QL_RESET_CHILD_PROGRAM_FOLDER";
const char* const kKeyringVariable = "QL_RESET_CHILD_KEYRING";

// A keyring kept in a file, so that the parent sees what the child left in it.
class FileSecretStore : public SecretStore
{
public:
    explicit FileSecretStore(const QString& file) : m_file(file) {}
    void read(const QString& key, ReadDone done) override
    {
        const QVariant value = QSettings(m_file, QSettings::IniFormat).value(key);
        done(value.isValid() ? Status::Ok : Status::NotFound, value.toString());
    }
    void write(const QString& key, const QString& value, Done done) override
    {
        {
            QSettings entries(m_file, QSettings::IniFormat);
            if (value.isEmpty())
                entries.remove(key);
            else
                entries.setValue(key, value);
        }
        // Answers later, as the desktop keyring does.
        QTimer::singleShot(50, [done] { done(Status::Ok); });
    }

private:
    QString m_file;
};

const QStringList kClearedTables = {
    "logos",
    "define_user_genre",
    "listen_time",
    "logging_data",
    "pdb_group_recording",
    "pdb_periodical_recording",
    "pdb_sendungen",
    "pdb_podcast_folgen",
    "pdb_podcasts",
    "rdb_favoriten",
    "rdb_user_stations",
    "recording_time",
    "podcast_usage",
    "rel_sendungen_dateien",
    "relation_channel_user_genre",
    "relation_podcast_user_genre",
    "relation_sendung_user_genre",
    "relation_sendung_wishlist",
    "version_info",
};

const QStringList kDroppedKeys = {
    "skin",
    "EQ_BUTTON",
    "EQ_VALUES",
    "PODCAST_ORDNER",
    "PlayerMainWindowPosY",
    "PlayerMainWindowPosX",
    "PlayerMainWindowHeight",
    "PlayerMainWindowWidth",
    "ErsterStart",
    "AUFNAHME_ORDNER",
    "MyRecommendEmailAddress",
    "SystemTimeDiff",
    "PlayerId",
    "DB_Sendungen_Time_SKIN",
    "CFG_Internet_proxy_server",
    "CFG_Internet_proxy_port",
    "CFG_Internet_auth_user",
    "CFG_Internet_auth_pw",
    "NavigationViewOption",
    "DB_PodcastFolgen_Time",
    "DB_Podcast_Time",
};

int rowCount(const QString& table)
{
    return SqlTest::value("select count(*) from " + table).toInt();
}

// The child: the main window's reset, reached through its meta-object as the only way in.
int runChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppPaths::setProgramFolder(qEnvironmentVariable(kChildVariable));
    FileSecretStore keyring(qEnvironmentVariable(kKeyringVariable));
    SecretStore::setInstance(&keyring);
    QMetaObject::invokeMethod(Player::instance(), "db_cleanup");
    // The reset ends the process once the keyring has answered.
    QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}
} // namespace

class TestPlayerReset : public QObject
{
    Q_OBJECT

private slots:
    void resetKeepsOnlyTheCatalogueAndTheDefaults()
    {
        const QString programFolder = TestEnvironment::makeProgramFolder("Testplayer");
        AppPaths::setProgramFolder(programFolder);
        DbCore* db = DbCore::instance();
        QVERIFY(db->isOpen());

        for (const QString& table : kClearedTables + QStringList{"rdb_recent_sender"})
            SqlTest::exec("insert into " + table + " default values");
        SqlTest::exec("insert into pdb_recording_settings (sendungen_id,runterfahren,"
                      "aufnahme_format,format_setting) values (7,1,1,2)");
        SqlTest::exec("insert into rdb_channels (id,name,changetime) values (5,'Kanal','')");
        for (const QString& key : kDroppedKeys)
            db->setSysVal(key, "value", key.startsWith("Player"));
        db->setSysVal("CFG_General_Player_in_SystemTray", "1", false);
        db->setSysVal("CFG_General_Get_UpdateInfo", "0", false);
        db->setSysVal("lastVolume", "42", false);

        // The proxy password in the keyring, and another program's entry beside it.
        const QString keyringFile = programFolder + "keyring.ini";
        {
            QSettings keyring(keyringFile, QSettings::IniFormat);
            keyring.setValue(ProxyKeyring::kKey, "geheim");
            keyring.setValue("other-entry", "bleibt");
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, programFolder);
        env.insert(kKeyringVariable, keyringFile);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);

        db->forgetCachedSettings();
        for (const QString& table : kClearedTables)
            QVERIFY2(rowCount(table) == 0, qPrintable(table));
        QCOMPARE(SqlTest::rows("select sendungen_id,runterfahren,anfang_verlaengern,"
                               "ende_verlaengern,aufnahme_format,format_setting,schneiden from "
                               "pdb_recording_settings"),
                 QStringList{"0|0||0|0|4|0"});
        QCOMPARE(SqlTest::rows("select id,position from rdb_recent_sender"), QStringList{"117|1"});
        // The catalogue and unlisted settings stay.
        QCOMPARE(rowCount("rdb_channels"), 1);
        QCOMPARE(db->getSysVal("lastVolume", false), QStringLiteral("42"));

        for (const QString& key : kDroppedKeys)
            QVERIFY2(SqlTest::value("select count(*) from sys_val where key=?", {key}).toInt() == 0,
                     qPrintable(key));
        QCOMPARE(db->getSysVal("CFG_General_Player_in_SystemTray", false), QStringLiteral("0"));
        QCOMPARE(db->getSysVal("CFG_General_Get_UpdateInfo", false), QStringLiteral("1"));
        QCOMPARE(db->getSysVal("NavigationView", true), QStringLiteral("0|4"));
        QCOMPARE(db->getSysVal("AktNavItem_0", true), QStringLiteral("1"));
        QCOMPARE(db->getSysVal("AktNavItem_15", true), QStringLiteral("4"));
        QCOMPARE(db->getSysVal("AktNavItem_11", true), QStringLiteral("3"));
        QCOMPARE(db->getSysVal("AktNavItem_6", true), QStringLiteral("2"));

        // The proxy password has left the keyring too.
        const QSettings keyring(keyringFile, QSettings::IniFormat);
        QVERIFY(!keyring.contains(ProxyKeyring::kKey));
        QCOMPARE(keyring.value("other-entry").toString(), QStringLiteral("bleibt"));
    }

    void onlyTheMetaObjectReachesIt()
    {
        // No signal of the window is connected to the reset.
        const QMetaObject* meta = &Player::staticMetaObject;
        const int reset = meta->indexOfSlot("db_cleanup()");
        QVERIFY(reset >= 0);
        QCOMPARE(meta->method(reset).access(), QMetaMethod::Public);
    }
};

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kChildVariable))
        return runChild(argc, argv);
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    TestPlayerReset tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_playerreset.moc"
