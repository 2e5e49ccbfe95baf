#include "../catalogue/catalogfixture.h"
#include "apppaths.h"
#include "button.h"
#include "cchannelplayer.h"
#include "channel.h"
#include "channelfetchhost.h"
#include "clamemp3.h"
#include "crecordingengine.h"
#include "cwavoutput.h"
#include "database.h"
#include "folders.h"
#include "icyserver.h"
#include "keytranslator.h"
#include "label.h"
#include "memorywaveout.h"
#include "mp3fixture.h"
#include "mp3fixtureprobe.h"
#include "noticehost.h"
#include "playercontrol.h"
#include "playerpanelhost.h"
#include "playerview.h"
#include "sendung.h"
#include "silencewatch.h"
#include "sinkrecorder.h"
#include "skinfixture.h"
#include "soundserver.h"
#include "spectrumanalyzer.h"
#include "testenv.h"
#include "texthelpers.h"
#include "timebar.h"
#include "tone.h"
#include "windowhostdouble.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMutex>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTime>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

// The main window as the panel and the controller see it: the real panel, the real
// controller, questions answered by the test.
class ControlHost : public PlayerPanelHost, public NoticeHost, public ChannelFetchHost
{
public:
    ControlHost()
    {
        PlayerPanelHost::setInstance(this);
        NoticeHost::setInstance(this);
        ChannelFetchHost::setInstance(this);
        window.main = main.get();
    }
    ~ControlHost() override { PlayerPanelHost::setInstance(nullptr); }

    void fetchChannel(int id, Done) override { updateRequests.append(id); }
    void dropChannel(int id) override { droppedFetches.append(id); }
    void ask(Place, const QString& title, const QString&, const QList<Answer>& answers,
             const std::function<void(int)>& done) override
    {
        questions.append(title);
        int chosen = 0; // closed without an answer
        for (const Answer& offered : answers)
            if (offered.text == answerText)
                chosen = offered.id;
        done(chosen);
    }
    void showNotice(QObject*, Place, const QString& title, const QString&, int) override
    {
        notices.append(title);
    }
    void showMessage(const QString& title, const QString&) override { messages.append(title); }
    void closeMessages(const QString& title) override { closedMessages.append(title); }
    void repaintList() override {}
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return desktopOpens;
    }

    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    PlayerControl* control = nullptr;
    PlayerView* view = nullptr;
    // The list index at each new main player.
    QList<int> playerIndices;
    QList<int> updateRequests;
    QList<int> droppedFetches;
    QStringList questions;
    QStringList notices;
    QStringList messages;
    QStringList closedMessages;
    QList<QUrl> opened;
    bool desktopOpens = true;
    QString answerText;
    WindowHostDouble window;
};

// The label of the tool tip on show; null when none shows.
QLabel* toolTipLabel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return static_cast<QLabel*>(widget);
    return nullptr;
}

QString toneFile(const QString& folder, const QString& name, double seconds)
{
    const QString path = QDir(folder).filePath(name);
    if (!Mp3Fixture::writeTone(path, seconds))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Twenty minutes: a tone's frames again and again (the null device plays them as fast as they
// decode).
QString longToneFile(const QString& folder, const QString& name)
{
    const QByteArray tone = readAll(toneFile(folder, "piece.mp3", 4.0));
    const QString path = QDir(folder).filePath(name);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    for (int i = 0; i < 300; ++i)
        out.write(tone);
    return path;
}

// A programme whose place can be heard: each of its twenty seconds is a tone of its own
// loudness, from faint to loud. levelOf() tells the second from a level heard.
constexpr int kProgrammeSeconds = 20;
double programmeAmplitude(int second)
{
    return 0.05 + 0.04 * second;
}
int programmeSecond(double rms)
{
    const int second = int(std::lround((rms * std::sqrt(2.0) - 0.05) / 0.04));
    return std::clamp(second, 0, kProgrammeSeconds - 1);
}
QString programmeFile(const QString& folder)
{
    QByteArray pcm;
    for (int second = 0; second < kProgrammeSeconds; ++second)
        pcm += Tone::pcm16(44100, 44100, 2, 440.0, programmeAmplitude(second));
    const QString path = QDir(folder).filePath("programme.mp3");
    if (!Mp3Fixture::write(path, pcm, 44100, 2))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    return path;
}

// A sink that notes the loudness (RMS, full scale 1) of every piece of audio it is given.
class LevelSink : public cOutputDevice
{
public:
    void Init(const PcmFormat* format) override
    {
        QMutexLocker locker(&m_lock);
        m_format = *format;
        m_open = true;
    }
    bool IsOpen() override { return m_open; }
    void DeInit() override { m_open = false; }
    void Write(quint32, qint64, qint64, quint32, const uchar* data, quint32 length) override
    {
        QMutexLocker locker(&m_lock);
        double sum = 0;
        qint64 count = 0;
        if (m_format.formatTag == PcmFormat::TagFloat && m_format.bitsPerSample == 32) {
            const auto* samples = reinterpret_cast<const float*>(data);
            for (count = 0; count < length / 4; ++count)
                sum += double(samples[count]) * samples[count];
        } else if (m_format.bitsPerSample == 16) {
            const auto* samples = reinterpret_cast<const qint16*>(data);
            for (count = 0; count < length / 2; ++count)
                sum += double(samples[count]) * samples[count] / (32768.0 * 32768.0);
        }
        if (count > 0)
            m_levels.append(std::sqrt(sum / double(count)));
        m_writeTimes.append(steadyMs());
    }
    QList<double> levels() const
    {
        QMutexLocker locker(&m_lock);
        return m_levels;
    }
    // The steady time of the first Write at or after ms; -1 when none came yet.
    qint64 firstWriteFrom(qint64 ms) const
    {
        QMutexLocker locker(&m_lock);
        for (qint64 time : m_writeTimes)
            if (time >= ms)
                return time;
        return -1;
    }
    static qint64 steadyMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

private:
    mutable QMutex m_lock;
    PcmFormat m_format;
    std::atomic<bool> m_open{false};
    QList<double> m_levels;
    QList<qint64> m_writeTimes;
};

const QString kTestSink = QStringLiteral("quillmere_test_sink");

// While it lives the loudspeaker plays to the PulseAudio server at address (the test's own,
// or a socket that never answers).
class PulseSpeaker
{
public:
    explicit PulseSpeaker(const QString& address)
        : m_device(qgetenv("QUILLMERE_AUDIO_DEVICE")), m_server(qgetenv("PULSE_SERVER"))
    {
        qputenv("QUILLMERE_AUDIO_DEVICE", "default");
        qputenv("PULSE_SERVER", address.toLocal8Bit());
    }
    ~PulseSpeaker()
    {
        qputenv("QUILLMERE_AUDIO_DEVICE", m_device);
        if (m_server.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", m_server);
    }
    PulseSpeaker(const PulseSpeaker&) = delete;
    PulseSpeaker& operator=(const PulseSpeaker&) = delete;

private:
    QByteArray m_device;
    QByteArray m_server;
};

// A socket at path that takes connections and never answers, as a hung sound server does;
// closed when it goes.
class HungServer
{
public:
    explicit HungServer(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        const QByteArray name = path.toLocal8Bit();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (size_t(name.size()) >= sizeof address.sun_path)
            return;
        memcpy(address.sun_path, name.constData(), size_t(name.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 &&
            (::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0 ||
             ::listen(m_fd, 16) < 0))
            close();
        m_path = path;
    }
    ~HungServer() { close(); }
    HungServer(const HungServer&) = delete;
    HungServer& operator=(const HungServer&) = delete;

    bool listens() const { return m_fd >= 0; }
    // Ends it: the socket goes, and the connections it held fail.
    void close()
    {
        if (m_fd < 0)
            return;
        ::close(m_fd);
        m_fd = -1;
        QFile::remove(m_path);
    }

private:
    int m_fd = -1;
    QString m_path;
};

// A PulseAudio server of the test's own (not started yet) that the loudspeaker plays to.
struct OwnSoundServer {
    QTemporaryDir root;
    SoundServer server{root.path(), kTestSink};
    PulseSpeaker speaker{server.address()};

    // Suspends its sink (true), as a desktop does, or wakes it; false when pactl failed.
    bool suspendSink(bool suspended)
    {
        return !server.pactl({"suspend-sink", kTestSink, suspended ? "1" : "0"}).isEmpty();
    }
};

bool heard(double rms)
{
    return rms > 0.02;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// The second of the programme (see programmeFile()) that the sink plays first from fromMs on,
// and when it played it (ms on the clock); -1 and -1 when nothing is heard within 5 s.
std::pair<int, qint64> programmeHeard(SinkRecorder& sink, const QElapsedTimer& clock, qint64 fromMs)
{
    while (sink.firstFrom(fromMs, heard) < 0 && clock.elapsed() - fromMs < 5000)
        sink.record(20);
    const qint64 heardFrom = sink.firstFrom(fromMs, heard);
    if (heardFrom < 0)
        return {-1, -1};
    while (clock.elapsed() < heardFrom + 400)
        sink.record(20);
    QList<double> levels;
    for (const SinkRecorder::Window& window : sink.windows())
        if (window.atMs >= heardFrom + 50 && window.atMs < heardFrom + 350)
            levels.append(window.rms);
    return {programmeSecond(median(levels)), heardFrom + 200};
}

} // namespace

class TestPlayerControl : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_encoderFolder;
    std::unique_ptr<IcyServer> m_server;
    std::unique_ptr<ControlHost> m_host;
    int m_lastLiveId = 600;

    PlayerControl* control() const { return m_host->control; }
    PlayerView* view() const { return m_host->view; }
    // Scrolling lines keep their text apart from QLabel; the spoken name is the same for all.
    QString line(int id) const { return view()->displayWidget(id)->accessibleName(); }
    Button* button(int id) const { return view()->playerButton(id); }
    bool checked(int id) const { return button(id)->state() & Button::Checked; }
    bool disabled(int id) const { return button(id)->state() & Button::Disabled; }
    bool animated() const { return view()->displayWidget(0)->icon() != nullptr; }
    void press(int id) { button(id)->firePressedEvent(); }
    // A live channel of the local server: "Station <id> - Channel <id>".
    // A live channel of that many streams, best first: "/live<id>", then "/live<id>-1" ...
    void addLiveChannel(int id, const QString& programme = QString(), int streams = 1)
    {
        IcyServer::Route route;
        route.body =
            readAll(programme.isEmpty() ? toneFile(m_dir.path(), "live.mp3", 4.0) : programme);
        route.loop = true;
        route.bytesPerSecond = 16000;
        route.burstBytes = 32 * 1024;
        route.metaInterval = 8192;
        route.metaBlocks = {IcyServer::streamTitle("Artist - Song")};
        Fixture::station(id, QStringLiteral("Station %1").arg(id));
        Fixture::channel(id, id, QStringLiteral("Channel %1").arg(id));
        for (int i = 0; i < streams; ++i) {
            const QString path = i == 0 ? QStringLiteral("/live%1").arg(id)
                                        : QStringLiteral("/live%1-%2").arg(id).arg(i);
            m_server->setRoute(path.toUtf8(), route);
            Fixture::stream(id * 10 + i, id, m_server->url(path), 2, 128 - i);
        }
    }
    // Plays a fresh live channel (the catalogue caches a channel with its streams) and returns
    // its id.
    int playLive()
    {
        const int id = ++m_lastLiveId;
        addLiveChannel(id);
        control()->playChannel(id);
        [&] { QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 15000); }();
        return id;
    }
    QString timeShiftPath(int n) const
    {
        return Folders::getPath(2) + QStringLiteral("playfile_%1.mp3").arg(n);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(Fixture::openDatabase());
        m_encoderFolder = AppPaths::programFolder();
        QVERIFY(
            QFile::copy(Mp3Fixture::libraryPath(), m_encoderFolder + cLameMP3::libraryFileName()));
        SkinFixture::load(QStringLiteral("default"));
    }

    void init()
    {
        AppPaths::setProgramFolder(m_encoderFolder);
        m_server = std::make_unique<IcyServer>();
        m_host = std::make_unique<ControlHost>();
        m_host->control = new PlayerControl;
        connect(control(), &PlayerControl::mainPlayerChanged, this,
                [this] { m_host->playerIndices.append(control()->currentIndex()); });
        m_host->view = new PlayerView(m_host->main.get());
        m_host->view->setPlayerControl(control());
        m_host->window.view = m_host->view;
        view()->adjustToBackground();
        SkinAtlas::instance()->entryPoints()->SetupElements(view());
    }

    void cleanup()
    {
        delete m_host->control;
        m_host.reset();
        m_server.reset();
    }

    // The status table: texts of line 0, its animation and the play button, by requested type.
    void statusTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("animation");
        QTest::addColumn<bool>("playChecked");
        QTest::newRow("start") << 0 << 0 << "TEXT_STATUS_START" << true << true;
        QTest::newRow("buffering") << 0 << 5 << "TEXT_STATUS_BUFFER" << true << false;
        QTest::newRow("connecting") << 0 << 6 << "TEXT_STATUS_CONNECT" << true << false;
        QTest::newRow("station fails")
            << 0 << 3 << "TEXT_STATUS_ERROR_PLAY_STATION" << false << false;
        QTest::newRow("local file fails like a station")
            << 4 << 3 << "TEXT_STATUS_ERROR_PLAY_STATION" << false << false;
        QTest::newRow("recording source")
            << 1 << 4 << "TEXT_STATUS_ERROR_SOURCE_LOCALFILE" << false << false;
        QTest::newRow("podcast source")
            << 3 << 4 << "TEXT_STATUS_ERROR_SOURCE_PODCAST" << false << false;
    }
    void statusTable()
    {
        QFETCH(int, type);
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, animation);
        QFETCH(bool, playChecked);
        control()->setPlaytyp(type);
        emit control()->mainPlayer()->StatusChanged(status);
        QTRY_COMPARE(line(0), text);
        QCOMPARE(animated(), animation);
        QCOMPARE(checked(1), playChecked);

        // Another player's reports leave the panel alone, except the end of its recording.
        button(3)->setState(Button::Checked);
        cChannelPlayer other;
        connect(&other, &cChannelPlayer::StatusChanged, control(), &PlayerControl::OnStatus,
                Qt::QueuedConnection);
        emit other.StatusChanged(6);
        emit other.StatusChanged(8);
        QTRY_VERIFY(!checked(3));
        QCOMPARE(line(0), text);
    }

    // The status line shows the main player's buffering percent as it reports it, and only
    // while it buffers.
    void bufferingShowsTheReportedPercent()
    {
        cChannelPlayer* main = control()->mainPlayer();
        emit main->StatusChanged(5);
        emit main->BufferingProgress(40);
        QTRY_COMPARE(line(0), QStringLiteral("TEXT_STATUS_BUFFER: 40%"));
        QVERIFY(animated());

        cChannelPlayer other;
        connect(&other, &cChannelPlayer::BufferingProgress, control(),
                &PlayerControl::OnBufferingProgress, Qt::QueuedConnection);
        emit other.BufferingProgress(70);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(line(0), QStringLiteral("TEXT_STATUS_BUFFER: 40%"));
        emit main->BufferingProgress(100);
        QTRY_COMPARE(line(0), QStringLiteral("TEXT_STATUS_BUFFER: 100%"));

        // A percent queued after the end of buffering is void.
        emit main->TitleChanged(QStringLiteral("Now playing"));
        emit main->StatusChanged(1);
        emit main->BufferingProgress(90);
        QTRY_COMPARE(line(0), QStringLiteral("Now playing"));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(line(0), QStringLiteral("Now playing"));
    }

    // Stop while the player connects or buffers leaves no "connecting" or "buffering" behind:
    // the line shows the last title, without the animation; a title shown stays. A stream's
    // title may come while it buffers: it ends the animation, and the percent shows after it.
    // The stop slot is the button.
    void stopEndsTheBusyLine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("titleWhileBuffering");
        QTest::addColumn<QString>("busyLine"); // before the stop
        QTest::addColumn<bool>("bySlot");
        const QString song = QStringLiteral("Artist - Song");
        const QString percent = QStringLiteral("TEXT_STATUS_BUFFER: 7%");
        QTest::newRow("connecting") << 6 << QString() << false << "TEXT_STATUS_CONNECT" << false;
        QTest::newRow("buffering") << 5 << QString() << false << percent << false;
        QTest::newRow("buffering after a title") << 5 << song << false << percent << false;
        QTest::newRow("title while buffering") << 5 << song << true << percent << false;
        QTest::newRow("playing") << 1 << song << false << song << false;
        QTest::newRow("buffering, stop slot") << 5 << song << false << percent << true;
    }
    void stopEndsTheBusyLine()
    {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(bool, titleWhileBuffering);
        QFETCH(QString, busyLine);
        QFETCH(bool, bySlot);
        cChannelPlayer* main = control()->mainPlayer();
        if (!title.isEmpty() && !titleWhileBuffering) {
            emit main->TitleChanged(title);
            QTRY_COMPARE(line(0), title);
        }
        emit main->StatusChanged(status);
        if (titleWhileBuffering)
            emit main->TitleChanged(title);
        emit main->BufferingProgress(7);
        QTRY_COMPARE(line(0), busyLine);
        QCOMPARE(animated(), status != 1 && !titleWhileBuffering);
        if (bySlot)
            control()->OnStopButton();
        else
            press(2);
        QCOMPARE(line(0), title);
        QVERIFY(!animated());
        // Reports the player queued before it stopped are void.
        emit main->StatusChanged(6);
        emit main->StatusChanged(5);
        emit main->BufferingProgress(9);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(line(0), title);
    }

    void timeAndBitrateLines()
    {
        control()->OnTimeChangedQueued(3725, 7200);
        QCOMPARE(line(2), QStringLiteral("01:02:05"));
        QCOMPARE(line(3), QStringLiteral("02:00:00"));
        // A newer time is pending: the older queued one is not painted.
        control()->OnTimeChanged(10, 20);
        control()->OnTimeChangedQueued(9, 20);
        QCOMPARE(line(2), QStringLiteral("01:02:05"));
        control()->OnTimeChangedQueued(10, 20);
        QCOMPARE(line(2), QStringLiteral("00:00:10"));
        QCOMPARE(PlayerControl::timeText(100 * 3600 + 1), QStringLiteral("100:00:01"));
        control()->OnBitrateChanged(128);
        QCOMPARE(line(4), QStringLiteral("128 TEXT_KBIT"));
    }

    void channelPlaysStopsAndMutes()
    {
        const int id = playLive();
        QCOMPARE(line(1), QStringLiteral("Station %1 - Channel %1").arg(id));
        QCOMPARE(control()->getPlaytyp(), 1);
        QVERIFY(checked(1));
        QTRY_COMPARE(line(4), QStringLiteral("128 TEXT_KBIT"));
        QVERIFY(control()->loudspeaker()->IsOpen());
        QCOMPARE(getLastRecentChannel()->getId(), id);

        press(2);
        QCOMPARE(control()->getPlaytyp(), 0);
        QTRY_VERIFY(!checked(1));
        QTRY_VERIFY(!control()->mainPlayer()->IsRequestActive());

        // Play restarts the channel on a fresh player.
        const int players = m_host->playerIndices.size();
        press(1);
        QCOMPARE(m_host->playerIndices.size(), players + 1);
        QTRY_VERIFY(control()->mainPlayer()->IsRequestActive());
        QTRY_COMPARE(control()->getPlaytyp(), 1);

        press(145);
        QVERIFY(control()->loudspeaker()->isMuted());
        press(145);
        QVERIFY(!control()->loudspeaker()->isMuted());

        control()->OnVolumeChanged(70);
        QCOMPARE(Database::instance()->getSysVal("lastVolume", true), QStringLiteral("70"));
        QVERIFY(Fixture::value("select value from sys_val where key='lastVolume'").toString() !=
                QStringLiteral("70"));
        // The slider's default place plays at unity gain.
        QCOMPARE(control()->loudspeaker()->volume(), 1.0f);
    }

    // When the program ends the controller stops every player it owns: the main one and one it
    // replaced that still plays.
    void closingStopsEveryPlayer()
    {
        playLive();
        cChannelPlayer* previous = control()->replaceChannelPlayer();
        const auto dispose =
            qScopeGuard([this, previous] { control()->deleteChannelPlayer(previous); });
        QVERIFY(previous->IsRequestActive());
        const int id = playLive();
        cChannelPlayer* main = control()->mainPlayer();
        QTRY_VERIFY_WITH_TIMEOUT(main->IsRequestActive(), 15000);
        control()->applicationClosing();
        QTRY_VERIFY_WITH_TIMEOUT(!previous->IsRequestActive(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!main->IsRequestActive(), 10000);
        QCOMPARE(control()->channelId(), id);
    }

    // The panel's level meter takes the loudspeaker's levels queued.
    void levelMeterIsFedQueued()
    {
        emit control()->loudspeaker()->SpectrumChanged(0, 0, 0, 0, 0, 0, 0, 0, 80, 90);
        QCOMPARE(view()->spectrum()->level(16), 0); // not yet: the call is queued
        QTRY_COMPARE(view()->spectrum()->level(16), 80);
        QCOMPARE(view()->spectrum()->level(17), 90);
    }

    void timebarTakesTimeOnlyQueuedFromTheSource()
    {
        Timebar bar;
        bar.setTimeSource(control());
        bar.setActive(true);
        emit control()->TimeChanged(30, 100);
        QCOMPARE(bar.value(), 0);
        QTRY_COMPARE(bar.value(), 30);
        QCOMPARE(bar.maximum(), 100);
        // A report without length makes the bar inactive; the source's next report with a
        // length makes it active again (a late report of the last request must not leave it
        // dead for the next one).
        bar.OnTimeChanged(0, 0);
        QVERIFY(!bar.isEnabled());
        QCOMPARE(bar.value(), 0);
        emit control()->TimeChanged(50, 200);
        QTRY_COMPARE(bar.value(), 50);
        QVERIFY(bar.isEnabled());
    }

    // Clicks as the listener makes them (press and release): mute and pause stay lit while they
    // hold, stop clears time and bit rate, and the tray's mute shows on the button too.
    void controlsShowTheirState()
    {
        m_host->main->show();
        const auto click = [this](int id) { QTest::mouseClick(button(id), Qt::LeftButton); };
        playLive();
        QTRY_COMPARE(line(4), QStringLiteral("128 TEXT_KBIT"));
        // The level meter follows the loudspeaker.
        SpectrumAnalyzer* meter = view()->spectrum();
        QVERIFY(meter);
        QTRY_VERIFY_WITH_TIMEOUT(
            [meter] {
                for (int bar = 0; bar < SpectrumAnalyzer::BarCount; ++bar)
                    if (meter->level(bar) > 0)
                        return true;
                return false;
            }(),
            10000);
        // Out of sight the meter wants no levels from the loudspeaker.
        m_host->main->hide();
        QVERIFY(!control()->loudspeaker()->levelsWanted());
        m_host->main->show();
        QVERIFY(control()->loudspeaker()->levelsWanted());

        click(145);
        QVERIFY(control()->loudspeaker()->isMuted());
        QVERIFY(checked(145));
        click(145);
        QVERIFY(!control()->loudspeaker()->isMuted());
        QVERIFY(!checked(145));
        control()->setMute(true);
        QVERIFY(checked(145));
        control()->setMute(false);

        click(182);
        QCOMPARE(control()->getPlaytyp(), 2);
        QVERIFY(checked(182));
        click(182);
        QCOMPARE(control()->getPlaytyp(), 3);
        QVERIFY(!checked(182));

        QTRY_VERIFY(!line(2).isEmpty());
        click(2);
        QCOMPARE(control()->getPlaytyp(), 0);
        QTRY_VERIFY(!checked(1));
        for (int id : {2, 3, 4})
            QVERIFY2(line(id).isEmpty(), qPrintable(line(id)));
        QTest::qWait(1200); // no late time or bit rate of the stopped player
        QCOMPARE(line(2), QString());
        QCOMPARE(line(4), QString());
    }

    // Play clicked after Stop lights the button, and it stays lit while the station plays, also
    // when the player reports its start while the mouse still holds the button down (a local
    // station starts within a click).
    void playAfterStopShowsPlaying()
    {
        m_host->main->show();
        playLive();
        QVERIFY(checked(1));
        QSignalSpy lit(control(), &PlayerControl::checkedChanged);
        const auto playLit = [&lit] {
            int count = 0;
            for (const QList<QVariant>& change : std::as_const(lit))
                count +=
                    change.at(0).value<PlayerControl::Control>() == PlayerControl::PlayControl &&
                    change.at(1).toBool();
            return count;
        };
        for (int round = 0; round < 3; ++round) {
            QTest::mouseClick(button(2), Qt::LeftButton);
            QTRY_VERIFY(!checked(1));
            QTRY_VERIFY(!control()->mainPlayer()->IsRequestActive());
            lit.clear();
            QTest::mousePress(button(1), Qt::LeftButton);
            // Lit at the press, and again by the player's start report.
            QTRY_VERIFY_WITH_TIMEOUT(playLit() >= 2, 10000);
            QTest::mouseRelease(button(1), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(line(4), QStringLiteral("128 TEXT_KBIT"), 15000);
            QVERIFY2(
                checked(1),
                qPrintable(QString("round %1: state %2").arg(round + 1).arg(button(1)->state())));
        }
    }

    // Failures are told once per play request: in the status line and by one message. A failed
    // source leaves the player stopped, so that play starts it anew.
    void failureIsToldOnce()
    {
        control()->setPlayState(PlayerControl::Playing);
        emit control()->mainPlayer()->StatusChanged(3);
        emit control()->mainPlayer()->StatusChanged(3);
        QTRY_COMPARE(line(0), QStringLiteral("TEXT_STATUS_ERROR_PLAY_STATION"));
        QCOMPARE(control()->getPlaytyp(), 0);
        QTest::qWait(100); // nothing happens: no second message
        QCOMPARE(m_host->messages, QStringList{"TEXT_STATUS_ERROR_PLAY_STATION"});
        // A new request may fail again and says so again.
        control()->OnPlayButton();
        emit control()->mainPlayer()->StatusChanged(4);
        QTRY_COMPARE(m_host->messages.size(), 2);
        QCOMPARE(m_host->messages.last(), QStringLiteral("TEXT_STATUS_ERROR_SOURCE_STATION"));
    }

    // Without a sound device the player does not go on in silence with the time counting.
    void noSoundDeviceStopsAndSaysSo()
    {
        const QByteArray device = qgetenv("QUILLMERE_AUDIO_DEVICE");
        qputenv("QUILLMERE_AUDIO_DEVICE", "quillmere_no_such_device");
        const auto restore = qScopeGuard([&] { qputenv("QUILLMERE_AUDIO_DEVICE", device); });
        const int id = ++m_lastLiveId;
        addLiveChannel(id);
        control()->playChannel(id);
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("TEXT_STATUS_ERROR_SOUNDDEVICE"), 15000);
        QCOMPARE(control()->getPlaytyp(), 0);
        QVERIFY(!checked(1));
        QTest::qWait(1500); // nothing happens: no second message, no late time
        QCOMPARE(m_host->messages, QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"});
        QVERIFY(line(2).isEmpty() || line(2) == QStringLiteral("00:00:00"));
    }

    // A sound server that ends (or freezes) while a station plays is told once within 5 s, as a
    // device that cannot be opened, while the player plays on. It waits for the server whatever the
    // listener does meanwhile: nothing, Play, or another station 2 s after the server ended
    // keeps the one message and the status line; the sound is there within 2 s of the server's
    // return without the listener acting, the message closed, the title shown and play lit.
    void aLostSoundServerIsWaitedFor_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << false << QString();
        QTest::newRow("play") << false << QStringLiteral("play");
        QTest::newRow("another station") << false << QStringLiteral("station");
        QTest::newRow("frozen") << true << QString();
    }
    void aLostSoundServerIsWaitedFor()
    {
        QFETCH(bool, frozen);
        QFETCH(QString, meanwhile);
        const bool otherStation = meanwhile == QLatin1String("station");
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        OwnSoundServer own;
        SoundServer& server = own.server;
        QVERIFY(server.start());
        const int other = ++m_lastLiveId;
        addLiveChannel(other);
        playLive();
        QElapsedTimer clock;
        clock.start();
        if (frozen)
            server.freeze();
        else
            server.kill();
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messages, QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"},
                                  5000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(line(0), QStringLiteral("TEXT_STATUS_ERROR_SOUNDDEVICE"));
        QVERIFY(checked(1));
        QTest::qWait(int(qMax<qint64>(0, 2000 - clock.elapsed())));
        if (otherStation)
            control()->playChannel(other);
        else if (!meanwhile.isEmpty())
            press(1);
        QTest::qWait(int(qMax<qint64>(0, 3000 - clock.elapsed())));
        QCOMPARE(line(0), QStringLiteral("TEXT_STATUS_ERROR_SOUNDDEVICE"));
        QVERIFY(checked(1));

        if (frozen)
            server.thaw();
        else
            QVERIFY(server.start());
        const qint64 startedAt = clock.elapsed();
        SinkRecorder sink(server.environment(), kTestSink, clock);
        QVERIFY(sink.started());
        QTRY_COMPARE_WITH_TIMEOUT(m_host->closedMessages,
                                  QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"}, 5000);
        const qint64 backIn = clock.elapsed() - startedAt;
        QVERIFY2(backIn < 2000, qPrintable(QString::number(backIn)));
        while (sink.firstFrom(startedAt, heard) < 0 && clock.elapsed() - startedAt < 5000)
            sink.record(20);
        QVERIFY2(sink.firstFrom(startedAt, heard) >= 0, "nothing heard once the server is back");
        QTRY_COMPARE(line(0), QStringLiteral("Artist - Song"));
        QCOMPARE(m_host->messages, QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"});
        QVERIFY(checked(1));
        QCOMPARE(control()->channelId(), otherStation ? other : m_lastLiveId);
        press(2);
    }

    // The mute control is the loudspeaker's stream's mute on the sound server, which keeps it for
    // the program's next stream as desktops' servers do: a mute or unmute from the desktop's
    // mixer shows on the control, the control's unmute undoes a mute from there, and another
    // station or Stop and Play plays as the control shows.
    void theMuteControlIsTheStreamsMuteOnTheServer()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        OwnSoundServer own;
        SoundServer& server = own.server;
        QVERIFY(server.start());
        QVERIFY(!server.pactl({"load-module", "module-stream-restore"}).isEmpty());
        QElapsedTimer clock;
        clock.start();
        // The mute of the one stream on the server; -1 while there is none or more than one.
        const auto serverMute = [&] {
            const QMap<int, bool> mutes = server.streamMutes();
            return mutes.size() == 1 ? int(mutes.first()) : -1;
        };
        const auto muteFromOutside = [&](bool mute) {
            const QMap<int, bool> mutes = server.streamMutes();
            return mutes.size() == 1 &&
                   !server
                        .pactl({"set-sink-input-mute", QString::number(mutes.firstKey()),
                                mute ? "1" : "0"})
                        .isEmpty();
        };
        const auto hears = [&] {
            SinkRecorder sink(server.environment(), kTestSink, clock);
            const qint64 from = clock.elapsed();
            while (sink.started() && sink.firstFrom(from, heard) < 0 &&
                   clock.elapsed() - from < 5000)
                sink.record(20);
            return sink.firstFrom(from, heard) >= 0;
        };

        playLive();
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 0, 5000);
        QVERIFY(muteFromOutside(true));
        QTRY_VERIFY_WITH_TIMEOUT(checked(145), 3000);
        QVERIFY(control()->loudspeaker()->isMuted());
        press(145);
        QVERIFY(!checked(145));
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 0, 3000);
        QVERIFY2(hears(), "silent after the unmute");

        QVERIFY(muteFromOutside(true));
        QTRY_VERIFY_WITH_TIMEOUT(checked(145), 3000);
        QVERIFY(muteFromOutside(false));
        QTRY_VERIFY_WITH_TIMEOUT(!checked(145), 3000);
        QVERIFY(!control()->loudspeaker()->isMuted());
        QVERIFY(hears());

        // Muted from outside, then another station; unmuted on the control, Stop and Play.
        QVERIFY(muteFromOutside(true));
        QTRY_VERIFY_WITH_TIMEOUT(checked(145), 3000);
        playLive();
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 1, 5000);
        QVERIFY(checked(145));
        press(145);
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 0, 3000);
        press(2);
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), -1, 5000);
        press(1);
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 0, 15000);
        QVERIFY(!checked(145));
        QVERIFY2(hears(), "silent after Stop and Play");
        // Muted on the control, Stop and Play.
        press(145);
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 1, 3000);
        press(2);
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), -1, 5000);
        press(1);
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 1, 15000);
        QVERIFY(checked(145));
        press(145);
        QTRY_COMPARE_WITH_TIMEOUT(serverMute(), 0, 3000);
        press(2);
    }

    // A server that takes connections and never answers (hung, or still starting) does not end
    // the station: its own reconnects and every try to connect wait for the server while the
    // listener is told once, and the sound is there within 2 s once a server answers.
    void aServerThatDoesNotAnswerYetIsWaitedFor()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        OwnSoundServer own;
        SoundServer& server = own.server;
        HungServer hung(server.address().mid(int(qstrlen("unix:"))));
        QVERIFY(hung.listens());
        const int id = ++m_lastLiveId;
        addLiveChannel(id);
        control()->playChannel(id);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messages, QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"},
                                  8000);
        QTest::qWait(8000); // tries to connect, each waiting for its answer
        QCOMPARE(line(0), QStringLiteral("TEXT_STATUS_ERROR_SOUNDDEVICE"));
        QVERIFY(checked(1));
        QCOMPARE(control()->getPlaytyp(), int(PlayerControl::Playing));

        hung.close();
        QVERIFY(server.start());
        QElapsedTimer clock;
        clock.start();
        SinkRecorder sink(server.environment(), kTestSink, clock);
        QVERIFY(sink.started());
        QTRY_COMPARE_WITH_TIMEOUT(m_host->closedMessages,
                                  QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"}, 5000);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        while (sink.firstFrom(0, heard) < 0 && clock.elapsed() < 5000)
            sink.record(20);
        QVERIFY2(sink.firstFrom(0, heard) >= 0, "nothing heard once the server answers");
        QTRY_COMPARE(line(0), QStringLiteral("Artist - Song"));
        QCOMPARE(m_host->messages, QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"});
        press(2);
    }

    // With a hung sound server neither a station change nor the program's end waits for it
    // on the window's thread: the change returns within 0.1 s, the end within 0.5 s.
    void aHungServerHoldsNeitherTheWindowNorTheEnd()
    {
        QTemporaryDir root;
        HungServer hung(root.filePath("hung"));
        QVERIFY(hung.listens());
        const PulseSpeaker speaker("unix:" + root.filePath("hung"));
        const int first = ++m_lastLiveId;
        addLiveChannel(first);
        const int second = ++m_lastLiveId;
        addLiveChannel(second);
        control()->playChannel(first);
        QTest::qWait(1000); // the loudspeaker connects
        QElapsedTimer timer;
        timer.start();
        control()->playChannel(second);
        QVERIFY2(timer.elapsed() < 100, qPrintable(QString::number(timer.elapsed())));
        QTest::qWait(1000);
        timer.restart();
        control()->applicationClosing();
        delete m_host->control;
        m_host->control = nullptr;
        QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
    }

    // A recording that plays while the sound server goes away waits where it was heard last:
    // its time stands still, and once a server is back it goes on from that place.
    void aFileWaitsWhereItWasHeardWhileTheServerIsAway()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        OwnSoundServer own;
        SoundServer& server = own.server;
        QVERIFY(server.start());
        control()->loudspeaker()->setVolume(1.0f);
        const auto shownSecond = [this] {
            return QTime::fromString(line(2), QStringLiteral("hh:mm:ss")).msecsSinceStartOfDay() /
                   1000;
        };
        const int id = Fixture::sendung(500, "2024-05-03T10:00:00", 30, 2, "Programme");
        const QStringList files{programmeFile(m_dir.path())};
        const QStringList titles{QStringLiteral("Programme")};
        control()->playRecording(id, &files, &titles, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shownSecond() >= 5, 15000);
        server.kill();
        const int lostAt = shownSecond();
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messages, QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"},
                                  5000);
        QTest::qWait(4000);
        QVERIFY2(shownSecond() <= lostAt + 1,
                 qPrintable(QStringLiteral("lost at %1 s, %2 s shown 4 s later")
                                .arg(lostAt)
                                .arg(shownSecond())));
        QVERIFY(checked(1));

        QVERIFY(server.start());
        QElapsedTimer clock;
        clock.start();
        SinkRecorder sink(server.environment(), kTestSink, clock);
        QVERIFY(sink.started());
        const int second = programmeHeard(sink, clock, 0).first;
        QVERIFY2(second >= 0, "nothing heard once the server is back");
        QVERIFY2(second >= lostAt - 1 && second <= lostAt + 1,
                 qPrintable(
                     QStringLiteral("lost at %1 s, heard again at %2 s").arg(lostAt).arg(second)));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->closedMessages,
                                  QStringList{"TEXT_POPUP_SOUNDDEVICE_TITEL"}, 2000);
        press(2);
    }

    // A station whose sink the desktop suspends for 4 s (a session switched away, a machine
    // asleep) reads on meanwhile: at the wake it is heard live, as late as before within 1 s,
    // without a reconnect, and nothing is told although a stall is told after 2.5 s. Its instant
    // recording, fed by the same player, holds the sound of the whole time.
    void aStationReadsOnWhileItsSinkIsSuspended()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        OwnSoundServer own;
        SoundServer& server = own.server;
        QVERIFY(server.start());
        QTemporaryDir folder;
        Database::instance()->setSysVal("AUFNAHME_ORDNER", folder.path(), false);
        cRecordingEngine engine;
        RecordingHost::setInstance(&engine);
        control()->setRecordingHandOver(&engine);
        const auto handBack = qScopeGuard([this] { control()->setRecordingHandOver(nullptr); });
        control()->loudspeaker()->setVolume(1.0f);
        control()->silenceWatch()->setTimeout(2500);
        std::atomic<int> suspensions{0};
        QObject watch;
        connect(
            control()->loudspeaker(), &cWavOutput::DeviceSuspended, &watch,
            [&suspensions](bool suspended) { suspensions += suspended ? 1 : 0; },
            Qt::DirectConnection);
        const int id = ++m_lastLiveId;
        addLiveChannel(id, programmeFile(m_dir.path()));
        control()->playChannel(id);
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(line(2) >= QStringLiteral("00:00:03"), 15000);

        QElapsedTimer clock;
        clock.start();
        press(3);
        QTRY_VERIFY_WITH_TIMEOUT(checked(3), 10000);
        std::pair<int, qint64> before;
        {
            SinkRecorder sink(server.environment(), kTestSink, clock);
            QVERIFY(sink.started());
            before = programmeHeard(sink, clock, clock.elapsed());
            QVERIFY2(before.first >= 0, "nothing heard before the suspension");
        }
        const int requests = int(m_server->requests().size());
        QVERIFY(own.suspendSink(true));
        QTRY_COMPARE_WITH_TIMEOUT(suspensions.load(), 1, 3000);
        QTest::qWait(4000);
        QVERIFY(own.suspendSink(false));
        SinkRecorder sink(server.environment(), kTestSink, clock);
        QVERIFY(sink.started());
        const std::pair<int, qint64> after = programmeHeard(sink, clock, clock.elapsed());
        QVERIFY2(after.first >= 0, "nothing heard once the sink wakes");
        // The programme went on with the clock: the second heard is as far on as the time since.
        double behind = before.first + double(after.second - before.second) / 1000 - after.first;
        behind -= kProgrammeSeconds * std::round(behind / kProgrammeSeconds);
        QVERIFY2(std::abs(behind) < 2.0,
                 qPrintable(QStringLiteral("second %1 heard, %2 s later second %3")
                                .arg(before.first)
                                .arg(double(after.second - before.second) / 1000)
                                .arg(after.first)));

        QTest::qWait(1000);
        press(3);
        const double recordedFor = double(clock.elapsed()) / 1000;
        // The recording has ended once its broadcast is stored as recorded.
        QTRY_COMPARE_WITH_TIMEOUT(
            Fixture::value("select status from pdb_sendungen where channel_id=?", {id}).toInt(),
            int(cSendung::Recorded), 10000);
        const QFileInfoList recorded = QDir(folder.path()).entryInfoList({"*.mp3"}, QDir::Files);
        QCOMPARE(recorded.size(), 1);
        const Mp3Probe probe = Mp3Probe::probe(recorded.first().filePath());
        const double recordedSound = double(probe.decodedFrames) / probe.sampleRate;
        QVERIFY2(std::abs(recordedSound - recordedFor) < 1.5,
                 qPrintable(QStringLiteral("%1 s of sound recorded in %2 s")
                                .arg(recordedSound)
                                .arg(recordedFor)));
        QCOMPARE(int(m_server->requests().size()), requests);
        QCOMPARE(m_host->messages, QStringList());
        QCOMPARE(line(0), QStringLiteral("Artist - Song"));
        QCOMPARE(suspensions.load(), 1);
        press(2);
    }

    // A station that stops sending while its sink is suspended is told once as one that does
    // not answer, as with its sink awake; the message closes once it sends again.
    void aStationThatStopsWhileItsSinkIsSuspendedIsTold()
    {
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        OwnSoundServer own;
        SoundServer& server = own.server;
        QVERIFY(server.start());
        control()->silenceWatch()->setTimeout(2500);
        playLive();
        QTRY_VERIFY_WITH_TIMEOUT(line(2) >= QStringLiteral("00:00:02"), 15000);
        QVERIFY(own.suspendSink(true));
        QTest::qWait(500);
        m_server->stallAll(8000);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->messages, QStringList{"TEXT_POPUP_NO_SOUND_TITLE"}, 8000);
        QCOMPARE(line(0), QStringLiteral("TEXT_STATUS_NO_SOUND"));
        QVERIFY(own.suspendSink(false));
        QTRY_COMPARE_WITH_TIMEOUT(m_host->closedMessages, QStringList{"TEXT_POPUP_NO_SOUND_TITLE"},
                                  15000);
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 5000);
        QCOMPARE(m_host->messages.size(), 1);
        press(2);
    }

    // A recording, and a paused station's time shift, whose sink is suspended for 3 s wait where
    // they were heard: at the wake they go on from there.
    void aFileWaitsWhereItWasWhileItsSinkIsSuspended_data()
    {
        QTest::addColumn<bool>("timeShift");
        QTest::newRow("recording") << false;
        QTest::newRow("time shift") << true;
    }
    void aFileWaitsWhereItWasWhileItsSinkIsSuspended()
    {
        QFETCH(bool, timeShift);
        if (QStandardPaths::findExecutable("pulseaudio").isEmpty())
            QSKIP("PulseAudio is not installed (scripts/install-deps)");
        OwnSoundServer own;
        SoundServer& server = own.server;
        QVERIFY(server.start());
        control()->loudspeaker()->setVolume(1.0f);
        if (timeShift) {
            const int id = ++m_lastLiveId;
            addLiveChannel(id, programmeFile(m_dir.path()));
            control()->playChannel(id);
            QTRY_VERIFY_WITH_TIMEOUT(line(2) >= QStringLiteral("00:00:02"), 15000);
            press(182);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(control()->timeShiftFile()).size() > 32000, 15000);
            press(182);
            QCOMPARE(control()->getPlaytyp(), 3);
        } else {
            const int id = Fixture::sendung(500, "2024-05-03T10:00:00", 30, 2, "Programme");
            const QStringList files{programmeFile(m_dir.path())};
            const QStringList titles{QStringLiteral("Programme")};
            control()->playRecording(id, &files, &titles, 0);
        }
        QElapsedTimer clock;
        clock.start();
        int before = -1;
        {
            SinkRecorder sink(server.environment(), kTestSink, clock);
            QVERIFY(sink.started());
            QTest::qWait(2000);
            before = programmeHeard(sink, clock, clock.elapsed()).first;
            QVERIFY2(before >= 0, "nothing heard before the suspension");
        }
        QVERIFY(own.suspendSink(true));
        QTest::qWait(3000);
        QVERIFY(own.suspendSink(false));
        SinkRecorder sink(server.environment(), kTestSink, clock);
        QVERIFY(sink.started());
        const int after = programmeHeard(sink, clock, clock.elapsed()).first;
        QVERIFY2(after >= before && after <= before + 1,
                 qPrintable(QStringLiteral("second %1 heard before the suspension, %2 after")
                                .arg(before)
                                .arg(after)));
        QCOMPARE(m_host->messages, QStringList());
        press(2);
    }

    // Stop silences the loudspeaker at once, from the press on the window's thread, not once
    // the player's thread has closed its source: the device (one that holds sound as a sound
    // card does) drops what it holds within 50 ms in 9 of 10 presses.
    void stopSilencesTheLoudspeakerAtOnce()
    {
        const QByteArray device = qgetenv("QUILLMERE_AUDIO_DEVICE");
        qputenv("QUILLMERE_AUDIO_DEVICE", "memory:paced");
        MemoryWaveOut::clear();
        const auto restore = qScopeGuard([&] { qputenv("QUILLMERE_AUDIO_DEVICE", device); });
        const int id = ++m_lastLiveId;
        addLiveChannel(id);
        QStringList delays;
        int late = 0;
        for (int round = 0; round < 10; ++round) {
            if (round == 0)
                control()->playChannel(id);
            else
                press(1);
            const qint64 from = MemoryWaveOut::playPosition();
            QTRY_VERIFY_WITH_TIMEOUT(MemoryWaveOut::playPosition() > from + 44100 / 2 * 4, 15000);
            const auto pressed = std::chrono::steady_clock::now();
            press(2);
            QTRY_VERIFY_WITH_TIMEOUT(MemoryWaveOut::lastSilenced() >= pressed, 5000);
            const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  MemoryWaveOut::lastSilenced() - pressed)
                                  .count();
            delays << QString::number(ms);
            late += ms > 50 ? 1 : 0;
            QTRY_VERIFY(!control()->mainPlayer()->IsRequestActive());
        }
        QVERIFY2(late <= 1, qPrintable("silent after (ms): " + delays.join(", ")));
    }

    // A recording that runs, planned or instant, shows its time where a live source has no
    // total time; its end takes it away. While no station plays, the record button stays out.
    void runningRecordingIsShown()
    {
        control()->setPlaytyp(0);
        QVERIFY(view()->displayWidget(3)->isHidden());
        const int id = Fixture::sendung(500, "2024-05-03T10:00:00", 60, 3, "Planned show");
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY(!view()->displayWidget(3)->isHidden());
        QVERIFY(!checked(3));
        QCOMPARE(line(3), QStringLiteral("00:00:00 TEXT_RECORDING_TIME"));
        QTRY_COMPARE_WITH_TIMEOUT(line(3), QStringLiteral("00:00:01 TEXT_RECORDING_TIME"), 5000);
        // The played time does not overwrite it.
        control()->OnTimeChangedQueued(5, 0);
        QCOMPARE(line(3).right(19), QStringLiteral("TEXT_RECORDING_TIME"));

        Fixture::exec("update pdb_sendungen set status=2 where id=?", {id});
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY(view()->displayWidget(3)->isHidden());
        QVERIFY(!checked(3));
    }

    // A running recording of another station shows whatever plays: its station and time in
    // line 3, while the record button shows that the station that plays is not recorded (an
    // episode has none). Its end gives an episode its total time back.
    void aRunningRecordingShowsWhateverPlays_data()
    {
        QTest::addColumn<bool>("episode");
        QTest::newRow("station") << false;
        QTest::newRow("podcast episode") << true;
    }
    void aRunningRecordingShowsWhateverPlays()
    {
        QFETCH(bool, episode);
        QString total;
        Fixture::exec("update pdb_sendungen set status=2 where status=3"); // earlier tests' runs
        // The episode's rows go with the test: others count the episodes heard.
        const int podcast = 80;
        const auto forget = qScopeGuard([podcast] {
            Fixture::exec("delete from pdb_podcast_folgen where podcast_id=?", {podcast});
            Fixture::exec("delete from podcast_usage where podcast_id=?", {podcast});
        });
        if (episode) {
            Fixture::exec("insert into pdb_podcasts (id,titel) values (?,?)", {podcast, "Long"});
            Fixture::exec("insert into pdb_podcast_folgen (podcast_id,titel,enclosure_url,"
                          "datei_pfad,schon_gehoert,datum) values (?,?,?,?,'false',?)",
                          {podcast, "Episode", "http://feed.invalid/long.mp3",
                           longToneFile(m_dir.path(), "long-episode.mp3"), "2024-05-08 10:00:00"});
            control()->playPodcast(podcast, 0);
            QTRY_VERIFY_WITH_TIMEOUT(line(3) >= QStringLiteral("00:19:00"), 15000);
        } else {
            playLive();
        }
        QCOMPARE(button(3)->isHidden(), episode);
        total = line(3);
        const int recorded = episode ? 531 : 530;
        Fixture::station(recorded, "Recorded");
        Fixture::channel(recorded, recorded, "Recorded channel");
        const int show = Fixture::sendung(recorded, "2024-05-08T10:00:00", 60, 3, "Planned show");
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY2(line(3).startsWith(QStringLiteral("TEXT_RECORDING_STATION")),
                     qPrintable(line(3)));
        QVERIFY(!view()->displayWidget(3)->isHidden());
        QCOMPARE(button(3)->isHidden(), episode);
        QVERIFY(!checked(3));
        // The played time goes on without taking line 3 back.
        const QString played = line(2);
        QTRY_VERIFY_WITH_TIMEOUT(line(2) > played, 10000);
        QVERIFY2(line(3).startsWith(QStringLiteral("TEXT_RECORDING_STATION")), qPrintable(line(3)));
        // An episode is no station: a press records nothing.
        if (episode) {
            const int broadcasts = Fixture::count("pdb_sendungen");
            press(3);
            QVERIFY(!checked(3));
            QVERIFY(!control()->mainPlayer()->IsRecording());
            QCOMPARE(Fixture::count("pdb_sendungen"), broadcasts);
        }

        Fixture::exec("update pdb_sendungen set status=2 where id=?", {show});
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY(!line(3).startsWith(QStringLiteral("TEXT_RECORDING_STATION")));
        QVERIFY(!checked(3));
        QCOMPARE(button(3)->isHidden(), episode);
        if (episode)
            QCOMPARE(line(3), total);
        else
            QVERIFY(view()->displayWidget(3)->isHidden());
        press(2);
    }

    // The help button opens the help page that ships beside the program; a desktop that cannot
    // open it is named in one notice.
    void helpOpensTheShippedPage_data()
    {
        QTest::addColumn<bool>("desktopOpens");
        QTest::addColumn<QStringList>("notices");
        QTest::newRow("opened") << true << QStringList();
        QTest::newRow("no browser") << false << QStringList{"TEXT_POPUP_NO_BROWSER_TITEL"};
    }
    void helpOpensTheShippedPage()
    {
        QFETCH(bool, desktopOpens);
        QFETCH(QStringList, notices);
        m_host->opened.clear();
        m_host->notices.clear();
        m_host->desktopOpens = desktopOpens;
        press(178);
        m_host->desktopOpens = true;
        QCOMPARE(m_host->opened,
                 QList<QUrl>{QUrl::fromLocalFile(Folders::getPath(4) + "hilfe.html")});
        QCOMPARE(m_host->notices, notices);
        QFile page(QCoreApplication::applicationDirPath() + "/hilfe.html");
        QVERIFY(page.open(QIODevice::ReadOnly));
        QVERIFY(page.readAll().contains("lang=\"de\""));
    }

    void channelWithoutStreamsIsFetched()
    {
        Fixture::station(501, "Silent");
        Fixture::channel(501, 501, "Silent");
        control()->playChannel(501);
        QCOMPARE(m_host->updateRequests, QList<int>{501});
        QCOMPARE(control()->getPlaytyp(), 0);
        QVERIFY(m_host->droppedFetches.isEmpty());

        // Another station leaves the wait; an own station without a row is not the
        // catalogue's to bring: told at once, nothing asked.
        m_host->messages.clear();
        control()->playChannel(kUserStationOffset + 501);
        QCOMPARE(m_host->droppedFetches, QList<int>{501});
        QCOMPARE(m_host->updateRequests, QList<int>{501});
        QCOMPARE(m_host->messages, QStringList{"TEXT_STATUS_ERROR_OWN_STATION_MISSING"});
        QCOMPARE(control()->getPlaytyp(), 0);
        control()->OnStopButton();
        QCOMPARE(m_host->droppedFetches, QList<int>{501});
    }

    void recordingPlaysItsPartsInOrder()
    {
        const int id = Fixture::sendung(500, "2024-05-01T10:00:00", 30, 2, "Morning show");
        for (int part = 0; part < 3; ++part)
            Fixture::file(id, toneFile(m_dir.path(), QStringLiteral("part%1.mp3").arg(part), 0.5),
                          part);
        control()->playRecording(id);
        QCOMPARE(control()->playtyp(), 1);
        QCOMPARE(control()->currentIndex(), 0);
        QVERIFY(disabled(183));
        QVERIFY(!disabled(184));
        QVERIFY(!view()->displayWidget(4)->isVisible() || !view()->isVisible());
        // Back at the first part does nothing.
        const int players = m_host->playerIndices.size();
        press(183);
        QCOMPARE(m_host->playerIndices.size(), players);

        QTRY_COMPARE_WITH_TIMEOUT(control()->getPlaytyp(), 0, 15000);
        QCOMPARE(control()->currentIndex(), 2);
        QCOMPARE(m_host->playerIndices.mid(players), (QList<int>{1, 2}));
        QVERIFY(!checked(1));
        // Forward at the last part does nothing.
        press(184);
        QCOMPARE(m_host->playerIndices.size(), players + 2);
        QCOMPARE(Fixture::value("select schon_gehoert from pdb_sendungen where id=?", {id}), 1);

        // An index past the end starts the last part; a one-part list has neither direction.
        const QStringList one{toneFile(m_dir.path(), "single.mp3", 0.5)};
        control()->playRecording(id, &one, nullptr, 5);
        QCOMPARE(control()->currentIndex(), 0);
        QVERIFY(disabled(183) && disabled(184));
        QTRY_COMPARE_WITH_TIMEOUT(control()->getPlaytyp(), 0, 15000);
    }

    void stopOnAListDoesNotAdvance()
    {
        const int id = Fixture::sendung(500, "2024-05-02T10:00:00", 30, 2, "Long show");
        QStringList files;
        for (int part = 0; part < 2; ++part)
            files << toneFile(m_dir.path(), QStringLiteral("long%1.mp3").arg(part), 0.5);
        const QStringList titles{"First", "Second"};
        AppPaths::setProgramFolder(m_encoderFolder);
        control()->playRecording(id, &files, &titles, 0);
        QCOMPARE(line(0), QStringLiteral("First"));
        press(2);
        const int players = m_host->playerIndices.size();
        QTest::qWait(500); // nothing happens: no player starts
        QCOMPARE(control()->getPlaytyp(), 0);
        QCOMPARE(m_host->playerIndices.size(), players);
    }

    void livePauseRecordsAndResumesTheTimeShiftFile()
    {
        // A foreign file of that name is never overwritten.
        QFile foreign(timeShiftPath(0));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("keep");
        foreign.close();

        const int id = playLive();
        press(182);
        QCOMPARE(control()->getPlaytyp(), 2);
        QCOMPARE(control()->timeShiftFile(), timeShiftPath(1));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(timeShiftPath(1)).size() > 16000, 15000);
        QCOMPARE(readAll(timeShiftPath(0)), QByteArray("keep"));
        QVERIFY(control()->timeShiftRecorder());

        press(182); // resume: the growing file plays
        QCOMPARE(control()->getPlaytyp(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(control()->mainPlayer()->IsRequestActive(), 15000);
        QVERIFY(!checked(182));

        press(2);
        QCOMPARE(control()->getPlaytyp(), 0);
        QVERIFY(!control()->timeShiftRecorder());
        QTRY_VERIFY(!QFile::exists(timeShiftPath(1)));
        QVERIFY(QFile::remove(timeShiftPath(0)));

        // The next pause takes number 0 again.
        control()->playChannel(id);
        QTRY_COMPARE_WITH_TIMEOUT(control()->getPlaytyp(), 1, 15000);
        press(182);
        QCOMPARE(control()->timeShiftFile(), timeShiftPath(0));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(timeShiftPath(0)), 15000);
        delete m_host->control; // deleted at exit too
        m_host->control = nullptr;
        QVERIFY(!QFile::exists(timeShiftPath(0)));
    }

    void pauseWithoutEncoderGoesBackLive()
    {
        QTemporaryDir empty;
        AppPaths::setProgramFolder(empty.path() + QLatin1Char('/'));
        LogCapture log;
        playLive();
        press(182);
        QCOMPARE(control()->getPlaytyp(), 2);
        QVERIFY(control()->timeShiftFile().isEmpty());
        QVERIFY(!control()->timeShiftRecorder());
        QVERIFY(log.contains("pause without time shift"));
        QVERIFY(QDir(Folders::getPath(2)).entryList({"playfile_*"}).isEmpty());
        press(182);
        QTRY_COMPARE_WITH_TIMEOUT(control()->getPlaytyp(), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(control()->mainPlayer()->IsRequestActive(), 15000);
    }

    void instantRecordingCreatesABroadcastAndAFile()
    {
        QTemporaryDir folder;
        Database::instance()->setSysVal("AUFNAHME_ORDNER", folder.path(), false);
        cRecordingEngine engine;
        RecordingHost::setInstance(&engine);
        control()->setRecordingHandOver(&engine);
        const auto handBack = qScopeGuard([this] { control()->setRecordingHandOver(nullptr); });
        press(3); // nothing plays: nothing to record
        QVERIFY(!checked(3));
        const int id = playLive();
        const int before = Fixture::count("pdb_sendungen");
        press(3);
        QTRY_VERIFY_WITH_TIMEOUT(checked(3), 10000);
        QCOMPARE(Fixture::count("pdb_sendungen"), before + 1);
        QCOMPARE(Fixture::value("select channel_id from pdb_sendungen order by id desc"), id);
        const auto recorded = [&folder] {
            return QDir(folder.path()).entryInfoList({"*.mp3"}, QDir::Files);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!recorded().isEmpty() && recorded().first().size() > 0, 10000);
        press(3);
        QTRY_VERIFY_WITH_TIMEOUT(!checked(3), 10000);
        QCOMPARE(recorded().size(), 1);
        press(2);
        QTRY_VERIFY(!control()->mainPlayer()->IsRequestActive());
    }

    // Station A is recorded, B chosen and A's recording kept: the record button shows whether
    // the station that plays is being recorded, line 3 names every recording that runs, and a
    // press records the station that plays or ends its recording, never another one.
    void theRecordButtonShowsTheStationThatPlays()
    {
        QTemporaryDir folder;
        Database::instance()->setSysVal("AUFNAHME_ORDNER", folder.path(), false);
        cRecordingEngine engine;
        RecordingHost::setInstance(&engine);
        control()->setRecordingHandOver(&engine);
        const auto handBack = qScopeGuard([this] { control()->setRecordingHandOver(nullptr); });
        Fixture::exec("update pdb_sendungen set status=2 where status=3"); // earlier tests' runs
        view()->displayWidget(3)->resize(600, view()->displayWidget(3)->height());
        const auto name = [](int id) { return QStringLiteral("Station %1 - Channel %1").arg(id); };
        const auto recordingOf = [](int channel) {
            return Fixture::value("select id from pdb_sendungen where channel_id=? order by id "
                                  "desc",
                                  {channel})
                .toInt();
        };
        const auto status = [](int id) {
            return Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt();
        };
        const auto recordedBytes = [&folder] {
            qint64 bytes = 0;
            for (const QFileInfo& file : QDir(folder.path()).entryInfoList({"*.mp3"}, QDir::Files))
                bytes += file.size();
            return bytes;
        };
        const auto playsOn = [this](int channel) {
            QTRY_COMPARE(line(1), QStringLiteral("Station %1 - Channel %1").arg(channel));
            QTRY_VERIFY_WITH_TIMEOUT(line(2) > QStringLiteral("00:00:00"), 15000);
        };
        const int broadcasts = Fixture::count("pdb_sendungen");

        const int a = playLive();
        press(3);
        QTRY_VERIFY_WITH_TIMEOUT(checked(3), 10000);
        const int recordingA = recordingOf(a);
        QCOMPARE(status(recordingA), 3);
        QTRY_COMPARE(line(3).section(' ', 1), QStringLiteral("TEXT_RECORDING_TIME"));

        // B plays, A's recording runs on: out, and line 3 names A.
        const int b = ++m_lastLiveId;
        addLiveChannel(b);
        m_host->answerText = QStringLiteral("TEXT_POPUP_RECON");
        control()->playChannel(b);
        QCOMPARE(m_host->questions, QStringList{"TEXT_POPUP_STATIONCHANGE_TITEL"});
        playsOn(b);
        QTRY_VERIFY(!checked(3));
        QTRY_VERIFY2(line(3).contains(name(a)) && !line(3).contains(name(b)), qPrintable(line(3)));
        QCOMPARE(status(recordingA), 3);

        // A press on the button out records B; line 3 names both.
        press(3);
        QTRY_VERIFY_WITH_TIMEOUT(recordingOf(b) > 0 && status(recordingOf(b)) == 3, 10000);
        const int recordingB = recordingOf(b);
        QTRY_VERIFY(checked(3));
        QTRY_VERIFY2(line(3).contains(name(a)) && line(3).contains(name(b)), qPrintable(line(3)));

        // A press on the lit button ends B's recording only.
        press(3);
        QTRY_COMPARE_WITH_TIMEOUT(status(recordingB), 2, 10000);
        QTRY_VERIFY(!checked(3));
        QTRY_VERIFY2(line(3).contains(name(a)) && !line(3).contains(name(b)), qPrintable(line(3)));
        QCOMPARE(status(recordingA), 3);
        const qint64 bytes = recordedBytes();
        QTRY_VERIFY_WITH_TIMEOUT(recordedBytes() > bytes, 10000); // A's file grows on

        // Back on A, the button shows A's recording, and a press ends it.
        control()->playChannel(a);
        playsOn(a);
        QTRY_VERIFY(checked(3));
        press(3);
        QTRY_COMPARE_WITH_TIMEOUT(status(recordingA), 2, 10000);
        QTRY_VERIFY(!checked(3));
        QTRY_VERIFY(view()->displayWidget(3)->isHidden());
        QCOMPARE(m_host->questions.size(), 1);
        QCOMPARE(Fixture::count("pdb_sendungen"), broadcasts + 2); // no hidden recording
        press(2);
        QTRY_VERIFY(!control()->mainPlayer()->IsRequestActive());
    }

    void podcastEpisodesPlayAsAList()
    {
        const int podcast = 77;
        Fixture::exec("insert into pdb_podcasts (id,titel) values (?,?)", {podcast, "Talk"});
        const QStringList episodes{"Newest", "Older"};
        for (int i = 0; i < episodes.size(); ++i)
            Fixture::exec("insert into pdb_podcast_folgen (podcast_id,titel,enclosure_url,"
                          "datei_pfad,schon_gehoert,datum) values (?,?,?,?,'false',?)",
                          {podcast, episodes[i],
                           QStringLiteral("http://feed.invalid/%1.mp3").arg(i),
                           toneFile(m_dir.path(), QStringLiteral("episode%1.mp3").arg(i), 0.5),
                           QStringLiteral("2024-05-0%1 10:00:00").arg(2 - i)});
        const int players = m_host->playerIndices.size();
        control()->playPodcast(podcast, 0);
        QCOMPARE(control()->playtyp(), 3);
        QCOMPARE(line(1), QStringLiteral("Talk"));
        QCOMPARE(line(0), QStringLiteral("Newest"));
        QTRY_COMPARE_WITH_TIMEOUT(control()->getPlaytyp(), 0, 15000);
        QCOMPARE(control()->currentIndex(), 1);
        QCOMPARE(m_host->playerIndices.size(), players + 2);
        QCOMPARE(Fixture::count("pdb_podcast_folgen", "schon_gehoert='true'"), 2);
        QCOMPARE(Fixture::count("podcast_usage", "podcast_id=?", {podcast}), 2);

        // An index outside the list tells the listener.
        control()->playPodcast(podcast, 5);
        QCOMPARE(m_host->notices, QStringList{"TEXT_POPUP_PODCAST_PLAY_FAIL_TITLE"});
    }

    // A source that never sends sound: the listener is told once, in the status line and by a
    // message, while the player tries on; a source that plays is never reported.
    void silenceIsToldOnceWhileThePlayerTriesOn_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("catalogue channel") << "channel";
        QTest::newRow("own station") << "own";
        QTest::newRow("played address") << "address";
    }
    void silenceIsToldOnceWhileThePlayerTriesOn()
    {
        QFETCH(QString, source);
        IcyServer::Route dead;
        dead.answerDelayMs = 600000; // the server takes the request and never answers
        m_server->setRoute("/dead", dead);
        const QString url = m_server->url("/dead");
        control()->silenceWatch()->setTimeout(1500);
        const int id = ++m_lastLiveId;
        if (source == QLatin1String("channel")) {
            Fixture::station(id, QStringLiteral("Dead %1").arg(id));
            Fixture::channel(id, id, QStringLiteral("Channel %1").arg(id));
            Fixture::stream(id * 10, id, url, 2, 128);
            control()->playChannel(id);
        } else if (source == QLatin1String("own")) {
            Fixture::userStation(id, QStringLiteral("Own %1").arg(id), url);
            control()->playChannel(id + kUserStationOffset);
        } else {
            control()->playLocalFile(url, QStringLiteral("Address"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("TEXT_STATUS_NO_SOUND"), 10000);
        QVERIFY(control()->silenceWatch()->isTold());
        QCOMPARE(m_host->messages, QStringList{"TEXT_POPUP_NO_SOUND_TITLE"});
        // It goes on trying, and the line keeps saying that nothing comes.
        QCOMPARE(control()->getPlaytyp(), 1);
        QVERIFY(control()->mainPlayer()->IsRequestActive());
        QTest::qWait(3500); // nothing happens: no second message
        QCOMPARE(m_host->messages.size(), 1);
        QCOMPARE(line(0), QStringLiteral("TEXT_STATUS_NO_SOUND"));
        press(2);
        QVERIFY(!control()->silenceWatch()->isTold());

        // A source that plays is not reported: its first sound ends the wait.
        control()->silenceWatch()->setTimeout(SilenceWatch::DefaultMs);
        playLive();
        QVERIFY(control()->silenceWatch()->isWaiting() || !line(2).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!control()->silenceWatch()->isWaiting(), 10000);
        QVERIFY(!control()->silenceWatch()->isTold());
        QCOMPARE(m_host->messages.size(), 1);
        QCOMPARE(line(0), QStringLiteral("Artist - Song"));
    }

    // A station that sends slower than it plays fills the buffer for longer than the wait for
    // sound (its data comes in blocks about 5 s apart): while the buffer fills, nothing is told.
    void aSlowlyBufferingStationIsNotSilent()
    {
        const int id = ++m_lastLiveId;
        addLiveChannel(id);
        IcyServer::Route slow =
            IcyServer::liveRoute(readAll(toneFile(m_dir.path(), "live.mp3", 4.0)), 2048);
        slow.bytesPerSecond = 6000;
        m_server->setRoute(QStringLiteral("/live%1").arg(id).toUtf8(), slow);
        control()->silenceWatch()->setTimeout(8000);
        QList<int> times;
        QObject receiver;
        connect(control(), &PlayerControl::TimeChanged, &receiver,
                [&times](int seconds, int) { times.append(seconds); });
        control()->playChannel(id);
        QTRY_VERIFY_WITH_TIMEOUT(line(0).startsWith(QStringLiteral("TEXT_STATUS_BUFFER: ")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            control()->silenceWatch()->isTold() || (!times.isEmpty() && times.last() > 0), 30000);
        QVERIFY(!control()->silenceWatch()->isTold());
        QVERIFY(m_host->messages.isEmpty());
        press(2);
        control()->silenceWatch()->setTimeout(SilenceWatch::DefaultMs);
    }

    // A station whose server stops sending after it played, for less or for more time than a
    // connection waits for an answer: the listener is told once, as of a station that never
    // answered, the player connects again, the sound comes back within 2 s of the server
    // sending again, the message closes by itself then, and the time goes on from where it
    // stood.
    void aStallIsToldOnceAndTheTimeGoesOn_data()
    {
        QTest::addColumn<int>("stallMs");
        QTest::newRow("16 s") << 16000;
        QTest::newRow("35 s") << 35000;
    }
    void aStallIsToldOnceAndTheTimeGoesOn()
    {
        QFETCH(int, stallMs);
        control()->silenceWatch()->setTimeout(2500);
        QList<int> times;
        QObject receiver;
        connect(control(), &PlayerControl::TimeChanged, &receiver,
                [&times](int seconds, int) { times.append(seconds); });
        playLive();
        QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty() && times.last() >= 2, 15000);
        LevelSink heard;
        control()->mainPlayer()->SetOutputDevice(&heard);
        const QPointer<cChannelPlayer> player = control()->mainPlayer();
        const auto detach = qScopeGuard([&] {
            if (player)
                player->RemoveOutputDevice(&heard);
        });
        const int requests = int(m_server->requests().size());
        // Longer than a read waits for data: the stream ends and the player connects again,
        // and a new connection is answered once the server sends again.
        m_server->stallAll(stallMs);
        const qint64 sendsAgain = LevelSink::steadyMs() + stallMs;
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("TEXT_STATUS_NO_SOUND"), 15000);
        const int stalledAt = times.last();
        QCOMPARE(m_host->messages, QStringList{"TEXT_POPUP_NO_SOUND_TITLE"});
        QVERIFY(m_host->closedMessages.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(m_server->requests().size() > requests, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(heard.firstWriteFrom(sendsAgain) >= 0, stallMs + 15000);
        const qint64 late = heard.firstWriteFrom(sendsAgain) - sendsAgain;
        QVERIFY2(late <= 2000,
                 qPrintable(QStringLiteral("sound %1 ms after the server sent again").arg(late)));
        QTRY_VERIFY_WITH_TIMEOUT(times.last() >= stalledAt + 3, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 10000);
        QCOMPARE(m_host->messages.size(), 1);
        QCOMPARE(m_host->closedMessages, QStringList{"TEXT_POPUP_NO_SOUND_TITLE"});
        QVERIFY(!control()->silenceWatch()->isTold());
        for (int i = 1; i < times.size(); ++i)
            QVERIFY2(
                times[i] >= times[i - 1],
                qPrintable(QString("%1 after %2 at %3").arg(times[i]).arg(times[i - 1]).arg(i)));
        press(2);
    }

    // A station of three streams whose server pauses twice, a while apart: once the sound has
    // stopped line 0 says that the player buffers, then (each drop-out told once) that nothing
    // comes until the server sends again, never the song title; the title and the message's
    // close come with the sound.
    void everyDropOutIsToldOnceAndClosedWhenTheSoundIsBack_data()
    {
        QTest::addColumn<int>("dropOutMs");
        // The reader waits on: no reconnect.
        QTest::newRow("6 s") << 6000;
        // The stream ends and the player connects again, to the next stream.
        QTest::newRow("14 s") << 14000;
    }
    void everyDropOutIsToldOnceAndClosedWhenTheSoundIsBack()
    {
        QFETCH(int, dropOutMs);
        // From the sound stopping to the line saying that the player buffers, and from the
        // sound back to the title.
        constexpr qint64 kBufferingToldMs = 500;
        constexpr qint64 kTitleBackMs = 300;
        // A loudspeaker that plays in real time: the sound stops when the reader runs dry.
        const QByteArray device = qgetenv("QUILLMERE_AUDIO_DEVICE");
        qputenv("QUILLMERE_AUDIO_DEVICE", "memory:paced");
        MemoryWaveOut::clear();
        const auto restore = qScopeGuard([&] { qputenv("QUILLMERE_AUDIO_DEVICE", device); });
        control()->silenceWatch()->setTimeout(2500);
        QList<QPair<qint64, QString>> lines; // line 0 as it changed, with the steady time
        QObject lineWatch;
        connect(control(), &PlayerControl::lineChanged, &lineWatch,
                [&lines](PlayerControl::Line line, const QString& text) {
                    if (line == PlayerControl::StatusLine)
                        lines.append({LevelSink::steadyMs(), text});
                });
        // Line 0 as it stood at ms.
        const auto lineAt = [&lines](qint64 ms) {
            QString text;
            for (const auto& [at, shown] : std::as_const(lines))
                if (at <= ms)
                    text = shown;
            return text;
        };
        const int id = ++m_lastLiveId;
        addLiveChannel(id, QString(), 3);
        QList<int> times;
        QObject receiver;
        connect(control(), &PlayerControl::TimeChanged, &receiver,
                [&times](int seconds, int) { times.append(seconds); });
        control()->playChannel(id);
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 15000);
        LevelSink heard;
        const QPointer<cChannelPlayer> player = control()->mainPlayer();
        player->SetOutputDevice(&heard);
        const auto detach = qScopeGuard([&] {
            if (player)
                player->RemoveOutputDevice(&heard);
        });
        for (int dropOut = 1; dropOut <= 2; ++dropOut) {
            const QString at = QStringLiteral("drop-out %1: ").arg(dropOut);
            QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty() && times.last() >= 2, 15000);
            times.clear();
            m_server->stallAll(dropOutMs);
            const qint64 stalled = LevelSink::steadyMs();
            const qint64 sendsAgain = stalled + dropOutMs;
            // Until the listener is told: when the loudspeaker played last.
            qint64 position = MemoryWaveOut::playPosition();
            qint64 soundStopped = LevelSink::steadyMs();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    if (MemoryWaveOut::playPosition() != position) {
                        position = MemoryWaveOut::playPosition();
                        soundStopped = LevelSink::steadyMs();
                    }
                    return line(0) == QLatin1String("TEXT_STATUS_NO_SOUND");
                },
                15000));
            // Shortly after the sound stopped, line 0 said that the player buffers.
            const QString stoppedLine = lineAt(soundStopped + kBufferingToldMs);
            QVERIFY2(stoppedLine.startsWith(QLatin1String("TEXT_STATUS_BUFFER")),
                     qPrintable(at + QStringLiteral("line 0 shows \"%1\" %2 ms after the sound "
                                                    "stopped")
                                         .arg(stoppedLine)
                                         .arg(kBufferingToldMs)));
            QCOMPARE(m_host->messages.size(), dropOut);
            QCOMPARE(m_host->messages.last(), QStringLiteral("TEXT_POPUP_NO_SOUND_TITLE"));
            QCOMPARE(m_host->closedMessages.size(), dropOut - 1);
            // Until the server sends again, line 0 says that nothing comes.
            while (LevelSink::steadyMs() < sendsAgain - 200) {
                QVERIFY2(line(0) == QLatin1String("TEXT_STATUS_NO_SOUND"),
                         qPrintable(at + QStringLiteral("line 0 shows \"%1\" %2 ms before the "
                                                        "server sends again")
                                             .arg(line(0))
                                             .arg(sendsAgain - LevelSink::steadyMs())));
                QTest::qWait(100);
            }
            QTRY_VERIFY_WITH_TIMEOUT(heard.firstWriteFrom(sendsAgain) >= 0, 30000);
            const qint64 soundBack = heard.firstWriteFrom(sendsAgain);
            QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 10000);
            // Line 0 does not wait for the next time report: the title comes with the sound,
            // and not before it.
            qint64 titled = -1;
            for (const auto& [ms, text] : std::as_const(lines))
                if (ms > soundStopped + kBufferingToldMs && titled < 0 &&
                    text == QLatin1String("Artist - Song"))
                    titled = ms;
            QVERIFY2(titled >= soundBack - 50 && titled <= soundBack + kTitleBackMs,
                     qPrintable(at + QStringLiteral("line 0 showed the title %1 ms after the "
                                                    "sound came back")
                                         .arg(titled - soundBack)));
            QTRY_COMPARE_WITH_TIMEOUT(m_host->closedMessages.size(), dropOut, 5000);
            QCOMPARE(m_host->messages.size(), dropOut);
            QVERIFY(!control()->silenceWatch()->isTold());
        }
        press(2);
    }

    // The song title of a stream shows whatever played before, for own stations and played
    // addresses as for catalogue channels; a list's own titles stay the titles of its entries.
    void streamTitlesShowForEverySource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("own station") << "own";
        QTest::newRow("played address") << "address";
        QTest::newRow("channel after a list with titles") << "channel";
    }
    void streamTitlesShowForEverySource()
    {
        QFETCH(QString, source);
        const int id = ++m_lastLiveId;
        addLiveChannel(id);
        const QString url = m_server->url(QStringLiteral("/live%1").arg(id));
        if (source == QLatin1String("own")) {
            // A station's name is HTML: its plain text.
            Fixture::userStation(id, QStringLiteral("Own &amp; <b>%1</b>").arg(id), url);
            control()->playChannel(id + kUserStationOffset);
            QCOMPARE(line(1), QStringLiteral("Own & %1").arg(id));
        } else if (source == QLatin1String("address")) {
            control()->playLocalFile(url, QStringLiteral("Address"));
            QCOMPARE(line(1), QStringLiteral("Address"));
        } else {
            const QStringList files{toneFile(m_dir.path(), "titled.mp3", 0.5)};
            const QStringList titles{"Entry title"};
            const int show = Fixture::sendung(500, "2024-05-04T10:00:00", 30, 2, "Titled show");
            control()->playRecording(show, &files, &titles, 0);
            QCOMPARE(line(0), QStringLiteral("Entry title"));
            QTRY_COMPARE_WITH_TIMEOUT(control()->getPlaytyp(), 0, 15000);
            control()->playChannel(id);
        }
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 15000);
    }

    // A recorded broadcast plays with its title in the title line, from its row's list (the
    // files' titles) as from its own files, also a guide broadcast without a preview title, and
    // with its name as plain text.
    void aRecordingPlaysWithItsTitleAndName_data()
    {
        QTest::addColumn<bool>("fromTheList");
        QTest::addColumn<int>("preview");
        QTest::addColumn<QString>("title");
        const QString name = QString::fromUtf8("Trio Ölberg");
        QTest::newRow("list, guide broadcast without preview") << true << 0 << name;
        QTest::newRow("own files, guide broadcast without preview") << false << 0 << name;
        QTest::newRow("list, guide broadcast with preview")
            << true << 77 << QString::fromUtf8("Lieder für Ö");
    }
    void aRecordingPlaysWithItsTitleAndName()
    {
        QFETCH(bool, fromTheList);
        QFETCH(int, preview);
        QFETCH(QString, title);
        Fixture::station(540, QString::fromUtf8("Süd"));
        const auto forget = qScopeGuard([] {
            Fixture::exec("delete from rdb_stations where id=540");
            Fixture::exec("delete from rdb_channels where id=540");
        });
        Fixture::channel(540, 540, QString::fromUtf8("Klänge &amp; mehr"));
        const int id =
            Fixture::sendung(540, "2024-05-09T10:00:00", 30, 2, QString::fromUtf8("Trio Ölberg"));
        Fixture::exec("update pdb_sendungen set sendung_id=4711, vorschau_id=?, inhalt_headline=? "
                      "where id=?",
                      {preview, QString::fromUtf8("Lieder für Ö"), id});
        Fixture::file(id, toneFile(m_dir.path(), QStringLiteral("broadcast%1.mp3").arg(id), 0.5),
                      0);
        cSendung* broadcast = Database::instance()->getSendung(id);
        QVERIFY(broadcast);
        const QStringList files = broadcast->getDateien();
        const QStringList titles = broadcast->getInfoLines();
        if (fromTheList)
            control()->playRecording(id, &files, &titles, 0);
        else
            control()->playRecording(id);
        QCOMPARE(line(0), title);
        QCOMPARE(line(1), preview ? QString::fromUtf8("Lieder für Ö")
                                  : QString::fromUtf8("Süd - Klänge & mehr \"Trio Ölberg\""));
        QVERIFY2(line(1).contains(preview ? QString::fromUtf8("Lieder für Ö")
                                          : QString::fromUtf8("Trio Ölberg")),
                 qPrintable(line(1)));
        // The file's own (empty) tags do not take the title away.
        QTRY_COMPARE_WITH_TIMEOUT(control()->getPlaytyp(), 0, 15000);
        QCOMPARE(line(0), title);
    }

    // A recording of another station than the one that plays names the recorded station; the
    // one that plays is named already.
    void aRecordingOfAnotherStationNamesIt()
    {
        view()->displayWidget(3)->resize(400, view()->displayWidget(3)->height());
        Fixture::exec("update pdb_sendungen set status=2 where status=3"); // earlier tests' runs
        Fixture::station(520, "Recorded");
        Fixture::channel(520, 520, "Recorded channel");
        const int live = playLive();
        const int show = Fixture::sendung(520, "2024-05-05T10:00:00", 60, 3, "Planned show");
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY(line(3).startsWith(QStringLiteral("TEXT_RECORDING_STATION")));
        QVERIFY2(line(3).contains(QStringLiteral("Recorded - Recorded channel 00:00:")),
                 qPrintable(line(3)));
        QVERIFY(!checked(3));
        // The station that plays is the one recorded: lit, and the time says enough.
        Fixture::exec("update pdb_sendungen set channel_id=? where id=?", {live, show});
        Database::instance()->emitUpdateRecording();
        QTRY_COMPARE(line(3).section(' ', 1), QStringLiteral("TEXT_RECORDING_TIME"));
        QVERIFY(checked(3));
        Fixture::exec("update pdb_sendungen set status=2 where id=?", {show});
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY(!checked(3));
    }

    // Two recordings of one station, of another one than plays or of the one that plays, are
    // named by their broadcasts: on the narrow line (shortened) and at the pointer they differ.
    void twoRecordingsOfOneStationAreToldApart_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::newRow("another station") << false;
        QTest::newRow("the station that plays") << true;
    }
    void twoRecordingsOfOneStationAreToldApart()
    {
        QFETCH(bool, playing);
        Label* total = view()->displayWidget(3);
        // Beside the untranslated key and the time, room for about half a name.
        total->resize(420, total->height());
        Fixture::exec("update pdb_sendungen set status=2 where status=3"); // earlier tests' runs
        const int live = playLive();
        int channel = live;
        if (!playing) {
            channel = 545;
            Fixture::station(channel, "Radio Eins Berlin Brandenburg");
            Fixture::channel(channel, channel, "Kultur am Abend");
        }
        const int planned = Fixture::sendung(channel, "2024-05-05T23:00:00", 3600, 3,
                                             "Radio Eins Berlin Brandenburg, 23:00 Uhr");
        const int instant = Fixture::sendung(channel, "2024-05-05T23:17:00", 0, 3,
                                             "Radio Eins Berlin Brandenburg, 23:17 Uhr");
        const auto ended = qScopeGuard([&] {
            Fixture::exec("update pdb_sendungen set status=2 where id in (?, ?)",
                          {planned, instant});
            Database::instance()->emitUpdateRecording();
        });
        Database::instance()->emitUpdateRecording();
        QTRY_VERIFY(total->toolTip().contains('\n'));
        const QStringList all = total->toolTip().split('\n');
        QCOMPARE(all.size(), 2);
        QVERIFY2(all.first().section(' ', 0, -2) != all.last().section(' ', 0, -2),
                 qPrintable(total->toolTip()));
        // The two take turns on the line; shortened, each keeps what tells it apart.
        QSet<QString> shown;
        QStringList seen;
        QTest::qWaitFor(
            [&] {
                seen << total->text();
                if (total->text().contains(' '))
                    shown.insert(total->text().section(' ', 1, -2));
                return shown.size() == 2;
            },
            15000);
        QVERIFY2(shown.size() == 2, qPrintable(seen.join(" / ")));
        for (const QString& text : std::as_const(shown))
            QVERIFY2(text.contains(QStringLiteral("23:00")) !=
                         text.contains(QStringLiteral("23:17")),
                     qPrintable(QStringList(shown.values()).join(" / ")));
    }

    // At the total line's own width and in the program's words, two recordings taking turns on
    // it stay told apart: each keeps the part of its name that differs, readable, and fits.
    void theTotalLineKeepsWhatTellsRecordingsApart_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("one station's channels")
            << QStringList{"Radio Nordwest - Kanal 1", "Radio Nordwest - Kanal 2"}
            << QStringList{"Kanal 1", "Kanal 2"};
        QTest::newRow("apart at both ends")
            << QStringList{"Teststation 1 - Testkanal 1", "Teststation 2 - Testkanal 2"}
            << QStringList{"kanal 1", "kanal 2"};
        QTest::newRow("one station's broadcasts")
            << QStringList{"Radio Eins Berlin Brandenburg, 23:00 Uhr",
                           "Radio Eins Berlin Brandenburg, 23:17 Uhr"}
            << QStringList{"23:00", "23:17"};
        QTest::newRow("apart in the middle") << QStringList{"Radio Eins, Morgenmagazin mit Musik",
                                                            "Radio Zwei, Morgenmagazin mit Musik"}
                                             << QStringList{"Eins", "Zwei"};
        QTest::newRow("apart at the start")
            << QStringList{"Nordwestradio Kultur am Abend", QString::fromUtf8("Südwestradio "
                                                                              "Kultur am Abend")}
            << QStringList{"Nor", QString::fromUtf8("Süd")};
    }
    void theTotalLineKeepsWhatTellsRecordingsApart()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, kept);
        KeyTranslator texts;
        QVERIFY(texts.loadFromProgramFolder(QCoreApplication::applicationDirPath()));
        QCoreApplication::installTranslator(&texts);
        const auto untranslated =
            qScopeGuard([&texts] { QCoreApplication::removeTranslator(&texts); });
        Label* total = view()->displayWidget(3);
        const QList<RecordingShown> running{{names.at(0), 5}, {names.at(1), 65}};
        // Each recording holds the line for two reports.
        QStringList shown;
        for (int report = 0; report < 4; ++report) {
            emit control()->recordingsShown(running);
            shown << total->text();
        }
        const QFontMetrics metrics(total->font());
        for (int i = 0; i < 2; ++i) {
            const QString text = shown.at(2 * i);
            QVERIFY2(text.contains(kept.at(i)) && !text.contains(kept.at(1 - i)),
                     qPrintable(shown.join(" / ")));
            QVERIFY2(
                metrics.horizontalAdvance(text) <= total->width(),
                qPrintable(QStringLiteral("%1 is wider than %2 px").arg(text).arg(total->width())));
        }
    }

    // Line 3's tool tip shows the names of the recordings as they stand: a tag in a name is
    // text, and an image it names is not loaded.
    void theTotalLinesToolTipIsPlainText()
    {
        const QString picture = m_dir.filePath("big.png");
        QImage big(400, 400, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(picture));
        Label* total = view()->displayWidget(3);
        total->resize(400, total->height());
        const QString bold = "<b>Jazz</b> Welle";
        const QString image = "<img src=\"" + QUrl::fromLocalFile(picture).toString() + "\">";
        emit control()->recordingsShown({{bold, 5}, {image, 65}});
        const QStringList names{bold, image};
        QVERIFY(!total->toolTip().isEmpty());

        QWidget* host = total->window();
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host));
        const auto hidden = qScopeGuard([] { QToolTip::hideText(); });
        const QPoint at = total->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, total->mapToGlobal(at));
        QCoreApplication::sendEvent(total, &help);
        QLabel* tip = nullptr;
        QTRY_VERIFY((tip = toolTipLabel()) && tip->isVisible());
        QTextDocument shown;
        if (tip->textFormat() == Qt::RichText ||
            (tip->textFormat() == Qt::AutoText && Qt::mightBeRichText(tip->text())))
            shown.setHtml(tip->text());
        else
            shown.setPlainText(tip->text());
        const QStringList lines = shown.toPlainText().split('\n');
        QCOMPARE(lines.size(), 2);
        for (int i = 0; i < 2; ++i)
            QVERIFY2(lines.at(i).contains(names.at(i)), qPrintable(lines.at(i)));
        // Two lines of text, no picture.
        QVERIFY2(tip->sizeHint().height() < 200, qPrintable(QString::number(tip->height())));
    }

    // A click on the time bar moves the position of a recording, which plays on from there;
    // dragging the knob moves it where the knob is let go.
    void theTimeBarSeeksInARecording()
    {
        const QString file = longToneFile(m_dir.path(), "long.mp3");
        const int id = Fixture::sendung(500, "2024-05-06T10:00:00", 1200, 2, "Long recording");
        const QStringList files{file};
        // Every position the player reports (the panel paints only the newest of a backlog).
        // The receiver goes with the test, and with it the reports still queued.
        QList<int> shown;
        QObject receiver;
        control()->playRecording(id, &files, nullptr, 0);
        connect(
            control()->mainPlayer(), &cChannelPlayer::TimeChanged, &receiver,
            [&shown](int seconds, int) { shown.append(seconds); }, Qt::QueuedConnection);
        Timebar* bar = view()->timebar();
        QTRY_VERIFY_WITH_TIMEOUT(bar->isEnabled() && !shown.isEmpty() && shown.last() > 0, 15000);
        // About twenty minutes (each copy of the tone carries the encoder's padding).
        QVERIFY2(bar->maximum() >= 1190 && bar->maximum() <= 1230,
                 qPrintable(QString::number(bar->maximum())));
        QCOMPARE(line(3), PlayerControl::timeText(bar->maximum()));
        const int y = bar->height() / 2;
        // Position reports from the next one on: the first at or past the target comes at
        // once, with only earlier positions before it, and the position goes on from there.
        // Since a report index: a position at the target (or just past it) that goes on.
        const auto reaches = [&shown](int from, int target) {
            for (int i = from; i + 1 < shown.size(); ++i)
                if (shown[i] >= target && shown[i] <= target + 2 && shown[i + 1] > shown[i])
                    return true;
            return false;
        };

        // A drag from the start to a quarter seeks where the knob is let go.
        QSignalSpy seeks(bar, &Timebar::MoveToTime);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, y));
        QTest::mouseMove(bar, QPoint(bar->width() / 8, y));
        QTest::mouseMove(bar, QPoint(bar->width() / 4, y));
        const int quarter = bar->secondsAt(bar->width() / 4);
        QCOMPARE(bar->value(), quarter);
        int from = shown.size();
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, y));
        QCOMPARE(seeks.size(), 2);
        QCOMPARE(seeks.last().first().toInt(), quarter);
        QTRY_VERIFY_WITH_TIMEOUT(reaches(from, quarter), 15000);

        // A click behind the position goes back there and plays on (the position the file had
        // reached lies past it already).
        QTRY_VERIFY_WITH_TIMEOUT(shown.last() > quarter + 10, 15000);
        const int eighth = bar->secondsAt(bar->width() / 8);
        from = shown.size();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 8, y));
        QTRY_VERIFY_WITH_TIMEOUT(reaches(from, eighth), 15000);
        press(2);
    }

    // A downloaded episode and one played from its address both show their length, and the
    // time bar follows them.
    void podcastEpisodesShowTheirLength_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("downloaded") << true;
        QTest::newRow("from its address") << false;
    }
    void podcastEpisodesShowTheirLength()
    {
        QFETCH(bool, downloaded);
        const int podcast = downloaded ? 78 : 79;
        const QString file = toneFile(m_dir.path(), QStringLiteral("cast%1.mp3").arg(podcast), 60);
        IcyServer::Route route;
        route.body = readAll(file);
        route.contentLength = route.body.size();
        m_server->setRoute("/episode.mp3", route);
        Fixture::exec("insert into pdb_podcasts (id,titel) values (?,?)", {podcast, "Cast"});
        Fixture::exec("insert into pdb_podcast_folgen (podcast_id,titel,enclosure_url,"
                      "datei_pfad,schon_gehoert,datum) values (?,?,?,?,'false',?)",
                      {podcast, "Episode", m_server->url("/episode.mp3"),
                       downloaded ? file : QString(), "2024-05-07 10:00:00"});
        control()->playPodcast(podcast, 0);
        QTRY_COMPARE_WITH_TIMEOUT(line(3), QStringLiteral("00:01:00"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(view()->timebar()->isEnabled(), 15000);
        QCOMPARE(view()->timebar()->maximum(), 60);
        press(2);
    }

    // Paused live, the listener hears the programme on from where he paused it, also what the
    // player had received ahead of what was heard.
    void aLivePauseResumesWhereItWasPaused()
    {
        const int id = ++m_lastLiveId;
        addLiveChannel(id, programmeFile(m_dir.path()));
        control()->playChannel(id);
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 15000);
        LevelSink live;
        control()->mainPlayer()->SetOutputDevice(&live);
        // Some seconds in, well after the player has filled its buffer.
        QTRY_VERIFY_WITH_TIMEOUT(line(2) >= QStringLiteral("00:00:06"), 20000);
        QTRY_VERIFY(live.levels().size() >= 3);
        const QList<double> heard = live.levels();
        press(182);
        control()->timeShiftRecorder()->RemoveOutputDevice(&live);
        // Pieces of an eighth of a second each.
        const int paused = programmeSecond(median(heard.mid(heard.size() - 3)));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(control()->timeShiftFile()).size() > 32000, 15000);
        QTest::qWait(9000); // a pause of some ten seconds, as the listener makes it

        LevelSink resumed;
        control()->mainPlayer()->SetOutputDevice(&resumed);
        const auto detach =
            qScopeGuard([&] { control()->mainPlayer()->RemoveOutputDevice(&resumed); });
        press(182);
        QCOMPARE(control()->getPlaytyp(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(resumed.levels().size() >= 4, 15000);
        // The decoder's first piece may hold its start-up silence.
        const int first = programmeSecond(median(resumed.levels().mid(1, 3)));
        const int late = (first - paused + kProgrammeSeconds) % kProgrammeSeconds;
        QVERIFY2(late <= 1 || late == kProgrammeSeconds - 1,
                 qPrintable(QStringLiteral("paused in second %1 of the programme, resumed in %2")
                                .arg(paused)
                                .arg(first)));
        press(2);
    }

    // Paused live, the time-shift file goes on with the time and the title of the moment of
    // the pause.
    void theTimeShiftGoesOnWithTimeAndTitle()
    {
        playLive();
        QTRY_VERIFY_WITH_TIMEOUT(line(2) >= QStringLiteral("00:00:02"), 15000);
        press(182);
        const QString paused = line(2);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(control()->timeShiftFile()).size() > 32000, 15000);
        QStringList times;
        QObject receiver;
        connect(control(), &PlayerControl::TimeChanged, &receiver,
                [&times](int seconds, int) { times.append(PlayerControl::timeText(seconds)); });
        press(182);
        QCOMPARE(control()->getPlaytyp(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty(), 15000);
        QVERIFY2(std::all_of(times.cbegin(), times.cend(),
                             [&paused](const QString& time) { return time >= paused; }),
                 qPrintable(times.join(' ') + " before " + paused));
        QTRY_COMPARE_WITH_TIMEOUT(line(0), QStringLiteral("Artist - Song"), 5000);
        QTest::qWait(500);
        QCOMPARE(line(0), QStringLiteral("Artist - Song"));
        press(2);
    }

    void playWhileRecordingAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("keeps");
        QTest::newRow("go on recording") << "TEXT_POPUP_RECON" << true;
        QTest::newRow("dismissed") << QString() << true;
        QTest::newRow("stop recording") << "TEXT_POPUP_RECSTOP" << false;
    }
    void playWhileRecordingAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, keeps);
        const int id = playLive();
        QPointer<cChannelPlayer> recording = control()->mainPlayer();
        QTemporaryDir target;
        auto* sink = new cLameMP3(target.filePath("rec.mp3"));
        QCOMPARE(sink->LoadEncoder(128, 0, 0, 0), 1);
        recording->StartRecording(sink);
        QTRY_VERIFY(checked(3));
        m_host->answerText = answer;
        control()->playChannel(id);
        QCOMPARE(m_host->questions, QStringList{"TEXT_POPUP_STATIONCHANGE_TITEL"});
        // The new main player does not record.
        QVERIFY(control()->mainPlayer() != recording);
        QVERIFY(!control()->mainPlayer()->IsRecording());
        QTest::qWait(300); // nothing happens: the recording is not stopped
        QCOMPARE(recording && recording->IsRecording(), keeps);
        // The released player ends and is deleted once its recording has stopped.
        if (keeps)
            recording->StopRecording();
        QTRY_VERIFY_WITH_TIMEOUT(recording.isNull(), 10000);
    }
};

QL_TEST_WIDGETS_MAIN(TestPlayerControl)
#include "tst_playercontrol.moc"
