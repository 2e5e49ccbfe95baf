// The full reset of the listener's data, run in a child process because it ends the process.

#include "apppaths.h"
#include "dbcore.h"
#include "player.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QMetaObject>
#include <QProcess>
#include <QtTest>

namespace
{
const char* const kChildVariable = "QL_RESET_CHILD_PROGRAM_FOLDER";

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
    QMetaObject::invokeMethod(Player::instance(), "db_cleanup");
    return 3; // the reset ends the process before this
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

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, programFolder);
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
