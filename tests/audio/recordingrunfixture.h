#pragma once

// Shared pieces of the recording-run tests: the engine registered with doubles for the shell
// and the deletion of finished players, planned broadcasts with their options, and the files
// a recording registered.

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
#include <QPointer>

namespace RecordingRunTest
{

// Deletes finished players on the test's thread, as the playback controller does.
class PlayerDisposal : public cChannelPlayerOwner
{
public:
    void connectApplicationClosing(cChannelPlayer*) override {}
    void deleteChannelPlayer(cChannelPlayer* player) override
    {
        ++deleted;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard = QPointer<cChannelPlayer>(player)] { delete guard.data(); },
            Qt::QueuedConnection);
    }
    std::atomic<int> deleted{0};
};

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
        engine.setPlayerOwner(&players);
        SessionHost::setInstance(&shell);
    }
    ~Rig() { delete RecordingControl::instance(); }

    PlayerDisposal players;
    ShellDouble shell;
    NoticeHostDouble notices;
    cRecordingEngine engine;
};

// Options of a broadcast: lead and overtime index, format (0 MP3, 1 WAV), split rule.
struct Options {
    int lead = 0;
    int overtime = 0;
    int format = 0;
    int schneiden = 0;
};

// A planned broadcast of the channel with its options, armed; the cached record.
inline cSendung* plan(int channelId, const QDateTime& start, int seconds, const Options& options)
{
    const int id =
        Fixture::sendung(channelId, start.toString("yyyy-MM-ddTHH:mm:ss"), seconds,
                         cSendung::Planned, QStringLiteral("Aufnahme %1").arg(channelId));
    Fixture::exec("insert into pdb_recording_settings (sendungen_id,runterfahren,"
                  "anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,schneiden) "
                  "values (?,0,?,?,?,4,?)",
                  {id, options.lead, options.overtime, options.format, options.schneiden});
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

// Checks a finished recording of one file against the time it recorded: the row holds the
// duration in whole seconds, and the file holds that audio, less at most `missing` seconds
// and plus at most `extra` seconds of audio the player had buffered before it began.
inline void verifyRecording(int id, double recorded, const QString& container, double missing,
                            double extra)
{
    const int dauer = Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt();
    QVERIFY2(dauer >= 2 && qAbs(recorded - dauer) < 1.5,
             qPrintable(QString("%1 s stored, %2 s recorded").arg(dauer).arg(recorded)));
    const QStringList paths = files(id);
    QCOMPARE(paths.size(), 1);
    QVERIFY(paths.first().endsWith("." + container));
    const Mp3Probe probe = Mp3Probe::probe(paths.first());
    QVERIFY2(probe.ok, qPrintable(probe.error));
    QCOMPARE(probe.format, container);
    QCOMPARE(probe.decodeErrors, 0);
    const double seconds = double(probe.decodedFrames) / probe.sampleRate;
    QVERIFY2(seconds >= recorded - missing && seconds <= recorded + extra,
             qPrintable(QString("%1 s of audio, %2 s recorded").arg(seconds).arg(recorded)));
}

// Waits until the scheduled recording has begun and its stop is due, and until it has
// stopped; the seconds recorded (from the recording's start to the stop).
inline double awaitScheduledRecording(cSendung* sendung)
{
    const int id = sendung->getId();
    [&] { QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recording), 20000); }();
    [&] { QTRY_VERIFY_WITH_TIMEOUT(RecordingControl::instance()->stopList().isEmpty(), 30000); }();
    const double recorded = sendung->getActualStart().msecsTo(QDateTime::currentDateTime()) / 1e3;
    [&] { QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recorded), 10000); }();
    return recorded;
}

inline double audioSeconds(const QString& path)
{
    const Mp3Probe probe = Mp3Probe::probe(path);
    return probe.ok && probe.sampleRate > 0 ? double(probe.decodedFrames) / probe.sampleRate : -1;
}

} // namespace RecordingRunTest
