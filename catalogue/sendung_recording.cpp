// The recording run of a broadcast: its window, its timers, the end and what may follow it.
#include "sendung.h"

#include "channel.h"
#include "database.h"
#include "listrefresh.h"
#include "log.h"
#include "logcategories.h"
#include "mp3presets.h"
#include "power.h"
#include "poweractions.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "recordinghost.h"
#include "sessionhost.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QDebug>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <utility>

// The index counts from 1: 4 gives 240 seconds, 7 gives 900. 0 means no widening.
int cSendung::widenSeconds(int index)
{
    static const int seconds[] = {60, 120, 180, 240, 300, 600, 900, 1800, 3600};
    return index >= 1 && index <= 9 ? seconds[index - 1] : 0;
}

// Only one of the two limits is set, and isSplitDue relies on that to choose between time and
// size. 3 gives 900 seconds, 6 gives 700 MiB (700 * 1048576 bytes). Every value outside 1 to 7
// still gets a size limit, which lies below 2^31 bytes.
cSendung::SplitLimit cSendung::splitLimit(int schneiden)
{
    static const qint64 seconds[] = {300, 600, 900, 1800, 3600};
    if (schneiden >= 1 && schneiden <= 5)
        return {seconds[schneiden - 1], 0};
    if (schneiden == 6)
        return {0, 734003200};
    if (schneiden == 7)
        return {0, 838860800};
    return {0, 2000000000};
}

cSendung::Mp3Preset cSendung::mp3Preset(int formatSetting)
{
    // A setting without a preset falls back to the defaults of Mp3Preset.
    if (const Mp3Presets::Preset* preset = Mp3Presets::find(formatSetting))
        return {preset->kbps, preset->flag, preset->fourth};
    return Mp3Preset();
}

void cSendung::computeRecordWindow(bool keepStart)
{
    const QDateTime start = dateTimeFromString(m_datum);
    // keepStart protects the start of a running recording, but a start that was never computed is
    // filled in anyway. For 20:00 with 3600 seconds, lead index 5 and overtime index 6, the window
    // runs from 19:55 to 21:10.
    if (!keepStart || !m_recordStart.isValid())
        m_recordStart = start.addSecs(-widenSeconds(m_settings.getAnfangVerlaengern()));
    m_recordEnd = start.addSecs(qint64(m_dauer) + widenSeconds(m_settings.getEndeVerlaengern()));
}

void cSendung::StartTimer()
{
    qCDebug(lcCatalogue).noquote() << QString("cSendung::StartTimer() ID:%1").arg(m_id);
    const QDateTime now = RecordingClock::now();
    qCDebug(lcCatalogue) << "Aufnahme von: " << m_datum << " jetzt" << now << "Dauer:" << m_dauer;
    computeRecordWindow(false);
    // The overtime counts here, unlike in hasEnded: a broadcast that ended 5 minutes ago with 10
    // minutes of overtime is still armed. An unreadable date makes the end invalid and stops here
    // too.
    if (!m_recordEnd.isValid() || m_recordEnd < now) {
        qCDebug(lcCatalogue).noquote()
            << QStringLiteral("cSendung::StartTimer() sendung schon vorbei...abbruch");
        return;
    }
    m_connectionErrors = 0;
    if (m_status == Recording)
        return; // a running recording is not armed again
    // A recording resumed after an interruption goes on in its next part.
    m_filePart = int(getDateien().size());
    // Only the id is handed over, so the window and the file part must be set before this call.
    RecordingControl::instance()->addStartTimer(m_id);
    qCDebug(lcCatalogue).noquote()
        << QString("cSendung::StartTimer() Start:%1 Stop:%2 ID %3")
               .arg(dateTimeToString(m_recordStart), dateTimeToString(m_recordEnd))
               .arg(m_id);
}

void cSendung::RefreshSettings()
{
    // The options come first, since the window below is computed from them.
    m_settings.load(m_id);
    qCDebug(lcCatalogue).noquote() << QString("RefreshSettings id %1").arg(m_id);
    // Serves the log line only and leaves the overtime out; the end that counts is m_recordEnd.
    const QDateTime end = dateTimeFromString(m_datum).addSecs(m_dauer);
    const qint64 secondsToEnd = RecordingClock::now().secsTo(end);
    computeRecordWindow(m_status == Recording);
    qCDebug(lcCatalogue).noquote()
        << QString("RefreshSettings id %1 stop in %2").arg(m_id).arg(secondsToEnd);
    // Must follow computeRecordWindow, so that the timer is moved to the new window.
    RecordingControl::instance()->updateTimer(m_id);
}

void cSendung::WaitForFreeSlot()
{
    qCDebug(lcCatalogue).noquote() << QString("calling OnStartRecordTimer id %1").arg(m_id);
    RecordingHost* host = RecordingHost::instance();
    if (!host) {
        qCDebug(lcCatalogue).noquote() << QString("alarm...keine Aufnahme möglich id %1").arg(m_id);
        return;
    }
    m_connectionErrors = 0;
    host->startRecording(this);
}

void cSendung::recordingStarted()
{
    // recordedLength measures from this moment when no file exists.
    m_actualStart = RecordingClock::now();
    Database::instance()->emitUpdateRecording();
    RecordingControl::instance()->addStopTimer(m_id);
}

bool cSendung::OnStopRecordTimer(bool scheduled)
{
    qCDebug(lcCatalogue).noquote() << QString("OnStopRecordTimer id %1").arg(m_id);
    // Decided before the recording is told to end. Neither way acts at once: power-off waits for
    // its countdown and suspending for a timer, so the stop below goes ahead. A stop by hand skips
    // this.
    if (scheduled)
        afterScheduledStop();
    qCDebug(lcCatalogue) << RecordingClock::now() << "aufnahme ende";
    RecordingHost* host = RecordingHost::instance();
    if (host && host->endRecording(m_id)) {
        qCDebug(lcCatalogue).noquote() << QString("aufnahme beenden id %1").arg(m_id);
        return true;
    }
    qCDebug(lcCatalogue).noquote()
        << QString("kein player zum beenden .... geht nicht!!! id%1").arg(m_id);
    return false;
}

void cSendung::afterScheduledStop()
{
    if (shutdownAfterRecording()) {
        qCDebug(lcCatalogue).noquote()
            << QString("rechner runterfahren in 10 sekunden id%1").arg(m_id);
        // The wish to power off rules out suspending: when it is refused here, or there is no
        // shell for the countdown, the machine simply stays on.
        if (!PowerActions::mayPowerOff(m_id, RecordingClock::now())) {
            qCDebug(lcCatalogue).noquote()
                << QString("andere Aufnahme läuft oder steht bevor -> kein shutdown id%1")
                       .arg(m_id);
            return;
        }
        SessionHost* shell = SessionHost::instance();
        if (!shell) {
            qCDebug(lcCatalogue).noquote()
                << QStringLiteral("kein Hauptfenster für den Countdown -> kein shutdown");
            return;
        }
        // The countdown gets a copy of the id, not this object, which may be gone when it ends.
        const int id = m_id;
        shell->startShutdownCountdown([id] { PowerActions::systemShutdown(id); });
        return;
    }
    Power* power = Power::instance();
    // Suspends only a machine that woke by itself, not one the listener is using. With this object
    // as context, the call lapses if the object is destroyed first.
    if (power && power->lastResumeWasAutomatic())
        QTimer::singleShot(PowerActions::suspendDelayMs(), this,
                           [] { PowerActions::systemSuspend(); });
}

void cSendung::saveDauerStatus()
{
    // Without an id there is no row to update, and a second call must not measure a stored
    // recording again.
    if (m_id == 0 || m_status == Recorded)
        return;
    const qint64 seconds = recordedLength();
    // The fields change only when the statement has succeeded, so memory does not run ahead of the
    // row.
    if (Sql::runNamed("update pdb_sendungen set dauer=:dauer,status=:status where id=:id ",
                      {{":dauer", seconds}, {":status", Recorded}, {":id", m_id}})
            .isActive()) {
        m_dauer = int(seconds);
        m_status = Recorded;
    }
    Database::instance()->emitUpdateRecording();
    m_settings.save(); // the broadcast keeps its options row
}

qint64 cSendung::recordedLength()
{
    // The earlier seconds are taken and cleared in one step so that they count once: 900 from
    // before an interruption and 120 since the start give 1020.
    const qint64 sinceStart =
        (m_actualStart.isValid() ? m_actualStart.secsTo(RecordingClock::now()) : 0) +
        std::exchange(m_earlierSeconds, 0);
    // The files may hold audio buffered before the start: their frames are the real length.
    bool anyFile = false;
    double inFiles = 0;
    loadDateien(); // the parts registered while it recorded
    for (const QString& path : std::as_const(m_files)) {
        if (!QFileInfo::exists(path))
            continue;
        anyFile = true;
        inFiles += recordedSeconds(path);
    }
    // One existing file is enough for the files to decide, and missing parts add nothing: 1790.4
    // and 600.3 seconds give 2391. The clock counts only when no file exists.
    return anyFile ? qRound64(inFiles) : sinceStart;
}

bool cSendung::hasRecordedFile()
{
    loadDateien();
    // The size of a missing file is 0, so no separate check for existence is needed.
    for (const QString& path : std::as_const(m_files))
        if (QFileInfo(path).size() > 0)
            return true;
    return false;
}

void cSendung::stopEngine()
{
    // The timer goes even when there is no host to cancel a run.
    RecordingControl::instance()->removeTimer(m_id);
    if (RecordingHost* host = RecordingHost::instance())
        host->cancelRecording(m_id);
}

void cSendung::AbortTimer(bool resetStatus)
{
    qCDebug(lcCatalogue).noquote() << QString("AbortTimer ID:%1").arg(m_id);
    stopEngine();
    if (resetStatus) {
        m_status = Programme;
        save(true);
    }
}

// Unlike AbortTimer this does not call the host, because the engine has already ended its run.
void cSendung::cancelAfterFailure()
{
    qCDebug(lcCatalogue).noquote() << QString("AbortTimer ID:%1").arg(m_id);
    RecordingControl::instance()->removeTimer(m_id);
    if (hasRecordedFile()) {
        // A recording resumed after an interruption keeps what it recorded before.
        m_actualStart = QDateTime();
        // A file with content exists here, so the duration comes from the files and not from the
        // failed attempt.
        saveDauerStatus();
        requestListRefresh();
        return;
    }
    m_status = Programme;
    // Not through save(): that would end the order this broadcast is the template of.
    Sql::exec("update pdb_sendungen set status=? where id=?", {m_status, m_id});
    // The direct statement above bypasses save and its announcement, so the views are told here.
    Database::instance()->emitUpdateRecording();
    requestListRefresh();
}

bool cSendung::shutdownAfterRecording()
{
    // An id of 0 is taken as options not loaded yet. RefreshSettings then also recomputes the
    // window and updates the timer.
    if (m_settings.getSendungenId() == 0)
        RefreshSettings();
    return m_settings.getRunterfahren() != 0;
}

// Channel id and date must be set before, as the name is made from both. Nothing is stored here.
void cSendung::prepareInstantRecording()
{
    const cChannel* channel = Database::instance()->getChannel(m_channelId);
    m_sendungName =
        (channel ? channel->getDisplayName() : QString()) + ", " + timeStringUhr(m_datum);
    m_filePart = 0;
    m_actualStart = RecordingClock::now();
}

void cSendung::setRecordingNow()
{
    // Set before save so that the row is written with this status; the views and RecordingControl
    // hear of it only afterwards.
    m_status = Recording;
    save(true);
    Database::instance()->emitUpdateRecording();
    RecordingControl::instance()->recordingBegan();
}

bool cSendung::isSplitDue(qint64 duration, qint64 bytes) const
{
    // Whole seconds are compared: at a limit of 900, a duration of 899.9 seconds counts as 899 and
    // is not due yet.
    const SplitLimit limit = splitLimit(m_settings.getSchneiden());
    if (limit.seconds > 0)
        return duration / 10000000 >= limit.seconds;
    return bytes >= limit.bytes;
}

QString cSendung::startNextFilePart()
{
    // Raised first, because CreateFileName looks for a free name from m_filePart upwards.
    ++m_filePart;
    return CreateFileName(Database::instance()->getChannel(m_channelId));
}

// Only the registration goes; a file on the disk is not touched. Clearing m_filesLoaded marks the
// list in memory as no longer current.
void cSendung::removeDatei(const QString& path)
{
    Sql::exec("delete from rel_sendungen_dateien where sendungen_id=? and dateiname=?",
              {m_id, path});
    m_files.removeAll(path);
    m_filesLoaded = false;
}
