#include "cstreamplayerwin.h"
#include "cwavoutput.h"
#include "database.h"
#include "testenv.h"
#include "tst_cstreamplayer_support.h"
#include "wavfixture.h"

#include <QPointer>
#include <QSignalSpy>

using namespace LivePlayTest;

// The stream player on its own (on the test's thread): the mapping of reader reports, the
// attempt limit, and local files and streams.
class tst_cStreamPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mapsReaderReports_data();
    void mapsReaderReports();
    void aTitleWhileBufferingIsNotPlayingAgain();
    void ignoresReportsOfOtherOpens();
    void refusesFifthPlayUrl();
    void failedLocalOpenIsFailure_data();
    void failedLocalOpenIsFailure();
    void playsLocalFileToItsEnd();
    void playsLocalWavThroughSpeaker();
    void wavWithoutAudioEnds_data();
    void wavWithoutAudioEnds();
    void localStreamFollowsGrowingFile();
    void recordingSinkComesAndGoes();
    void newRequestForgetsOldPlaylist();
    void stoppedRequestIgnoresLatePlaylist();
    void relativeEntriesFollowThePlaylistAddress();
    void invalidEntryDoesNotEndTheWalk();
    void nestedPlaylistsAreBounded();

private:
    QString writeFile(const QString& name, const QByteArray& bytes);
    QTemporaryDir m_dir;
};

void tst_cStreamPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Database::instance()->isOpen());
}

QString tst_cStreamPlayer::writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_cStreamPlayer::mapsReaderReports_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<int>("status"); // -1: none
    QTest::addColumn<bool>("nextEntry");

    QTest::newRow("end of file") << int(ReaderStatus::EndOfFile) << -1 << true;
    QTest::newRow("stopped") << int(ReaderStatus::Stopped) << -1 << true;
    QTest::newRow("buffering start") << int(ReaderStatus::BufferingStart) << 5 << false;
    QTest::newRow("buffering stop") << int(ReaderStatus::BufferingStop) << 1 << false;
    QTest::newRow("started") << int(ReaderStatus::Started) << 1 << false;
    QTest::newRow("new metadata") << int(ReaderStatus::NewMetadata) << 1 << false;
    QTest::newRow("locating") << int(ReaderStatus::Locating) << 6 << false;
    QTest::newRow("connecting") << int(ReaderStatus::Connecting) << 6 << false;
    QTest::newRow("closed") << int(ReaderStatus::Closed) << 2 << false;
    QTest::newRow("missing codec") << int(ReaderStatus::MissingCodec) << 3 << false;
    QTest::newRow("error") << int(ReaderStatus::Error) << 9 << false;
    QTest::newRow("opened") << int(ReaderStatus::Opened) << 9 << false;
    QTest::newRow("source switch") << int(ReaderStatus::SourceSwitch) << 9 << false;
}

void tst_cStreamPlayer::mapsReaderReports()
{
    QFETCH(int, report);
    QFETCH(int, status);
    QFETCH(bool, nextEntry);
    cStreamPlayerWin player;
    QSignalSpy statuses(&player, &cStreamPlayer::StatusChanged);
    QSignalSpy next(&player, &cStreamPlayer::NextPlaylistItem);
    player.OnReaderStatus(player.context(), report);
    QCOMPARE(statuses.size(), status < 0 ? 0 : 1);
    if (status >= 0)
        QCOMPARE(statuses.first().first().toInt(), status);
    QCOMPARE(next.size(), nextEntry ? 1 : 0);
}

// Only the end of a buffering says that the player plays again, not a title that came while
// the reader buffered.
void tst_cStreamPlayer::aTitleWhileBufferingIsNotPlayingAgain()
{
    cStreamPlayerWin player;
    QSignalSpy statuses(&player, &cStreamPlayer::StatusChanged);
    for (ReaderStatus report : {ReaderStatus::BufferingStart, ReaderStatus::NewMetadata,
                                ReaderStatus::BufferingStop, ReaderStatus::NewMetadata})
        player.OnReaderStatus(player.context(), int(report));
    QList<int> reported;
    for (const QList<QVariant>& status : std::as_const(statuses))
        reported.append(status.first().toInt());
    QCOMPARE(reported,
             (QList<int>{PlayerStatus::Buffering, PlayerStatus::Playing, PlayerStatus::Playing}));
}

void tst_cStreamPlayer::ignoresReportsOfOtherOpens()
{
    ScriptedReaders readers;
    cStreamPlayerWin player;
    QVERIFY(player.PlayUrl(QStringLiteral("script://one"), true));
    const int current = player.context();
    QVERIFY(player.PlayStream(QStringLiteral("script://two")));
    QVERIFY(player.context() > current);
    QSignalSpy statuses(&player, &cStreamPlayer::StatusChanged);
    QSignalSpy next(&player, &cStreamPlayer::NextPlaylistItem);
    for (int report : {4, 13, 10, 2})
        player.OnReaderStatus(current, report);
    QVERIFY(statuses.isEmpty());
    QVERIFY(next.isEmpty());
    QVERIFY(player.isPlaying());
}

void tst_cStreamPlayer::refusesFifthPlayUrl()
{
    // Nothing opens: every call fetches the address as a playlist, which fails.
    MediaReader::setFactory([] {
        ScriptedReader::Script script;
        script.openResult = MediaResult::NotFound;
        return std::make_unique<ScriptedReader>(script);
    });
    cStreamPlayerWin player;
    MediaReader::setFactory({});
    QSignalSpy statuses(&player, &cStreamPlayer::StatusChanged);
    QVERIFY(player.PlayUrl(QStringLiteral("script://a"), true));
    for (int i = 2; i <= 4; ++i)
        QVERIFY2(player.PlayUrl(QStringLiteral("script://a"), false),
                 qPrintable(QString::number(i)));
    QVERIFY(!player.PlayUrl(QStringLiteral("script://a"), false));
    QTRY_VERIFY(statuses.contains(QVariantList{4}));
    // A new request may try again.
    QVERIFY(player.PlayUrl(QStringLiteral("script://a"), true));
}

void tst_cStreamPlayer::failedLocalOpenIsFailure_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("growing");
    QTest::newRow("media file") << "absent.mp3" << false;
    QTest::newRow("wav file") << "absent.wav" << false;
    QTest::newRow("growing file") << "absent_live.mp3" << true;
    QTest::newRow("not media") << "notes.mp3" << false;
}

void tst_cStreamPlayer::failedLocalOpenIsFailure()
{
    QFETCH(QString, name);
    QFETCH(bool, growing);
    writeFile(QStringLiteral("notes.mp3"), QByteArray(4000, 'x'));
    cStreamPlayerWin player;
    cWavOutput speaker;
    player.SetOutputDevice(&speaker);
    QSignalSpy statuses(&player, &cStreamPlayer::StatusChanged);
    const QString path = m_dir.filePath(name);
    QVERIFY(!(growing ? player.PlayLocalStream(path, true) : player.PlayLocalFile(path, true)));
    QVERIFY(!player.isPlaying());
    QVERIFY(!statuses.contains(QVariantList{0}));
    player.RemoveOutputDevice(&speaker);
}

void tst_cStreamPlayer::playsLocalFileToItsEnd()
{
    const QString path = writeFile(QStringLiteral("one.mp3"), toneMp3(1.0));
    cStreamPlayerWin player;
    CountingSink sink;
    player.SetOutputDevice(&sink);
    SignalLog log(&player);
    QVERIFY(player.PlayLocalFile(path, true));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(2), 5000);
    QVERIFY(log.hasInOrder({0, 1, 2}));
    QVERIFY(!player.isPlaying());
    QCOMPARE(player.getCodec(), QStringLiteral("mpeg1 layer 3 - MP3"));
    QCOMPARE(log.bitrates(), QList<int>{128});
    QVERIFY(!player.isLive());
    QVERIFY2(qAbs(sink.seconds() - 1.0) < 0.1, qPrintable(QString::number(sink.seconds())));
    player.RemoveOutputDevice(&sink);
}

void tst_cStreamPlayer::playsLocalWavThroughSpeaker()
{
    const QString path = m_dir.filePath(QStringLiteral("tone.wav"));
    QVERIFY(WavFixture::writePcm16(path, QByteArray(2 * 176400, '\0'), 44100, 2));
    cWavOutput speaker;
    cStreamPlayerWin player;
    player.SetOutputDevice(&speaker);
    SignalLog log(&player);
    QVERIFY(player.PlayLocalFile(path, true));
    // The loudspeaker plays the file itself and reports as a reader would.
    QTRY_VERIFY_WITH_TIMEOUT(log.has(2), 8000);
    QVERIFY(log.hasInOrder({0, 1, 2}));
    QCOMPARE(log.bitrates(), QList<int>{176});
    QVERIFY(log.times().contains(1));
    player.RemoveOutputDevice(&speaker);
}

void tst_cStreamPlayer::wavWithoutAudioEnds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("empty data chunk") << WavFixture().bytes();
    QTest::newRow("declared audio missing") << WavFixture().setDeclaredDataSize(4000).bytes();
    QTest::newRow("less than one frame") << WavFixture().setData("\x01\x02\x03").bytes();
}

void tst_cStreamPlayer::wavWithoutAudioEnds()
{
    QFETCH(QByteArray, file);
    const QString path = writeFile(QStringLiteral("silent.wav"), file);
    cWavOutput speaker;
    cStreamPlayerWin player;
    player.SetOutputDevice(&speaker);
    SignalLog log(&player);
    QVERIFY(player.PlayLocalFile(path, true));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(2), 5000);
    QVERIFY(log.hasInOrder({0, 2}));
    player.RemoveOutputDevice(&speaker);
}

void tst_cStreamPlayer::localStreamFollowsGrowingFile()
{
    MovableClock clock;
    const QByteArray mp3 = toneMp3(4.0);
    const int firstPart = 16000 * 2; // two seconds
    const QString path = writeFile(QStringLiteral("growing.mp3"), mp3.left(firstPart));
    cStreamPlayerWin player;
    CountingSink sink;
    player.SetOutputDevice(&sink);
    SignalLog log(&player);
    QVERIFY(player.PlayLocalStream(path, true));
    QTest::qWait(700); // the player reads to the end of the first part (nothing shows it)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write(mp3.mid(firstPart));
    }
    // Everything written is played, and the end of the file does not end the stream ...
    QTRY_VERIFY_WITH_TIMEOUT(sink.seconds() > 3.9, 8000);
    QTest::qWait(
        1200); // nothing ends it meanwhile, and the player notes the file has stopped growing
    QVERIFY(!log.has(2));
    QVERIFY(player.isPlaying());
    // ... until the file has not grown for a while.
    clock.advance(cStreamPlayer::kGrowthIdleMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.has(2), 5000);
    QVERIFY(!player.isPlaying());
    player.RemoveOutputDevice(&sink);
}

void tst_cStreamPlayer::recordingSinkComesAndGoes()
{
    ScriptedReaders readers;
    cStreamPlayerWin player;
    QSignalSpy statuses(&player, &cStreamPlayer::StatusChanged);
    player.StopRecording(); // nothing to stop
    QVERIFY(statuses.isEmpty());
    QVERIFY(player.PlayUrl(QStringLiteral("script://rec"), true));
    // The reader reports "playing" from its own thread: once it has arrived no further report
    // can come between the recording's statuses.
    QTRY_VERIFY(statuses.contains(QVariantList{1}));
    const int before = int(statuses.size());
    QPointer<CountingSink> sink = new CountingSink;
    player.StartRecording(sink);
    QVERIFY(player.isRecording());
    QVERIFY(sink->IsOpen()); // the format is known: initialised at once
    player.StopRecording();
    QVERIFY(!player.isRecording());
    QCOMPARE(statuses.mid(before), (QList<QVariantList>{{7}, {8}}));
    QTRY_VERIFY(sink.isNull());
}

void tst_cStreamPlayer::newRequestForgetsOldPlaylist()
{
    IcyServer server;
    server.setRoute("/live", liveRoute());
    const QString entries = QStringLiteral("%1/live?n=1\n%1/live?n=2\n").arg(server.url(QString()));
    server.setRoute("/list", textRoute(entries.toUtf8(), "audio/x-mpegurl"));
    const QString path = writeFile(QStringLiteral("after.mp3"), toneMp3(1.0));
    cStreamPlayerWin player;
    CountingSink sink;
    player.SetOutputDevice(&sink);
    SignalLog log(&player);
    QVERIFY(player.PlayUrl(server.url("/list"), true));
    QTRY_VERIFY_WITH_TIMEOUT(requestedTargets(server).contains("/live?n=1"), 5000);
    QCOMPARE(player.getPlaylist().size(), 2);

    QVERIFY(player.PlayLocalFile(path, true));
    log.clear(); // the close of the stream reported its end
    QTRY_VERIFY_WITH_TIMEOUT(log.has(2), 5000);
    QTest::qWait(200);
    QVERIFY(!requestedTargets(server).contains("/live?n=2"));
    QVERIFY(!player.isPlaying());
    player.RemoveOutputDevice(&sink);
}

void tst_cStreamPlayer::stoppedRequestIgnoresLatePlaylist()
{
    IcyServer server;
    server.setRoute("/live", liveRoute());
    IcyServer::Route list = textRoute(server.url("/live").toUtf8() + "\n", "audio/x-mpegurl");
    list.stallAfter = 0; // the body follows after a while
    list.stallMs = 400;
    server.setRoute("/slow", list);
    cStreamPlayerWin player;
    SignalLog log(&player);
    QSignalSpy playlists(&player, &cStreamPlayer::NewPlaylist);
    QVERIFY(player.PlayUrl(server.url("/slow"), true)); // the playlist is on its way
    player.StopPlaying();
    QTRY_COMPARE_WITH_TIMEOUT(requestedTargets(server).count("/slow"), 3, 5000);
    QTest::qWait(800);
    QVERIFY(playlists.isEmpty());
    QVERIFY(!requestedTargets(server).contains("/live"));
    QVERIFY(!log.has(0) && !log.has(4));
}

void tst_cStreamPlayer::relativeEntriesFollowThePlaylistAddress()
{
    // The playlist moved (a redirect): its relative entry names a stream beside its new place.
    IcyServer server;
    server.setRoute("/radio/live", liveRoute());
    server.setRoute(
        "/radio/list.pls",
        textRoute("[playlist]\nFile1=live\nFile2=file:///etc/hostname\n", "audio/x-scpls"));
    IcyServer::Route moved;
    moved.status = 302;
    moved.location = "/radio/list.pls";
    server.setRoute("/list", moved);
    cStreamPlayerWin player;
    CountingSink sink;
    player.SetOutputDevice(&sink);
    QVERIFY(player.PlayUrl(server.url("/list"), true));
    QTRY_VERIFY_WITH_TIMEOUT(requestedTargets(server).contains("/radio/live"), 5000);
    QCOMPARE(player.getPlaylist().value(0), server.url("/radio/live"));
    player.StopPlaying();
    player.RemoveOutputDevice(&sink);
}

void tst_cStreamPlayer::invalidEntryDoesNotEndTheWalk()
{
    // The second entry makes no valid address (its port is no number): the walk to the next
    // entry passes it by instead of ending the list there.
    IcyServer server;
    server.setRoute("/live", liveRoute());
    server.setRoute("/list.pls", textRoute("[playlist]\nFile1=/live?id=first\n"
                                           "File2=//b:x/one.mp3\nFile3=/live?id=third\n",
                                           "audio/x-scpls"));
    cStreamPlayerWin player;
    CountingSink sink;
    player.SetOutputDevice(&sink);
    QVERIFY(player.PlayUrl(server.url("/list.pls"), true));
    QTRY_VERIFY_WITH_TIMEOUT(requestedTargets(server).contains("/live?id=first"), 5000);
    QVERIFY(!player.getPlaylist().contains(QString()));
    player.Start_NextEntry(); // as when the first stream has ended
    QTRY_VERIFY_WITH_TIMEOUT(requestedTargets(server).contains("/live?id=third"), 5000);
    QVERIFY(player.isPlaying());
    player.StopPlaying();
    player.RemoveOutputDevice(&sink);
}

void tst_cStreamPlayer::nestedPlaylistsAreBounded()
{
    // 16 entries that are playlists of 16 dead entries each: one request tries at most
    // kMaxPlaylistEntries of them over both levels, not all 16 + 16 * 17, and says so once.
    IcyServer server; // the dead entries answer 404
    QString inner = "[playlist]\n";
    QString outer = "[playlist]\n";
    for (int i = 1; i <= 16; ++i) {
        inner += QString("File%1=/dead?n=%1\n").arg(i);
        outer += QString("File%1=/inner.pls?n=%1\n").arg(i);
    }
    server.setRoute("/inner.pls", textRoute(inner.toUtf8(), "audio/x-scpls"));
    server.setRoute("/outer.pls", textRoute(outer.toUtf8(), "audio/x-scpls"));
    const LogCapture log;
    cStreamPlayerWin player;
    CountingSink sink;
    player.SetOutputDevice(&sink);
    QSignalSpy statuses(&player, &cStreamPlayer::StatusChanged);
    QVERIFY(player.PlayUrl(server.url("/outer.pls"), true));
    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 60000);
    QTRY_VERIFY(statuses.contains({PlayerStatus::Failed}));
    const int requests = requestedTargets(server).size();
    QTest::qWait(300); // nothing happens: no request after the failure
    QCOMPARE(requestedTargets(server).size(), requests);
    // The address and each entry of the budget are tried as a stream (own reader, then
    // FFmpeg) or fetched as a playlist: two requests each at most.
    QVERIFY2(requests <= 2 * (1 + cStreamPlayer::kMaxPlaylistEntries),
             qPrintable(QString::number(requests)));
    QCOMPARE(log.lines().filter("keine weiteren versucht").size(), 1);
    qInfo("requests of one round: %d", requests);
    player.RemoveOutputDevice(&sink);
}

QL_TEST_MAIN(tst_cStreamPlayer)
#include "tst_cstreamplayer.moc"
