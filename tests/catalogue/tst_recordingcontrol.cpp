#include "catalogfixture.h"
#include "memorypower.h"
#include "poweractions.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "recordinghost.h"
#include "sendung.h"
#include "sessionhost.h"
#include "testenv.h"
#include "texthelpers.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// Stands in for the recording engine: a started recording "records" until it is ended.
class EngineDouble : public RecordingHost
{
public:
    QStringList calls;
    bool isRecording(int) const override { return false; }
    void stopRecording(int, std::function<void()> stopped) override { stopped(); }
    void startRecording(cSendung* sendung) override
    {
        calls.append(QString("start %1").arg(sendung->getId()));
    }
    bool endRecording(int id) override
    {
        calls.append(QString("end %1").arg(id));
        return true;
    }
    void cancelRecording(int id) override { calls.append(QString("cancel %1").arg(id)); }
};

class ShellDouble : public SessionHost
{
public:
    std::function<void()> countdown;
    int countdowns = 0;
    int closed = 0;
    void startShutdownCountdown(std::function<void()> whenElapsed) override
    {
        ++countdowns;
        countdown = std::move(whenElapsed);
    }
    void closeMainWindow() override { ++closed; }
    bool GetUseTimeActive() const override { return false; }
    void SetUseTimeActive(bool) override {}
};

QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd HH:mm:ss");
}

void settings(int id, int lead, int overtime, int shutdown = 0)
{
    Fixture::exec("insert or replace into pdb_recording_settings (sendungen_id,runterfahren,"
                  "anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,schneiden) "
                  "values (?,?,?,?,0,4,0)",
                  {id, shutdown, lead, overtime});
}

// A planned broadcast with its options, armed.
cSendung* armed(const QString& datum, int dauer, int lead = 0, int overtime = 0, int shutdown = 0)
{
    const int id = Fixture::sendung(3, datum, dauer, cSendung::Planned);
    settings(id, lead, overtime, shutdown);
    cSendung* sendung = Database::instance()->getSendung(id);
    sendung->RefreshSettings();
    sendung->StartTimer();
    return sendung;
}

// A broadcast whose recording has begun: only its stop is pending.
cSendung* started(const QString& datum, int dauer, int shutdown = 0)
{
    cSendung* sendung = armed(datum, dauer, 0, 0, shutdown);
    RecordingControl::instance()->removeTimer(sendung->getId());
    RecordingControl::instance()->addStopTimer(sendung->getId());
    return sendung;
}

QList<int> ids(const QList<RecordingTimerEntry>& list)
{
    QList<int> result;
    for (const RecordingTimerEntry& entry : list)
        result.append(entry.broadcastId);
    return result;
}

// A WAV file (16-bit stereo, 44100 Hz) as a killed writer leaves it: both RIFF sizes still 0.
void killedWav(const QString& path, double seconds, const QByteArray& chunkBeforeData = {})
{
    QByteArray head("RIFF\0\0\0\0WAVEfmt ", 16);
    const auto add32 = [&head](quint32 value) {
        for (int i = 0; i < 4; ++i)
            head.append(char(value >> (8 * i)));
    };
    add32(16);
    head.append(QByteArray::fromHex("01000200")); // PCM, 2 channels
    add32(44100);
    add32(176400);
    head.append(QByteArray::fromHex("04001000")); // block 4, 16 bits
    head.append(chunkBeforeData);
    head.append("data\0\0\0\0", 8);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(head + QByteArray(int(seconds * 176400), '\0'));
}

// An MP3 file of frames (MPEG 1 layer III, 128 kbit/s, 44100 Hz: 417 bytes, 1152 samples).
void mp3File(const QString& path, int frames)
{
    QByteArray frame = QByteArray::fromHex("fffb9000");
    frame.append(QByteArray(413, '\x11'));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("ID3\3\0\0\0\0\0\0", 10) + frame.repeated(frames));
}

// Unblocks whoever still waits on the FIFOs once its time is up, by writing into them until
// stopped: a walk caught in one then returns, and the test fails instead of hanging.
class FifoWatchdog
{
public:
    FifoWatchdog(const QStringList& fifos, std::chrono::seconds after)
    {
        QList<QByteArray> names;
        for (const QString& fifo : fifos)
            names.append(QFile::encodeName(fifo));
        m_thread = std::thread([this, names, after] {
            if (names.isEmpty())
                return;
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_wake.wait_for(lock, after, [this] { return m_stopped; }))
                return;
            m_fired = true;
            // As much as the pipe takes: a reader that waits for a full buffer gets it.
            const QByteArray fill(64 * 1024, 'x');
            while (!m_stopped) {
                for (const QByteArray& name : names) {
                    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0) {
                        [[maybe_unused]] const ssize_t written =
                            ::write(fd, fill.constData(), size_t(fill.size()));
                        ::close(fd);
                    }
                }
                m_wake.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_stopped; });
            }
        });
    }
    ~FifoWatchdog() { stop(); }

    // Whether it had to unblock anything.
    bool stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopped = false;
    bool m_fired = false;
    std::thread m_thread;
};

// A sparse file of zeros: as large as asked, without taking room on the disk.
void sparseFile(const QString& path, qint64 size, const QByteArray& head = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(head), qint64(head.size()));
    QVERIFY(file.resize(size));
}

quint32 sizeAt(const QString& path, qint64 at)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(at))
        return 0;
    return qFromLittleEndian<quint32>(file.read(4).constData());
}
} // namespace

// The timer lists and the once-a-second tick, with the recording window of the broadcasts and
// what follows a recording's end.
class TestRecordingControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        m_power = qobject_cast<MemoryPower*>(Power::instance());
        QVERIFY(m_power);
    }

    void init()
    {
        Fixture::clear(Fixture::kGuideTables);
        m_now = at("2030-01-01 19:00:00");
        RecordingClock::setSource([this] { return m_now; });
        RecordingHost::setInstance(&m_engine);
        SessionHost::setInstance(&m_shell);
        m_engine.calls.clear();
        m_shell.countdown = nullptr;
        m_shell.countdowns = m_shell.closed = 0;
        m_power->clear();
        m_power->setAutomaticResume(false);
    }

    void cleanup()
    {
        delete RecordingControl::instance(); // a fresh schedule for the next test
        RecordingHost::setInstance(nullptr);
        SessionHost::setInstance(nullptr);
        RecordingClock::setSource({});
    }

    void recordingWindow_data()
    {
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("overtime");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("lead 6, overtime 9") << 6 << 9 << "2030-01-01 19:50:00"
                                            << "2030-01-01 22:00:00";
        QTest::newRow("0 and 10 widen nothing") << 0 << 10 << "2030-01-01 20:00:00"
                                                << "2030-01-01 21:00:00";
        QTest::newRow("lead 1, overtime 5") << 1 << 5 << "2030-01-01 19:59:00"
                                            << "2030-01-01 21:05:00";
    }

    void recordingWindow()
    {
        QFETCH(int, lead);
        QFETCH(int, overtime);
        QFETCH(QString, start);
        QFETCH(QString, end);
        cSendung* sendung = armed("2030-01-01T20:00:00", 3600, lead, overtime);
        QCOMPARE(sendung->getRecordStart(), at(start));
        QCOMPARE(sendung->getRecordEnd(), at(end));
        const QList<RecordingTimerEntry> starts = RecordingControl::instance()->startList();
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().time, at(start));
    }

    // A worker thread (the start's quota walk) neither makes the schedule nor touches its lists:
    // its drops reach the schedule on the schedule's own thread, and without a schedule they
    // leave nothing to make.
    void workerDropsTimersOnlyThroughTheSchedulesThread()
    {
        const int dropped = armed("2030-01-01T20:00:00", 60)->getId();
        const int kept = armed("2030-01-02T20:00:00", 60)->getId();
        RecordingControl* control = RecordingControl::instance();
        const auto onWorker = [](const std::function<void()>& work) {
            std::unique_ptr<QThread> worker(QThread::create(work));
            worker->start();
            QVERIFY(worker->wait(10000));
        };

        const RecordingControl* seen = nullptr;
        onWorker([&] {
            seen = RecordingControl::instance();
            RecordingControl::dropTimers(dropped);
        });
        QCOMPARE(seen, control);
        QCOMPARE(ids(control->startList()), QList<int>({dropped, kept})); // not yet: queued
        QTRY_COMPARE(ids(control->startList()), QList<int>{kept});

        delete control;
        seen = control;
        onWorker([&] {
            seen = RecordingControl::instance();
            RecordingControl::dropTimers(kept);
        });
        QCOMPARE(seen, nullptr);
        QCoreApplication::processEvents();
        // The schedule made now reads the planned broadcasts again.
        startRecordTimers();
        QCOMPARE(ids(RecordingControl::instance()->startList()), QList<int>({dropped, kept}));
        QVERIFY(RecordingControl::instance()->isTicking());
    }

    void endedBroadcastIsNotArmedAndStaysPlanned()
    {
        m_now = at("2030-01-01 21:00:01");
        cSendung* sendung = armed("2030-01-01T20:00:00", 3600);
        QVERIFY(RecordingControl::instance()->startList().isEmpty());
        QCOMPARE(sendung->getStatus(), int(cSendung::Planned));
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id=?", {sendung->getId()})
                     .toInt(),
                 int(cSendung::Planned));
    }

    void listsStaySortedWithOneStartPerBroadcast()
    {
        RecordingControl* control = RecordingControl::instance();
        const int late = armed("2030-01-03T20:00:00", 60)->getId();
        const int early = armed("2030-01-01T20:00:00", 60)->getId();
        const int middle = armed("2030-01-02T20:00:00", 60)->getId();
        QCOMPARE(ids(control->startList()), QList<int>({early, middle, late}));

        control->addStopTimer(middle);
        control->addStopTimer(early);
        QCOMPARE(ids(control->stopList()), QList<int>({early, middle}));
        // A new start replaces every entry of the broadcast.
        control->addStartTimer(middle);
        QCOMPARE(ids(control->startList()), QList<int>({early, middle, late}));
        QCOMPARE(ids(control->stopList()), QList<int>({early}));

        // With entries in both lists only the start moves.
        settings(early, 9, 9);
        cSendung* sendung = Database::instance()->getSendung(early);
        sendung->RefreshSettings();
        QCOMPARE(control->startList().first().time, at("2030-01-01 19:00:00"));
        QCOMPARE(control->stopList().first().time, at("2030-01-01 20:01:00"));

        control->removeTimer(early);
        QCOMPARE(ids(control->startList()), QList<int>({middle, late}));
        QVERIFY(control->stopList().isEmpty());
    }

    void dueStopsAreQueuedBeforeStartsAreTried()
    {
        RecordingControl* control = RecordingControl::instance();
        const int running = started("2030-01-01T18:00:00", 3600)->getId(); // ends at 19:00
        const int first = armed("2030-01-01T19:00:00", 60)->getId();
        const int second = armed("2030-01-01T19:00:00", 60)->getId();
        const int later = armed("2030-01-01T19:00:02", 60)->getId();

        control->OnTimer();
        // Both starts of this second ran in the tick; the stop follows 10 ms later.
        QCOMPARE(m_engine.calls,
                 QStringList({QString("start %1").arg(first), QString("start %1").arg(second)}));
        QTRY_COMPARE(m_engine.calls.size(), 3);
        QCOMPARE(m_engine.calls.last(), QString("end %1").arg(running));
        QCOMPARE(ids(control->startList()), QList<int>({later}));

        // A start already passed is started at the next tick.
        m_now = at("2030-01-01 19:05:00");
        control->OnTimer();
        QCOMPARE(m_engine.calls.last(), QString("start %1").arg(later));
        QVERIFY(control->startList().isEmpty());
    }

    void keepAwakeByDistance_data()
    {
        QTest::addColumn<int>("startInSecs"); // 0: nothing planned
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<int>("pings");
        QTest::newRow("nothing planned") << 0 << false << 60 << 0;
        QTest::newRow("start 300 s ahead: every tenth tick") << 300 << false << 30 << 3;
        QTest::newRow("start 400 s ahead: none") << 400 << false << 30 << 0;
        QTest::newRow("recording: every thirtieth tick") << 0 << true << 61 << 3;
    }

    void keepAwakeByDistance()
    {
        QFETCH(int, startInSecs);
        QFETCH(bool, recording);
        QFETCH(int, ticks);
        QFETCH(int, pings);
        if (startInSecs > 0)
            armed(dateTimeToString(m_now.addSecs(startInSecs)), 60);
        if (recording)
            Fixture::sendung(3, "2030-01-01T18:30:00", 3600, cSendung::Recording);
        RecordingControl* control = RecordingControl::instance();
        for (int i = 0; i < ticks; ++i)
            control->OnTimer();
        QCOMPARE(m_power->count("keepAwake"), pings);
    }

    // The tick rests while nothing is scheduled and nothing records, wakes for either, and
    // rests again within ten ticks once they are gone.
    void tickRestsWithNothingToWatch_data()
    {
        QTest::addColumn<QString>("watched"); // "", "start", "stop" or "recording"
        QTest::newRow("nothing") << "";
        QTest::newRow("a start armed") << "start";
        QTest::newRow("a stop armed") << "stop";
        QTest::newRow("recording by hand, no entry") << "recording";
    }
    void tickRestsWithNothingToWatch()
    {
        QFETCH(QString, watched);
        RecordingControl* control = RecordingControl::instance();
        QVERIFY(control->isTicking());
        control->OnTimer();
        QVERIFY(!control->isTicking());

        int id = 0;
        if (watched == "start") {
            id = armed(dateTimeToString(m_now.addSecs(3600)), 60)->getId();
        } else if (watched == "stop") {
            id = started("2030-01-01T18:30:00", 3600)->getId();
        } else if (watched == "recording") {
            id = Fixture::sendung(3, "2030-01-01T18:30:00", 3600, cSendung::Planned);
            Database::instance()->getSendung(id)->setRecordingNow();
        }
        QCOMPARE(control->isTicking(), id != 0);
        for (int i = 0; i < 30; ++i)
            control->OnTimer();
        QCOMPARE(control->isTicking(), id != 0);

        if (id == 0)
            return;
        control->removeTimer(id);
        Fixture::exec("update pdb_sendungen set status=? where id=?", {cSendung::Recorded, id});
        for (int i = 0; i < 10; ++i)
            control->OnTimer();
        QVERIFY(!control->isTicking());
    }

    void afterTheRecording_data()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<int>("shutdown");
        QTest::addColumn<QString>("other"); // another broadcast: "", "recording", "due", "later"
        QTest::addColumn<bool>("countdown");
        QTest::addColumn<bool>("poweredOff");

        QTest::newRow("scheduled, shutdown set") << true << 1 << "" << true << true;
        QTest::newRow("stopped by hand") << false << 1 << "" << false << false;
        QTest::newRow("scheduled, no shutdown") << true << 0 << "" << false << false;
        QTest::newRow("another recording runs") << true << 1 << "recording" << false << false;
        QTest::newRow("another due in 5 minutes") << true << 1 << "due" << false << false;
        QTest::newRow("another due in an hour") << true << 1 << "later" << true << true;
    }

    void afterTheRecording()
    {
        QFETCH(bool, scheduled);
        QFETCH(int, shutdown);
        QFETCH(QString, other);
        QFETCH(bool, countdown);
        QFETCH(bool, poweredOff);
        cSendung* sendung = started("2030-01-01T18:00:00", 3600, shutdown);
        if (other == "recording")
            Fixture::sendung(3, "2030-01-01T18:30:00", 3600, cSendung::Recording);
        else if (other == "due")
            armed("2030-01-01T19:05:00", 60);
        else if (other == "later")
            armed("2030-01-01T20:00:00", 60);

        QVERIFY(sendung->OnStopRecordTimer(scheduled));
        QCOMPARE(m_engine.calls.last(), QString("end %1").arg(sendung->getId()));
        QCOMPARE(m_shell.countdowns, countdown ? 1 : 0);
        if (m_shell.countdown)
            m_shell.countdown();
        QCOMPARE(m_power->count("powerOff"), poweredOff ? 1 : 0);
        QCOMPARE(m_power->count("suspend"), 0);
    }

    void powerOffIsCheckedAgainWhenTheCountdownEnds()
    {
        cSendung* sendung = started("2030-01-01T18:00:00", 3600, 1);
        sendung->OnStopRecordTimer(true);
        QCOMPARE(m_shell.countdowns, 1);
        // An instant recording began during the countdown.
        Fixture::sendung(3, "2030-01-01T19:00:00", 0, cSendung::Recording);
        m_shell.countdown();
        QCOMPARE(m_power->count("powerOff"), 0);
    }

    void wokenByTheAlarmSuspendsAgain()
    {
        PowerActions::setSuspendDelayMs(50);
        m_power->setAutomaticResume(true);
        cSendung* sendung = started("2030-01-01T18:00:00", 3600);
        sendung->OnStopRecordTimer(false);
        QTest::qWait(200);
        QCOMPARE(m_power->calls(), QStringList()); // not after a stop by hand
        sendung->OnStopRecordTimer(true);
        QTRY_COMPARE(m_power->count("suspend"), 1);
        QCOMPARE(m_shell.closed, 1);
        PowerActions::setSuspendDelayMs(10000);
    }

    void interruptedRecordingsResumeOrClose()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/";
        // Killed at 19:00: one window still open until 19:30, one that ended at 18:00.
        const int open = Fixture::sendung(3, "2030-01-01T18:30:00", 3600, cSendung::Recording);
        const int past = Fixture::sendung(3, "2030-01-01T17:00:00", 3600, cSendung::Recording);
        settings(open, 0, 0);
        settings(past, 0, 0);
        killedWav(path + "open_00.wav", 3);
        killedWav(path + "past_00.wav", 2);
        mp3File(path + "past_01.mp3", 100); // 2.61 s
        Fixture::file(open, path + "open_00.wav", 0);
        Fixture::file(past, path + "past_00.wav", 0);
        Fixture::file(past, path + "past_01.mp3", 1);

        cSendung::recoverInterruptedRecordings();
        const auto row = [](int id) {
            return Fixture::exec("select status,dauer from pdb_sendungen where id=?", {id});
        };
        QSqlQuery closed = row(past);
        QVERIFY(closed.next());
        QCOMPARE(closed.value(0).toInt(), int(cSendung::Recorded));
        QCOMPARE(closed.value(1).toInt(), 5); // the files' length, not the planned 3600
        QSqlQuery resumed = row(open);
        QVERIFY(resumed.next());
        QCOMPARE(resumed.value(0).toInt(), int(cSendung::Planned));
        for (const QString& name : {"open_00.wav", "past_00.wav"}) {
            const qint64 size = QFileInfo(path + name).size();
            QCOMPARE(qint64(sizeAt(path + name, 4)), size - 8);
            QCOMPARE(qint64(sizeAt(path + name, 40)), size - 44);
        }

        // Armed again with the other planned rows; its next file is the next part.
        startRecordTimers();
        QCOMPARE(ids(RecordingControl::instance()->startList()), QList<int>{open});
        cSendung* sendung = Database::instance()->getSendung(open);
        QCOMPARE(sendung->getFilePart(), 1);
        // Its duration counts the part recorded before the kill: 3 s, then 60 s in a new part.
        sendung->setActualStart(m_now);
        m_now = m_now.addSecs(60);
        mp3File(path + "open_01.mp3", 2297); // 60.0 s
        Fixture::file(open, path + "open_01.mp3", 1);
        sendung->saveDauerStatus();
        QCOMPARE(sendung->getDauer(), 63);
    }

    // A row left "recording now" whose window has passed gets its files' length however it is
    // loaded first: by the recovery at start, or before it by a list (cached) or the maintenance
    // (a copy of its own).
    void anInterruptedRecordingGetsItsFilesLength_data()
    {
        QTest::addColumn<int>("firstLoad"); // 0 the recovery, 1 cached, 2 a copy
        QTest::newRow("by the recovery at start") << 0;
        QTest::newRow("by a list before the recovery") << 1;
        QTest::newRow("by the maintenance before the recovery") << 2;
    }

    void anInterruptedRecordingGetsItsFilesLength()
    {
        QFETCH(int, firstLoad);
        QTemporaryDir dir;
        const QString path = dir.path() + "/past_00.mp3";
        mp3File(path, 383); // 10.0 s
        const int id = Fixture::sendung(3, "2030-01-01T17:00:00", 3600, cSendung::Recording);
        settings(id, 0, 0);
        Fixture::file(id, path, 0);
        if (firstLoad == 1)
            QVERIFY(Database::instance()->getSendung(id));
        else if (firstLoad == 2)
            delete Database::instance()->getSendung(id, true);
        cSendung::recoverInterruptedRecordings();
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt(),
                 int(cSendung::Recorded));
        QCOMPARE(Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt(), 10);
        QCOMPARE(Database::instance()->getSendung(id)->getDauer(), 10);
    }

    // A recording resumed after an interruption that then cannot connect keeps what it
    // recorded before, as a recording of that length.
    void aResumedRecordingThatFailsKeepsWhatItRecorded()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/open_00.mp3";
        mp3File(path, 383); // 10.0 s
        const int id = Fixture::sendung(3, "2030-01-01T18:30:00", 3600, cSendung::Recording);
        settings(id, 0, 0);
        Fixture::file(id, path, 0);
        cSendung::recoverInterruptedRecordings();
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt(),
                 int(cSendung::Planned));
        startRecordTimers();
        cSendung* sendung = Database::instance()->getSendung(id);
        sendung->cancelAfterFailure();
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt(),
                 int(cSendung::Recorded));
        QCOMPARE(Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt(), 10);
        QVERIFY(RecordingControl::instance()->startList().isEmpty());
    }

    // The stored duration is the audio the files hold, which may begin before the start was
    // noted; the clock counts only where no file was written.
    void storedDurationIsTheFilesLength_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("dauer");
        QTest::newRow("buffered audio before the start") << 880 << 23; // 22.99 s, clock 21 s
        QTest::newRow("a stream that stalled") << 383 << 10;           // 10.0 s, clock 21 s
        QTest::newRow("no file written") << -1 << 21;
    }

    void storedDurationIsTheFilesLength()
    {
        QFETCH(int, frames);
        QFETCH(int, dauer);
        QTemporaryDir dir;
        const QString path = dir.path() + "/rec_00.mp3";
        // Planned: a recording row without its player would be closed at load.
        const int id = Fixture::sendung(3, "2030-01-01T18:30:00", 3600, cSendung::Planned);
        if (frames >= 0)
            mp3File(path, frames);
        Fixture::file(id, path, 0);
        cSendung* sendung = Database::instance()->getSendung(id);
        sendung->setActualStart(m_now);
        m_now = m_now.addSecs(21);
        sendung->saveDauerStatus();
        QCOMPARE(sendung->getDauer(), dauer);
        QCOMPARE(Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt(), dauer);
    }

    // A chunk size near 4 GiB must not wrap the walk back to where it was.
    void recoveryWalkEndsAtTheFileEnd_data()
    {
        QTest::addColumn<quint32>("size");
        QTest::addColumn<double>("seconds");
        QTest::newRow("a chunk that fits") << quint32(4) << 1.0;
        QTest::newRow("0xFFFFFFF7") << quint32(0xFFFFFFF7) << 0.0;
        QTest::newRow("0xFFFFFFF8") << quint32(0xFFFFFFF8) << 0.0;
        QTest::newRow("0xFFFFFFFF") << quint32(0xFFFFFFFF) << 0.0;
        QTest::newRow("past the end") << quint32(200000) << 0.0;
    }

    void recoveryWalkEndsAtTheFileEnd()
    {
        QFETCH(quint32, size);
        QFETCH(double, seconds);
        QTemporaryDir dir;
        const QString path = dir.path() + "/crafted_00.wav";
        QByteArray chunk("LIST");
        for (int i = 0; i < 4; ++i)
            chunk.append(char(size >> (8 * i)));
        chunk.append("INFO");
        killedWav(path, 1, chunk);
        // A walk that never ends must fail the test, not hang it.
        auto walk =
            std::async(std::launch::async, [path] { return cSendung::recordedSeconds(path); });
        if (walk.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::thread([walk = std::move(walk)]() mutable { walk.wait(); }).detach();
            QFAIL("the walk over the chunks does not end");
        }
        QCOMPARE(walk.get(), seconds);
    }

    // A recording's part that is no regular file, or a damaged one, neither blocks nor holds up
    // the repair at start or the stored length at the stop: the other parts still count.
    void oddPartsNeitherBlockNorHoldUp_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("atStart");
        for (const char* kind : {"a FIFO", "a link to a FIFO", "an MP3 part of 8 GiB zeros",
                                 "a WAV head before 8 GiB of zeros"}) {
            QTest::newRow(qPrintable(QString("%1, repair at start").arg(kind))) << kind << true;
            QTest::newRow(qPrintable(QString("%1, stop").arg(kind))) << kind << false;
        }
    }

    void oddPartsNeitherBlockNorHoldUp()
    {
        QFETCH(QString, kind);
        QFETCH(bool, atStart);
        QTemporaryDir dir;
        const QString path = dir.path() + "/";
        killedWav(path + "rec_00.wav", 2);
        const QString odd = path + (kind.contains("WAV") ? "rec_01.wav" : "rec_01.mp3");
        const QString fifo = path + "pipe";
        if (kind.contains("FIFO"))
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        if (kind == "a FIFO")
            QVERIFY(QFile::rename(fifo, odd));
        else if (kind.contains("link"))
            QVERIFY(QFile::link(fifo, odd));
        else if (kind.contains("MP3"))
            sparseFile(odd, qint64(8) << 30);
        else
            sparseFile(odd, qint64(8) << 30, QByteArray("RIFF\0\0\0\0WAVE", 12));
        const int id = Fixture::sendung(3, "2030-01-01T17:00:00", 3600,
                                        atStart ? cSendung::Recording : cSendung::Planned);
        settings(id, 0, 0);
        Fixture::file(id, path + "rec_00.wav", 0);
        Fixture::file(id, odd, 1);

        QStringList fifos;
        if (kind.contains("FIFO"))
            fifos.append(kind.contains("link") ? fifo : odd);
        FifoWatchdog watchdog(fifos, std::chrono::seconds(30));
        QElapsedTimer clock;
        clock.start();
        if (atStart) {
            cSendung::recoverInterruptedRecordings();
        } else {
            cSendung* sendung = Database::instance()->getSendung(id);
            sendung->setActualStart(m_now);
            m_now = m_now.addSecs(60);
            sendung->saveDauerStatus();
        }
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(!watchdog.stop(), "a part that is no regular file was opened and blocked");
        qInfo("%s: %lld ms", qPrintable(kind), elapsed);
        // A walk byte by byte over the zeros takes many seconds.
        QVERIFY2(elapsed < 2000, qPrintable(QString("%1 ms").arg(elapsed)));
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt(),
                 int(cSendung::Recorded));
        QCOMPARE(Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt(), 2);
    }

    // Between frames the walk searches on for the next one, across its blocks; only a long
    // stretch without any ends it.
    void lengthWalkSearchesOnBetweenFrames_data()
    {
        QTest::addColumn<qint64>("gap");
        QTest::addColumn<int>("frames");
        QTest::newRow("no gap") << qint64(0) << 200;
        QTest::newRow("3 bytes") << qint64(3) << 200;
        QTest::newRow("a block and 5 bytes") << qint64(64 * 1024 + 5) << 200;
        QTest::newRow("1 MiB") << (qint64(1) << 20) << 200;
        QTest::newRow("5 MiB: the walk ends") << (qint64(5) << 20) << 100;
    }

    void lengthWalkSearchesOnBetweenFrames()
    {
        QFETCH(qint64, gap);
        QFETCH(int, frames);
        QTemporaryDir dir;
        const QString path = dir.path() + "/rec_00.mp3";
        mp3File(path, 100);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QByteArray frame = file.read(10 + 417).mid(10);
        QVERIFY(file.resize(file.size() + gap));
        QVERIFY(file.seek(file.size()));
        file.write(frame.repeated(100));
        file.close();
        QCOMPARE(qRound(cSendung::recordedSeconds(path) * 1000),
                 qRound(frames * 1152 * 1000.0 / 44100));
    }

private:
    QDateTime m_now;
    EngineDouble m_engine;
    ShellDouble m_shell;
    MemoryPower* m_power = nullptr;
};

QL_TEST_MAIN(TestRecordingControl)
#include "tst_recordingcontrol.moc"
