// The full reset of the listener's data, run in a child process because it ends the process.

#include "apppaths.h"
#include "datareset.h"
#include "dbcore.h"
#include "keyring.h"
#include "logindstandin.h"
#include "noticehost.h"
#include "player.h"
#include "playerprogram.h"
#include "secretservicedaemon.h"
#include "sqltesthelpers.h"
#include "standinkeyring.h"
#include "testenv.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace
{
const char* const kChildVariable = "QL_RESET_CHILD_PROGRAM_FOLDER";
const char* const kKeyringVariable = "QL_RESET_CHILD_KEYRING";
// Set: the child uses the desktop keyring and waits this long for its answer.
const char* const kWaitVariable = "QL_RESET_CHILD_WAIT_MS";

// The child's listener: each message is printed for the parent and closed with its first answer.
class PrintingNotices : public NoticeHost
{
public:
    void showNotice(QObject*, Place, const QString& title, const QString&, int) override
    {
        print(title);
    }
    void showMessage(const QString& title, const QString&) override { print(title); }
    void ask(Place, const QString& title, const QString&, const QList<Answer>& answers,
             const std::function<void(int)>& done) override
    {
        print(title);
        QTimer::singleShot(0,
                           [done, id = answers.isEmpty() ? 0 : answers.first().id] { done(id); });
    }
    void repaintList() override {}

private:
    static void print(const QString& title)
    {
        std::printf("told: %s\n", qPrintable(title));
        std::fflush(stdout);
    }
};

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

// Whether the bus at address knows how to start a keyring service (one installed on the machine).
bool busCanStartAKeyring(const QString& address)
{
    bool can = false;
    {
        QDBusConnection bus =
            QDBusConnection::connectToBus(address, QStringLiteral("keyring-probe"));
        const QStringList startable =
            bus.isConnected() ? bus.interface()->activatableServiceNames().value() : QStringList();
        for (const char* name : {"org.freedesktop.secrets", "org.kde.kwalletd5",
                                 "org.kde.kwalletd6", "org.kde.kwalletd", "org.gnome.keyring"})
            can = can || startable.contains(QString::fromLatin1(name));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("keyring-probe"));
    return can;
}

int rowCount(const QString& table)
{
    return SqlTest::value("select count(*) from " + table).toInt();
}

// The child: the main window's reset, reached through its meta-object as the only way in.
int runChild(int argc, char* argv[])
{
    QApplication app(argc, argv);
    AppPaths::setProgramFolder(qEnvironmentVariable(kChildVariable));
    PrintingNotices notices;
    NoticeHost::setInstance(&notices);
    if (qEnvironmentVariableIsSet(kWaitVariable)) {
        resetListenerData(qEnvironmentVariableIntValue(kWaitVariable));
        QTimer::singleShot(30000, &app, [] { QCoreApplication::exit(3); });
        return app.exec();
    }
    FileSecretStore keyring(qEnvironmentVariable(kKeyringVariable));
    SecretStore::setInstance(&keyring);
    PlayerProgram program;
    QMetaObject::invokeMethod(program.window(), "db_cleanup");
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
        // A confirmed removal ends without a word.
        QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()), QString());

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

    // The reset with the desktop keyring as the program uses it, on the desktop a row describes:
    // a keyring that removes the password ends it without a word; one that is there and refuses,
    // or does not answer, is told (after the wait, when it does not answer); where there is no
    // keyring nothing holds the password and the reset ends without a word.
    void keyringOfTheDesktop_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("told");
        QTest::newRow("gnome-keyring") << "gnome-keyring-daemon" << false;
        QTest::newRow("keyring that does not answer") << "silent keyring" << true;
        QTest::newRow("keyring that refuses") << "refusing keyring" << true;
        QTest::newRow("no session bus") << "no bus" << false;
        QTest::newRow("a dead bus") << "dead bus" << false;
        QTest::newRow("a bus without a keyring") << "bus" << false;
    }

    void keyringOfTheDesktop()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, told);
        const bool silent = desktop == "silent keyring";
        const QString programFolder = TestEnvironment::makeProgramFolder("Testplayer");
        PrivateBus bus;
        std::unique_ptr<StandInKeyring> keyring;
        SecretServiceDaemon gnomeKeyring(SecretServiceDaemon::Unlocked);
        // The proxy password as the program keeps it, and another program's entry beside it.
        const QStringList password = {"user", ProxyKeyring::kKey, "server", "quillmere"};
        const QStringList otherEntry = {"user", ProxyKeyring::kKey, "server", "other"};
        QString address = "disabled:"; // as the program sets it where there is no bus
        if (desktop == "gnome-keyring-daemon") {
            QVERIFY2(gnomeKeyring.start(), qPrintable(gnomeKeyring.errorString()));
            address = gnomeKeyring.busAddress();
            QVERIFY(gnomeKeyring.store("quillmere", "geheim", password));
            QVERIFY(gnomeKeyring.store("other", "bleibt", otherEntry));
        } else if (desktop == "dead bus") {
            address = "unix:path=" + TestEnvironment::root() + "/no-bus-listens-here";
        } else if (desktop != "no bus") {
            QVERIFY2(bus.start(), qPrintable(bus.errorString()));
            address = bus.address();
            if (desktop == "bus" && busCanStartAKeyring(address))
                QSKIP("this machine's session bus can start a keyring of its own");
        }
        if (desktop.endsWith("keyring")) {
            keyring = std::make_unique<StandInKeyring>(address, silent ? StandInKeyring::Silent
                                                                       : StandInKeyring::Refusing);
            QVERIFY(keyring->isServing());
        }

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildVariable, programFolder);
        // Long enough that only the keyring's answer decides, except where it never comes.
        env.insert(kWaitVariable, silent ? "1000" : "20000");
        env.insert("DBUS_SESSION_BUS_ADDRESS", address);
        env.insert("XDG_CURRENT_DESKTOP", "GNOME");
        env.remove("QUILLMERE_KEYRING"); // the desktop keyring, as the program uses it
        // The event loop the program chooses where Qt's GTK theme is missing.
        env.insert("QT_NO_GLIB", "1");
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath(), {});
        // The event loop runs meanwhile: the keyring takes its requests.
        QVERIFY(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        if (keyring)
            QVERIFY2(keyring->requests() > 0, qPrintable(output));
        if (desktop == "gnome-keyring-daemon") {
            QCOMPARE(gnomeKeyring.lookup(password), QString());
            QCOMPARE(gnomeKeyring.lookup(otherEntry), QStringLiteral("bleibt"));
        }
        QCOMPARE(output.count("told: "), told ? 1 : 0);
        if (told)
            QVERIFY2(output.contains("told: TEXT_POPUP_KEYRING_KEPT_TITEL"), qPrintable(output));
        else
            QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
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

QL_TEST_MAIN_WITH_CHILD(QApplication, TestPlayerReset, kChildVariable, runChild)

#include "tst_playerreset.moc"
