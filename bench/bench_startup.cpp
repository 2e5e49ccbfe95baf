// Cold start of the player to its shown main window (offscreen, the fake web service answering
// at once, the splash and the fixed stage timers left out), once on an empty home and once on a
// home whose database holds a large catalogue (10,000 stations, 15,000 channels, 40,000 streams,
// 20,000 broadcasts). Every start runs in a fresh process; the figures are the time to the open
// database (the storage-only start), the time to the shown window and the peak resident size
// after the start.
#include "apppaths.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "player.h"
#include "startfixture.h"
#include "startupfirstrun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace
{
long peakRssKib()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

bool run(QSqlQuery& query, const QString& sql)
{
    if (query.exec(sql))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(sql));
    return false;
}

// Fills the user database with the large catalogue.
int fill()
{
    copyFirstRunFiles();
    DbCore* db = DbCore::instance();
    if (!db->isOpen())
        return 1;
    QSqlQuery query(db->connection());
    run(query, "BEGIN IMMEDIATE");
    query.prepare("insert into rdb_stations (id,name,typ_id,land_id) values (?,?,?,?)");
    for (int i = 1; i <= 10000; ++i) {
        query.addBindValue(i);
        query.addBindValue(QString("Station %1").arg(i));
        query.addBindValue(i % 7);
        query.addBindValue(i % 60);
        query.exec();
    }
    query.prepare("insert into rdb_channels (id,station_id,name,changetime) values (?,?,?,?)");
    for (int i = 1; i <= 15000; ++i) {
        query.addBindValue(i);
        query.addBindValue(1 + i % 10000);
        query.addBindValue(QString("Channel %1").arg(i));
        query.addBindValue("2024-01-01 00:00:00");
        query.exec();
    }
    query.prepare("insert into rdb_streams (id,channel_id,url,format_id,quality) values "
                  "(?,?,?,?,?)");
    for (int i = 1; i <= 40000; ++i) {
        query.addBindValue(i);
        query.addBindValue(1 + i % 15000);
        query.addBindValue(QString("http://stream%1.example:8000/live").arg(i));
        query.addBindValue(1 + i % 4);
        query.addBindValue(128);
        query.exec();
    }
    query.prepare("insert into pdb_sendungen (channel_id,sendung_name,datum,dauer,status) values "
                  "(?,?,?,?,?)");
    for (int i = 1; i <= 20000; ++i) {
        query.addBindValue(1 + i % 15000);
        query.addBindValue(QString("Broadcast %1").arg(i));
        query.addBindValue("2030-01-01 00:00:00");
        query.addBindValue(3600);
        query.addBindValue(i % 50 == 0 ? 1 : 0);
        query.exec();
    }
    run(query, "COMMIT");
    // Not the first start: no wizard.
    db->setSysVal("ErsterStart", "nein", true);
    return 0;
}

// One start, printing "storage_ms window_ms init_rss_kib peak_rss_kib" (the first stage's peak
// resident size: skin, splash, web panel).
int start(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    copyFirstRunFiles();
    if (!DbCore::instance()->isOpen())
        return 1;
    const qint64 storageMs = clock.elapsed();

    Player::setStartupDelays({0, 10, 15000});
    Player* player = Player::instance();
    qint64 windowMs = -1;
    QObject::connect(player, &Player::startupFinished, &app, [&] {
        windowMs = clock.elapsed();
        QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    });
    if (!player->init())
        return 1;
    const long initKib = peakRssKib();
    player->splash_closed();
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    QApplication::exec();
    std::printf("%lld %lld %ld %ld\n", storageMs, windowMs, initKib, peakRssKib());
    return windowMs < 0 ? 1 : 0;
}

QString programFolder(const QString& root, const QString& serviceIni)
{
    const QString folder = root + "/program/";
    QDir().mkpath(folder + "skins");
    QFile::copy(QStringLiteral(QL_SKIN_DIR) + "/quillmereSkin.so",
                folder + "skins/quillmereSkin.so");
    QFile ini(folder + "quillmere.ini");
    if (ini.open(QIODevice::WriteOnly))
        ini.write("[player]\nname=benchplayer\ndef_skin=quillmereSkin\n" + serviceIni.toUtf8());
    return folder;
}

// Runs this program in a mode with its own home; its output line.
QByteArray child(const QString& root, const QString& program, const QString& mode,
                 QCoreApplication& app)
{
    QProcess process;
    QProcessEnvironment env = StartedProgram::environment(root);
    env.insert("QUILLMERE_PROGRAM_FOLDER", program);
    // As the program does for root, whose web engine cannot use its sandbox.
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {mode});
    while (!process.waitForFinished(20))
        app.processEvents();
    return process.readAllStandardOutput().trimmed();
}
} // namespace

int main(int argc, char* argv[])
{
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (!mode.isEmpty()) {
        AppPaths::setProgramFolder(qEnvironmentVariable("QUILLMERE_PROGRAM_FOLDER"));
        if (mode == "--fill") {
            QCoreApplication app(argc, argv);
            return fill();
        }
        return start(argc, argv);
    }

    QCoreApplication app(argc, argv);
    FakeWebService service;
    if (!service.start())
        return 1;
    std::printf("%-16s %12s %12s %14s %14s\n", "home", "database ms", "window ms", "RSS init MiB",
                "peak RSS MiB");
    for (const char* scenario : {"empty", "large catalogue"}) {
        QTemporaryDir root;
        const QString program = programFolder(root.path(), service.serviceIni());
        if (QByteArray(scenario) != "empty")
            child(root.path(), program, "--fill", app);
        for (int i = 0; i < 3; ++i) {
            const QList<QByteArray> figures =
                child(root.path(), program, "--start", app).split(' ');
            if (figures.size() != 4) {
                std::printf("%-16s start failed\n", scenario);
                continue;
            }
            std::printf("%-16s %12s %12s %14.1f %14.1f\n", scenario, figures[0].constData(),
                        figures[1].constData(), figures[2].toDouble() / 1024.0,
                        figures[3].toDouble() / 1024.0);
        }
    }
    return 0;
}
