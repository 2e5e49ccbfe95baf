#pragma once

// Shared pieces of the recording-run tests: the engine registered with doubles for the shell
// and a count of the finished players it deleted, planned broadcasts with their options, and the
// files a recording registered.

#include "apppaths.h"
#include "cchannelplayer.h"
#include "cchannelplayerowner.h"
#include "clamemp3.h"
#include "crecordingengine.h"
#include "medialibrary.h"
#include "mp3fixtureprobe.h"
#include "noticehostdouble.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "sendung.h"
#include "sessionhost.h"
#include "tst_cstreamplayer_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

namespace RecordingRunTest
{

class ShellDouble : public SessionHost
{
public:
    bool GetUseTimeActive() const override { return false; }
    void SetUseTimeActive(bool) override {}
    void startShutdownCountdown(std::function<void()>) override {}
    void closeMainWindow() override {}
};

// The engine and its doubles, registered while the object lives.
class Rig
{
public:
    Rig()
    {
        RecordingHost::setInstance(&engine);
        QObject::connect(&engine, &cRecordingEngine::playerDeleted, [this] { ++deletedPlayers; });
        SessionHost::setInstance(&shell);
    }
    ~Rig() { delete RecordingControl::instance(); }

    ShellDouble shell;
    NoticeHostDouble notices;
    cRecordingEngine engine;
    // The finished recording players the engine, their owner, deleted.
    int deletedPlayers = 0;
};

// Options of a broadcast: lead and overtime index, format (0 MP3, 1 WAV), split rule, MP3
// quality (4: 128 kbit/s, 0: 256 kbit/s).
struct Options {
    int lead = 0;
    int overtime = 0;
    int format = 0;
    int schneiden = 0;
    int formatSetting = 4;
};

// A planned broadcast of the channel with its options, armed; the cached record.
inline cSendung* plan(int channelId, const QDateTime& start, int seconds, const Options& options)
{
    const int id =
        Fixture::sendung(channelId, start.toString("yyyy-MM-ddTHH:mm:ss"), seconds,
                         cSendung::Planned, QStringLiteral("Aufnahme %1").arg(channelId));
    Fixture::exec("insert into pdb_recording_settings (sendungen_id,runterfahren,"
                  "anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,schneiden) "
                  "values (?,0,?,?,?,?,?)",
                  {id, options.lead, options.overtime, options.format, options.formatSetting,
                   options.schneiden});
    cSendung* sendung = Database::instance()->getSendung(id);
    sendung->RefreshSettings();
    sendung->StartTimer();
    return sendung;
}

inline int storedStatus(int id)
{
    return Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt();
}

// Loads the media reader's library before the first timed recording, so that the first case
// does not spend its first second mapping FFmpeg on a busy machine.
inline void preloadMediaLibrary()
{
    QVERIFY(MediaLibrary::createReader() != nullptr);
    QVERIFY(MediaLibrary::isLoaded());
}

// Registered files of the broadcast in their order.
inline QStringList files(int id)
{
    QStringList paths;
    for (const QVariant& path : Fixture::column(
             "select dateiname from rel_sendungen_dateien where sendungen_id=? order by index_nr",
             {id}))
        paths.append(path.toString());
    return paths;
}

// When a scheduled recording ran, as the test thread saw it. The schedule's tick runs on this
// thread: the stop reached the player after the last look that found it pending, and the
// player had let go of the sink before the broadcast stored "recorded".
struct RecordingTimes {
    QDateTime plannedStart; // no stream is asked for before
    QDateTime actualStart;  // the stream plays already
    QDateTime plannedStop;  // the stop comes with the first tick after
    QDateTime stopPending;  // the last look that found the stop still due
    QDateTime stopSeen;     // the first look that found it taken
    QDateTime recordedSeen; // the broadcast stored "recorded"

    // Seconds from the recording's start to the stop.
    double recorded() const { return actualStart.msecsTo(stopSeen) / 1e3; }
    // The player let go of the sink after this.
    QDateTime earliestStop() const
    {
        return stopPending.isValid() ? qMax(plannedStop, stopPending) : plannedStop;
    }
};

// Waits until the scheduled recording has begun, its stop is due and it has stopped.
inline RecordingTimes awaitScheduledRecording(cSendung* sendung)
{
    const int id = sendung->getId();
    RecordingTimes times;
    times.plannedStart = sendung->getRecordStart();
    [&] { QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recording), 20000); }();
    times.actualStart = sendung->getActualStart();
    times.plannedStop = sendung->getRecordEnd();
    QDeadlineTimer limit(30000);
    for (;;) {
        const QDateTime look = QDateTime::currentDateTime();
        if (RecordingControl::instance()->stopList().isEmpty()) {
            times.stopSeen = look;
            break;
        }
        if (limit.hasExpired()) {
            QTest::qFail("the recording's stop never came", __FILE__, __LINE__);
            return times;
        }
        times.stopPending = look;
        QTest::qWait(20);
    }
    [&] { QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recorded), 10000); }();
    times.recordedSeen = QDateTime::currentDateTime();
    return times;
}

// The one file of a finished recording: the file has the container's format, decodes without
// error, and holds `seconds` of audio; its row holds that length in whole seconds, not the time
// recorded (`recorded`, for the message).
inline void verifyRecordedFile(int id, double recorded, const QString& container, double* seconds)
{
    const QStringList paths = files(id);
    QCOMPARE(paths.size(), 1);
    QVERIFY(paths.first().endsWith("." + container));
    const Mp3Probe probe = Mp3Probe::probe(paths.first());
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(probe.format, container);
    QCOMPARE(probe.decodeErrors, 0);
    *seconds = double(probe.decodedFrames) / probe.sampleRate;
    const int dauer = Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt();
    QVERIFY2(dauer >= 2 && qAbs(*seconds - dauer) <= 1.0,
             qPrintable(QString("%1 s stored for %2 s of audio, %3 s recorded")
                            .arg(dauer)
                            .arg(*seconds)
                            .arg(recorded)));
}

// Checks a finished recording of one file against the time it recorded: the file holds that
// audio, less at most `missing` seconds and plus at most `extra` seconds of audio the player
// had buffered before it began.
inline void verifyRecording(int id, double recorded, const QString& container, double missing,
                            double extra)
{
    double seconds = 0;
    verifyRecordedFile(id, recorded, container, &seconds);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(seconds >= recorded - missing && seconds <= recorded + extra,
             qPrintable(QString("%1 s of audio, %2 s recorded").arg(seconds).arg(recorded)));
}

inline double audioSeconds(const QString& path)
{
    const Mp3Probe probe = Mp3Probe::probe(path);
    return probe.ok && probe.sampleRate > 0 ? double(probe.decodedFrames) / probe.sampleRate : -1;
}

} // namespace RecordingRunTest
