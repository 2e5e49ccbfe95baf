#include "crecordingrun.h"
#include "database.h"
#include "deletesendung.h"
#include "mp3fixtureprobe.h"
#include "recordedfile.h"
#include "recordingrunfixture.h"
#include "tst_recorderhelpers.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtEndian>

#include <atomic>

using namespace LivePlayTest;
using namespace RecordingRunTest;
using namespace RecorderTest;

namespace
{
// The controller's player of the tests: it hands its instant recordings to the engine and plays
// into a sink that stands in for the loudspeaker (what it is given is what is heard).
struct ListeningPlayer {
    explicit ListeningPlayer(cRecordingEngine* engine) : log(&player)
    {
        player.setRecordingHandOver(engine);
        player.startThread();
        player.SetOutputDevice(&heard);
    }
    ~ListeningPlayer() { player.RemoveOutputDevice(&heard); }

    cChannelPlayer player;
    SignalLog log;
    CountingSink heard;
};
} // namespace

// Scheduled recordings with the real channel player against streams served on 127.0.0.1.
class TestRecordingRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void recordsTheWidenedWindowInParts();
    void recordsAtTheStreamsPace_data();
    void recordsAtTheStreamsPace();
    void recordsOneKindOfFramesWithTheirRealLength();
    void instantRecordingOfThePlayingChannel();
    void connectionFailuresCancelOnTheThird_data();
    void connectionFailuresCancelOnTheThird();
    void recordingWithoutSinkStopsItsPlayer();
    void deletingOrCancellingStopsTheRecordingFirst_data();
    void deletingOrCancellingStopsTheRecordingFirst();
    void deletingARunningRecordingWaitsForNothing_data();
    void deletingARunningRecordingWaitsForNothing();
    void aDeletionWaitingAtTheProgramsEndIsFinished();
    void deletingAnInstantRecordingKeepsThePlaying_data();
    void deletingAnInstantRecordingKeepsThePlaying();
    void aRecordingCutShortKeepsItsLengthAtTheNextStart_data();
    void aRecordingCutShortKeepsItsLengthAtTheNextStart();

private:
    int order(int sendungId);
    // A recording of the channel that runs and has written its first bytes; its file.
    QString runningRecording(int channel, IcyServer& server, const Options& options,
                             cSendung** sendung);
    QTemporaryDir m_dir;
    QString m_programFolder;
    std::unique_ptr<Rig> m_rig;
};

void TestRecordingRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Fixture::openDatabase());
    m_programFolder = AppPaths::programFolder();
    QVERIFY(QFile::copy(Mp3Fixture::libraryPath(), m_programFolder + cLameMP3::libraryFileName()));
    Database::instance()->setSysVal("AUFNAHME_ORDNER", m_dir.path(), false);
    watchThreadWarnings();
    preloadMediaLibrary();
}

void TestRecordingRun::init()
{
    Fixture::clear(Fixture::kGuideTables);
    Fixture::clear({"rel_sendungen_dateien"});
    m_rig = std::make_unique<Rig>();
}

void TestRecordingRun::cleanup()
{
    // Every recording player ends and goes.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->engine.getChannelPlayer(0) == nullptr, 1000);
    const QVariantList ids = Fixture::column("select id from pdb_sendungen");
    for (const QVariant& id : ids)
        QTRY_VERIFY_WITH_TIMEOUT(!m_rig->engine.isRecording(id.toInt()), 10000);
    m_rig.reset();
    RecordingClock::setSource({});
    AppPaths::setProgramFolder(m_programFolder);
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

int TestRecordingRun::order(int sendungId)
{
    return Fixture::exec("insert into pdb_periodical_recording (sendungen_id,eintrag_typ,"
                         "sendung_id,anzahl_teil,stichwort,genre_id) values (?,4,0,0,'',0)",
                         {sendungId})
        .lastInsertId()
        .toInt();
}

void TestRecordingRun::recordsTheWidenedWindowInParts()
{
    // A stream sixty times faster than real time: five minutes of audio in a few seconds.
    IcyServer server;
    IcyServer::Route route = liveRoute(0);
    route.bytesPerSecond = 16000 * 60;
    server.setRoute("/fast", route);
    addChannel(610, {server.url("/fast")});

    qint64 shift = 0;
    RecordingClock::setSource([&shift] { return QDateTime::currentDateTime().addSecs(shift); });
    const QDateTime now = RecordingClock::now();
    const QDateTime start = now.addSecs(60).addMSecs(-now.time().msec());
    // Lead and overtime of one minute each; a new part after 300 s of audio.
    cSendung* sendung = plan(610, start, 10, {1, 1, 0, 1});
    const int id = sendung->getId();
    RecordingControl* control = RecordingControl::instance();
    QCOMPARE(control->startList().first().time, start.addSecs(-60));

    shift = 1; // the window has begun
    control->OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recording), 10000);
    QCOMPARE(control->stopList().size(), 1);
    QCOMPARE(control->stopList().first().time, start.addSecs(70));
    QTRY_VERIFY_WITH_TIMEOUT(files(id).size() >= 2, 30000);

    shift = RecordingClock::now().addSecs(-shift).secsTo(start.addSecs(70)); // the end
    control->OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recorded), 10000);
    QCOMPARE(sendung->getStatus(), int(cSendung::Recorded));
    const QStringList paths = files(id);
    // The stored duration is the audio its parts hold, not the 129 s the clock ran: the stream
    // came faster than real time.
    double inParts = 0;
    for (const QString& path : paths)
        inParts += audioSeconds(path);
    const int dauer = Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt();
    QVERIFY2(inParts > 300 && qAbs(dauer - inParts) <= 1.5,
             qPrintable(QString("%1 s stored, %2 s in the parts").arg(dauer).arg(inParts)));

    QVERIFY(paths.at(0).endsWith("_00.mp3"));
    QVERIFY(paths.at(1).endsWith("_01.mp3"));
    const double first = audioSeconds(paths.at(0));
    QVERIFY2(first >= 299 && first <= 315, qPrintable(QString::number(first)));
    QVERIFY(audioSeconds(paths.at(1)) > 0);
}

void TestRecordingRun::recordsAtTheStreamsPace_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("container");
    QTest::newRow("MP3") << 0 << "mp3";
    QTest::newRow("WAV") << 1 << "wav";
}

void TestRecordingRun::recordsAtTheStreamsPace()
{
    QFETCH(int, format);
    QFETCH(QString, container);
    // A stream sent exactly at its bit rate from the first byte.
    IcyServer server;
    server.setRoute("/live", liveRoute(0));
    const int channel = 660 + format;
    addChannel(channel, {server.url("/live")});
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = now.addSecs(1).addMSecs(-now.time().msec());
    cSendung* sendung = plan(channel, start, 6, {0, 0, format, 0});
    // The schedule's own tick starts and stops it.
    const RecordingTimes times = awaitScheduledRecording(sendung);
    QVERIFY(!QTest::currentTestFailed());
    double seconds = 0;
    verifyRecordedFile(sendung->getId(), times.recorded(), container, &seconds);
    QVERIFY(!QTest::currentTestFailed());

    // The file holds the stream from its first byte on (taken in before the recording began,
    // while the player buffered) up to what the player had passed on at the stop. The stream
    // began after the planned start and at least the open's first read before the recording.
    constexpr double kBytesPerSecond = 16000;
    constexpr double kFirstRead = 8192 / kBytesPerSecond;
    const double sentAtLeast = (times.actualStart.msecsTo(times.earliestStop()) / 1e3) + kFirstRead;
    const double sentAtMost = times.plannedStart.msecsTo(times.recordedSeen) / 1e3;
    // Received and not yet passed on, whatever the load: the stream's read buffer (it hands on
    // blocks of 32000 bytes), the decoder's input buffer of 8192 bytes and less than one
    // delivery of an eighth of a second. Nothing beyond what was sent, but for one MP3 frame.
    constexpr double kHeldBack = (32000 + 8192) / kBytesPerSecond + 0.125;
    constexpr double kFrame = 1152.0 / 44100;
    QVERIFY2(seconds >= sentAtLeast - kHeldBack && seconds <= sentAtMost + kFrame,
             qPrintable(QString("%1 s of audio; %2 s to %3 s of the stream sent by the stop")
                            .arg(seconds)
                            .arg(sentAtLeast)
                            .arg(sentAtMost)));
}

void TestRecordingRun::recordsOneKindOfFramesWithTheirRealLength()
{
    // A minute of a 128 kbit/s station with song titles, sent eight times faster than real time,
    // then gone; the default quality (256 kbit/s) lies above the stream's. The first 2.5 s
    // (less than the player buffers before it plays) come, then nothing for a while: the
    // recording has begun before the first audio is passed on, however busy the machine.
    IcyServer server;
    IcyServer::Route route;
    route.body = toneMp3(60.0);
    route.metaInterval = 8192;
    route.metaBlocks = {IcyServer::streamTitle("Eins"), IcyServer::streamTitle("Zwei")};
    route.bytesPerSecond = 16000 * 8;
    route.stallAfter = 40000;
    route.stallMs = 2500;
    server.setRoute("/minute", route);
    addChannel(680, {server.url("/minute")});

    cSendung* sendung = plan(680, QDateTime::currentDateTime(), 600, {0, 0, 0, 0, 0});
    const int id = sendung->getId();
    // The rates its file showed whenever the records' followers were told while it recorded.
    QList<int> toldRates;
    const QMetaObject::Connection told =
        connect(Database::instance(), &Database::updateRecording, this, [&toldRates, id] {
            const QStringList paths = files(id);
            if (storedStatus(id) == cSendung::Recording && !paths.isEmpty())
                toldRates.append(RecordedFile::format(paths.first()).kbps);
        });
    const auto untold = qScopeGuard([told] { disconnect(told); });
    RecordingControl::instance()->OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recording), 10000);
    IcyServer::Route gone;
    gone.status = 404;
    server.setRoute("/minute", gone);
    // The whole minute went through the player once it asks for the stream again.
    QTRY_VERIFY_WITH_TIMEOUT(server.requests().size() >= 2, 60000);
    QVERIFY(sendung->OnStopRecordTimer(false));
    QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recorded), 10000);
    // They were told once the file held the stream's frames, which can be read while it records.
    QStringList rates;
    for (int rate : std::as_const(toldRates))
        rates.append(QString::number(rate));
    QVERIFY2(toldRates.contains(128), qPrintable("rates told: " + rates.join(", ")));

    // One file: a tag frame that holds the count of the frames behind it, all at the stream's
    // rate, and a minute of audio.
    const QStringList paths = files(id);
    QCOMPARE(paths.size(), 1);
    const QByteArray file = readAll(paths.first());
    const FrameWalk frames = walkFrames(file);
    QCOMPARE(frames.end, qint64(file.size()));
    QVERIFY(frames.frames.size() > 2000);
    const int tagAt = frames.frames.first().tagOffset();
    QCOMPARE(file.mid(tagAt, 4), QByteArray("Info"));
    const quint32 counted =
        qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(file.constData()) + tagAt + 8);
    QCOMPARE(counted, quint32(frames.frames.size() - 1));
    for (int i = 1; i < frames.frames.size(); ++i)
        QCOMPARE(frames.frames.at(i).bitrate, 128);
    const Mp3Probe probe = Mp3Probe::probe(paths.first());
    QVERIFY2(probe.ok, qPrintable(probe.error));
    const double seconds = double(probe.decodedFrames) / probe.sampleRate;
    QVERIFY2(qAbs(seconds - 60) <= 1, qPrintable(QString::number(seconds)));

    // The player gives the file that length.
    cChannelPlayer player;
    std::atomic<int> total{-1};
    connect(
        &player, &cChannelPlayer::TimeChanged, &player, [&total](int, int t) { total = t; },
        Qt::DirectConnection);
    player.startThread();
    player.PlayLocalFile(paths.first());
    QTRY_VERIFY_WITH_TIMEOUT(total > 0, 10000);
    QVERIFY2(qAbs(total - 60) <= 1, qPrintable(QString::number(total)));
    player.Stop();
}

void TestRecordingRun::instantRecordingOfThePlayingChannel()
{
    IcyServer server;
    server.setRoute("/live", liveRoute());
    addChannel(670, {server.url("/live")});
    ListeningPlayer listening(&m_rig->engine);
    cChannelPlayer& player = listening.player;
    SignalLog& log = listening.log;
    CountingSink& heard = listening.heard;
    player.PlayChannel(Database::instance()->getChannel(670));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(PlayerStatus::Started), 10000);

    // The record button's request: channel and start only.
    const QDateTime start = QDateTime::currentDateTime();
    const QString uhr = start.toString("HH:mm") + " Uhr";
    const double heardAtStart = heard.seconds();
    player.StartRecordingWithDB(670, start);
    QTRY_VERIFY(log.has(PlayerStatus::RecordingStarted));
    const int id = Fixture::value("select max(id) from pdb_sendungen").toInt();
    QCOMPARE(storedStatus(id), int(cSendung::Recording));
    QCOMPARE(Fixture::value("select sendung_name from pdb_sendungen where id=?", {id}).toString(),
             "Station 670 - Channel 670, " + uhr);
    QVERIFY(m_rig->engine.isRecording(id));
    QTest::qWait(2500); // the recording runs for a while

    player.StopRecording();
    const double heardUntilStop = heard.seconds() - heardAtStart;
    QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recorded), 10000);
    const QStringList paths = files(id);
    QCOMPARE(paths.size(), 1);
    QVERIFY(paths.first().endsWith("_00.mp3"));
    // The file holds what was heard from the record button to the stop, whole frames of the
    // stream (26 ms each) at either end; its row holds the file's length.
    const double seconds = audioSeconds(paths.first());
    QVERIFY2(qAbs(seconds - heardUntilStop) < 0.2,
             qPrintable(QString("%1 s in the file, %2 s heard").arg(seconds).arg(heardUntilStop)));
    const int dauer = Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt();
    QVERIFY2(qAbs(dauer - seconds) <= 1.0, qPrintable(QString::number(dauer)));
    QVERIFY(!m_rig->engine.isRecording(id));
    player.Stop();
    QTRY_VERIFY(log.has(PlayerStatus::Closed));
}

void TestRecordingRun::connectionFailuresCancelOnTheThird_data()
{
    QTest::addColumn<bool>("channelExists");
    QTest::addColumn<int>("players");
    // A missing channel fails the player itself: it is replaced twice.
    QTest::newRow("no channel: two restarts") << false << 3;
    // A channel whose stream is gone: the player reconnects by itself, every try counts.
    QTest::newRow("stream not found: no restart") << true << 1;
}

void TestRecordingRun::connectionFailuresCancelOnTheThird()
{
    QFETCH(bool, channelExists);
    QFETCH(int, players);
    IcyServer server;
    IcyServer::Route gone;
    gone.status = 404;
    server.setRoute("/gone", gone);
    const int channel = channelExists ? 620 : 629;
    if (channelExists)
        addChannel(channel, {server.url("/gone")});

    cSendung* sendung = plan(channel, QDateTime::currentDateTime(), 600, {});
    const int id = sendung->getId();
    const int listenersOrder = order(id);
    RecordingControl::instance()->OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Programme), 30000);
    QCOMPARE(sendung->getConnectionErrors(), cRecordingRun::kMaxConnectionErrors);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->deletedPlayers, players, 10000);
    QVERIFY(!m_rig->engine.isRecording(id));
    QVERIFY(files(id).isEmpty());
    // A failure is not the listener's cancel: the order stays.
    QCOMPARE(Fixture::count("pdb_periodical_recording", "id=?", {listenersOrder}), 1);
    QVERIFY(RecordingControl::instance()->startList().isEmpty());
}

void TestRecordingRun::recordingWithoutSinkStopsItsPlayer()
{
    IcyServer server;
    server.setRoute("/live", liveRoute());
    addChannel(630, {server.url("/live")});
    // No encoder library in this program folder.
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("testplayer"));

    cSendung* sendung = plan(630, QDateTime::currentDateTime(), 600, {});
    const int id = sendung->getId();
    const int listenersOrder = order(id);
    RecordingControl::instance()->OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->notices.messages.size(), 1, 10000);
    QCOMPARE(m_rig->notices.titles().first(), QString("TEXT_POPUP_UNKNOWN_ERROR_TITEL"));
    QCOMPARE(storedStatus(id), int(cSendung::Programme));
    QVERIFY(files(id).isEmpty());
    QCOMPARE(Fixture::count("pdb_periodical_recording", "id=?", {listenersOrder}), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->deletedPlayers, 1, 10000);
    QVERIFY(RecordingControl::instance()->stopList().isEmpty());
}

void TestRecordingRun::deletingOrCancellingStopsTheRecordingFirst_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("deleted") << true;
    QTest::newRow("cancelled") << false;
}

void TestRecordingRun::deletingOrCancellingStopsTheRecordingFirst()
{
    QFETCH(bool, remove);
    IcyServer server;
    cSendung* sendung = nullptr;
    const QString path = runningRecording(remove ? 640 : 641, server, {0, 0, 1, 0}, &sendung);
    QVERIFY(QFileInfo(path).size() > 10000);
    const int id = sendung->getId();
    cChannelPlayer* player = m_rig->engine.getChannelPlayer(id);
    QVERIFY(player);

    if (remove) {
        bool done = false;
        bool sinkLetGo = false;
        sendung->remove([&, guard = QPointer<cChannelPlayer>(player)](bool removed) {
            done = removed;
            sinkLetGo = !guard || !guard->IsRecording();
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY(sinkLetGo); // the sink was let go before the files went
        QVERIFY(!QFile::exists(path));
        QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 0);
        QCOMPARE(Fixture::count("pdb_recording_settings", "sendungen_id=?", {id}), 0);
    } else {
        sendung->AbortTimer(true);
        QCOMPARE(storedStatus(id), int(cSendung::Programme));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->engine.isRecording(id), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->deletedPlayers, 1, 10000);
    QVERIFY(RecordingControl::instance()->stopList().isEmpty());
    // Nothing stores an end for it later.
    QTest::qWait(300);
    if (remove)
        QCOMPARE(Fixture::count("pdb_recording_settings", "sendungen_id=?", {id}), 0);
    else
        QCOMPARE(storedStatus(id), int(cSendung::Programme));
}

QString TestRecordingRun::runningRecording(int channel, IcyServer& server, const Options& options,
                                           cSendung** sendung)
{
    server.setRoute("/live", liveRoute());
    addChannel(channel, {server.url("/live")});
    *sendung = plan(channel, QDateTime::currentDateTime(), 600, options);
    const int id = (*sendung)->getId();
    RecordingControl::instance()->OnTimer();
    if (!QTest::qWaitFor([id] { return storedStatus(id) == int(cSendung::Recording); }, 10000))
        return {};
    const QString path = files(id).value(0);
    QTest::qWaitFor([path] { return QFileInfo(path).size() > 10000; }, 10000);
    return path;
}

void TestRecordingRun::deletingARunningRecordingWaitsForNothing_data()
{
    QTest::addColumn<bool>("endsInTime");
    QTest::newRow("the recording ends") << true;
    QTest::newRow("its end never comes") << false;
}

// The delete action asks the recording to stop and returns while the recording's player is
// still busy; the file and row go, and the listener is told, with the recording's end, or when
// that end does not come within the bound, once the recording is cancelled.
void TestRecordingRun::deletingARunningRecordingWaitsForNothing()
{
    QFETCH(bool, endsInTime);
    IcyServer server;
    cSendung* sendung = nullptr;
    const QString path = runningRecording(endsInTime ? 642 : 643, server, {}, &sendung);
    QVERIFY(QFileInfo(path).size() > 10000);
    const int id = sendung->getId();
    const QPointer<cChannelPlayer> player = m_rig->engine.getChannelPlayer(id);
    QVERIFY(player);
    if (!endsInTime) {
        m_rig->engine.setEndBound(1000);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QString("^Aufnahme %1 hat .* nicht geendet").arg(id)));
    }

    // The player's thread is held busy: whatever it is asked to do waits.
    auto gate = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        player, [gate] { gate->acquire(); }, Qt::QueuedConnection);
    bool gateOpen = false;
    const auto openGate = [&gateOpen, gate] {
        if (!std::exchange(gateOpen, true))
            gate->release();
    };
    const auto openAtLast = qScopeGuard(openGate);

    QSignalSpy ended(&m_rig->engine, &cRecordingEngine::recordingEnded);
    QElapsedTimer clock;
    clock.start();
    (new deleteSendung(sendung, nullptr))->DoDelete();
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString("%1 ms").arg(clock.elapsed())));
    QCOMPARE(ended.count(), 0);
    QVERIFY(QFile::exists(path));
    QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 1);
    QVERIFY(m_rig->notices.messages.isEmpty());
    // The program's end waits for it as for a recording that stores its end.
    QVERIFY(m_rig->engine.runningRecordings().contains(id));

    if (endsInTime)
        openGate();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 0);
    QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id=?", {id}), 0);
    QCOMPARE(m_rig->notices.titles(), QStringList{"TEXT_POPUP_DELETE_OK_TITEL"});
    QVERIFY(!m_rig->engine.runningRecordings().contains(id));
    QVERIFY(!Database::instance()->getSendung(id));
    openGate();
    QTRY_VERIFY_WITH_TIMEOUT(!player, 10000);
    // Nothing of the recording comes back once its player has ended.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 0);
}

// The program ends before the recording's end came: the deletion finishes as the engine goes,
// once its players have ended.
void TestRecordingRun::aDeletionWaitingAtTheProgramsEndIsFinished()
{
    IcyServer server;
    cSendung* sendung = nullptr;
    const QString path = runningRecording(644, server, {}, &sendung);
    QVERIFY(QFileInfo(path).size() > 10000);
    const int id = sendung->getId();

    (new deleteSendung(sendung, nullptr))->DoDelete();
    QVERIFY(QFile::exists(path));
    m_rig.reset();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 0);
    QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id=?", {id}), 0);
    m_rig = std::make_unique<Rig>();
}

void TestRecordingRun::deletingAnInstantRecordingKeepsThePlaying_data()
{
    deletingARunningRecordingWaitsForNothing_data();
}

// The playing channel's own player records an instant recording: deleting it ends the
// recording, also when its end does not come in time, and the channel plays on.
void TestRecordingRun::deletingAnInstantRecordingKeepsThePlaying()
{
    QFETCH(bool, endsInTime);
    IcyServer server;
    server.setRoute("/live", liveRoute());
    const int channel = endsInTime ? 671 : 672;
    addChannel(channel, {server.url("/live")});
    ListeningPlayer listening(&m_rig->engine);
    cChannelPlayer& player = listening.player;
    SignalLog& log = listening.log;
    player.PlayChannel(Database::instance()->getChannel(channel));
    QTRY_VERIFY_WITH_TIMEOUT(log.has(PlayerStatus::Started), 10000);
    player.StartRecordingWithDB(channel, QDateTime::currentDateTime());
    QTRY_VERIFY_WITH_TIMEOUT(log.has(PlayerStatus::RecordingStarted), 10000);
    const int id = Fixture::value("select max(id) from pdb_sendungen").toInt();
    const QString path = files(id).value(0);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 10000, 10000);

    auto gate = std::make_shared<QSemaphore>();
    if (!endsInTime) {
        m_rig->engine.setEndBound(1000);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QString("^Aufnahme %1 hat .* nicht geendet").arg(id)));
        QMetaObject::invokeMethod(
            &player, [gate] { gate->acquire(); }, Qt::QueuedConnection);
    }
    QSignalSpy ended(&m_rig->engine, &cRecordingEngine::recordingEnded);
    (new deleteSendung(Database::instance()->getSendung(id), nullptr))->DoDelete();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    gate->release();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 0);
    QCOMPARE(m_rig->notices.titles(), QStringList{"TEXT_POPUP_DELETE_OK_TITEL"});
    QTRY_VERIFY_WITH_TIMEOUT(!player.IsRecording(), 10000);

    const double before = listening.heard.seconds();
    QTRY_VERIFY_WITH_TIMEOUT(listening.heard.seconds() > before + 0.5, 10000);
    QVERIFY(!log.has(PlayerStatus::Closed));
    player.Stop();
    QTRY_VERIFY(log.has(PlayerStatus::Closed));
}

void TestRecordingRun::aRecordingCutShortKeepsItsLengthAtTheNextStart_data()
{
    QTest::addColumn<bool>("crashed");
    QTest::newRow("stopped from its row") << false;
    QTest::newRow("left recording by a crash") << true;
}

// A guide broadcast of an hour, planned and recorded for a few seconds of the station's
// 128 kbit/s stream (the chosen quality, 256 kbit/s, lies above it): its row holds the length
// of its file, also after the next start, which recovers what a crash left, merges the guide
// that delivers the broadcast again, purges past broadcasts and arms the timers.
void TestRecordingRun::aRecordingCutShortKeepsItsLengthAtTheNextStart()
{
    QFETCH(bool, crashed);
    IcyServer server;
    server.setRoute("/live", liveRoute());
    const int channel = crashed ? 691 : 690; // the stations stay from one case to the next
    addChannel(channel, {server.url("/live")});
    const QDateTime start = QDateTime::currentDateTime().addSecs(-60);
    const QString datum = start.toString("yyyy-MM-ddTHH:mm:ss");
    cSendung* sendung = plan(channel, start, 3600, {0, 0, 0, 0, 0});
    const int id = sendung->getId();
    Fixture::exec("update pdb_sendungen set sendung_id=4711, orig='rb' where id=?", {id});
    RecordingControl::instance()->OnTimer();
    QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recording), 20000);
    // While the file is written its first frame still decodes as sound; at its end it becomes
    // the "Info" frame, which holds none: a frame more than three seconds is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!files(id).isEmpty() && audioSeconds(files(id).first()) >= 3.1, 20000);

    if (crashed) {
        // The program is gone before the recording stored its end: the row says "recording
        // now", with a part of a file.
        m_rig.reset();
        QCOMPARE(storedStatus(id), int(cSendung::Recording));
        m_rig = std::make_unique<Rig>();
    } else {
        QVERIFY(sendung->OnStopRecordTimer(false));
        QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recorded), 10000);
    }
    const QStringList paths = files(id);
    QCOMPARE(paths.size(), 1);
    const double seconds = audioSeconds(paths.first());
    QVERIFY2(seconds >= 3 && seconds < 60, qPrintable(QString::number(seconds)));
    // The frames are the stream's own.
    const RecordedFile::Format format = RecordedFile::format(paths.first());
    QCOMPARE(int(format.kind), int(RecordedFile::Format::Mp3));
    QCOMPARE(format.kbps, 128);
    QVERIFY(!format.variable);

    // The next start, after the broadcast's end: nothing is cached yet.
    Database::instance()->removeSendung(id);
    const QDateTime later = QDateTime::currentDateTime().addSecs(7200);
    RecordingClock::setSource([later] { return later; });
    cSendung::recoverInterruptedRecordings();
    cSendung delivered;
    delivered.setChannelId(channel);
    delivered.setSendungId(4711);
    delivered.setDatum(datum);
    delivered.setOrig("rb");
    delivered.setDauer(3600);
    delivered.setSendungName(QStringLiteral("Aufnahme %1").arg(channel));
    QVERIFY(Database::instance()->writeSendungen({&delivered}, 0, 0));
    QCOMPARE(delivered.getId(), id);
    QVERIFY(Database::instance()->purgeOldSendungen(later));
    startRecordTimers();

    QCOMPARE(storedStatus(id), int(cSendung::Recorded));
    const int dauer = Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt();
    QVERIFY2(qAbs(dauer - seconds) <= 1.0,
             qPrintable(QString("%1 s stored for a file of %2 s").arg(dauer).arg(seconds)));
    cSendung* loaded = Database::instance()->getSendung(id);
    QVERIFY(loaded);
    QCOMPARE(loaded->getDauer(), dauer);
}

QL_TEST_MAIN(TestRecordingRun)
#include "tst_recordingrun.moc"
