#include "cstreamplayerwin.h"
#include "cwavoutput.h"
#include "medialibrary.h"
#include "tst_cstreamplayer_support.h"

#include <QProcess>

using namespace LivePlayTest;

namespace
{
bool mapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

// Set in the copy of this program that runs from a folder without the media library.
const char* const kWithoutLibrary = "QL_TEST_WITHOUT_MEDIA_LIBRARY";
} // namespace

// The FFmpeg reader's library loads with the first source opened, not before.
class tst_MediaLibrary : public QObject
{
    Q_OBJECT
private slots:
    void firstPlayLoadsTheLibraryAndPlays();
    void withoutTheLibraryAPlayFailsAsABrokenStreamDoes();
};

void tst_MediaLibrary::firstPlayLoadsTheLibraryAndPlays()
{
    if (qEnvironmentVariableIsSet(kWithoutLibrary))
        QSKIP("runs in the program folder only");
    IcyServer server;
    server.setRoute("/live", liveRoute());

    cWavOutput speaker;
    cStreamPlayerWin player;
    player.SetOutputDevice(&speaker);
    // A player and its reader exist; nothing is opened yet.
    QVERIFY(!MediaLibrary::isLoaded());
    QVERIFY(!mapped(MediaLibrary::libraryName().toLatin1()));

    SignalLog log(&player);
    QVERIFY(player.PlayStream(server.url(QStringLiteral("/live"))));
    QVERIFY(MediaLibrary::isLoaded());
    QVERIFY(mapped(MediaLibrary::libraryName().toLatin1()));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(PlayerStatus::Playing), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!log.times().isEmpty() && log.times().last() >= 1, 15000);
    QCOMPARE(log.bitrates().value(0), 128);
    player.StopPlaying();
    player.RemoveOutputDevice(&speaker);
}

void tst_MediaLibrary::withoutTheLibraryAPlayFailsAsABrokenStreamDoes()
{
    if (!qEnvironmentVariableIsSet(kWithoutLibrary)) {
        // This program, copied alone into a folder of its own, runs this test there.
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("tst_medialibrary"));
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kWithoutLibrary, QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(copy, {QStringLiteral("withoutTheLibraryAPlayFailsAsABrokenStreamDoes")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
        return;
    }
    // Bytes that are never decoded: the reader fails before.
    IcyServer server;
    IcyServer::Route route;
    route.body = QByteArray(16384, '\0');
    route.loop = true;
    server.setRoute("/live", route);
    QList<PlayerStatus::Status> missing;
    for (const QString& path : {QStringLiteral("/live"), QStringLiteral("/live")}) {
        cStreamPlayerWin player;
        SignalLog log(&player);
        QVERIFY(!player.PlayStream(server.url(path)));
        QVERIFY(!player.isPlaying());
        missing = log.statuses();
    }
    QVERIFY(!MediaLibrary::isLoaded());
    // A stream the server does not have ends the same way.
    cStreamPlayerWin player;
    SignalLog log(&player);
    QVERIFY(!player.PlayStream(server.url(QStringLiteral("/none"))));
    QCOMPARE(missing, log.statuses());
}

QL_TEST_MAIN(tst_MediaLibrary)
#include "tst_medialibrary.moc"
