#include "playercontrol.h"

#include "cchannelplayer.h"
#include "channelfetch.h"
#include "cwavoutput.h"
#include "database.h"
#include "logcategories.h"
#include "loudnesscurve.h"
#include "noticehost.h"
#include "playerstatus.h"
#include "sendung.h"
#include "silencewatch.h"

#include <utility>

// What the main player and the loudspeaker report: statuses, time, titles, the sound device's
// loss and return, and the failures told to the listener.

namespace
{
// Time reports queued before a seek are through after this long; a position this close to the
// target is the one the seek reached.
constexpr int kSeekSettleMs = 500;
constexpr int kSeekReached = 2;
} // namespace

// ---- reports of the player --------------------------------------------------------------

QString PlayerControl::errorText(int status) const
{
    const bool failed = status == PlayerStatus::Failed;
    if (isRecordingType())
        return failed ? tr("TEXT_STATUS_ERROR_PLAY_LOCALFILE")
                      : tr("TEXT_STATUS_ERROR_SOURCE_LOCALFILE");
    if (m_requestedType == PodcastType)
        return failed ? tr("TEXT_STATUS_ERROR_PLAY_PODCAST")
                      : tr("TEXT_STATUS_ERROR_SOURCE_PODCAST");
    return failed ? tr("TEXT_STATUS_ERROR_PLAY_STATION") : tr("TEXT_STATUS_ERROR_SOURCE_STATION");
}

void PlayerControl::OnStatus(int status)
{
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("called PlayerControl::OnStatus(%1)").arg(status);
    if (sender() != m_mainPlayer) {
        qCDebug(lcPlayback).noquote()
            << QStringLiteral("called PlayerControl::OnStatus -alter player");
        if (status == PlayerStatus::RecordingStopped) {
            m_recordings->refresh();
            showRecordControl();
            // A released player kept only for its recording has nothing left to do.
            auto* player = qobject_cast<cChannelPlayer*>(sender());
            if (player && player->disposeWhenFinished() && m_players.contains(player))
                player->Stop();
        }
        return;
    }
    // Reports already under way when the device failed would cover its message.
    if (m_request.hasNoDevice() && status != PlayerStatus::RecordingStarted &&
        status != PlayerStatus::RecordingStopped)
        return;
    // A stopped player's reports queued before its stop: play starts on a new player.
    if (m_mainStopped && (status == PlayerStatus::Started || status == PlayerStatus::Playing ||
                          status == PlayerStatus::Connecting || status == PlayerStatus::Buffering))
        return;
    switch (status) {
    case PlayerStatus::Started:
        m_refilling = false;
        showReport(tr("TEXT_STATUS_START"), true);
        emit checkedChanged(PlayControl, true);
        emit checkedChanged(StopControl, false);
        break;
    case PlayerStatus::Playing:
        m_buffering = false;
        // The end of a buffering brings the sound back at once (where the device is heard); a
        // reader that started has not brought sound yet: once told that nothing is heard, the
        // line says so until it is back.
        if (std::exchange(m_refilling, false) && !m_request.waitsForDevice() &&
            m_silence->soundResumed())
            soundBack(m_shownSeconds);
        else
            showTitle();
        if (takeEvent(PlayState::Started))
            showPlayState();
        break;
    case PlayerStatus::Closed:
        m_refilling = false;
        sourceEnded();
        break;
    case PlayerStatus::Failed:
    case PlayerStatus::PlaylistFailed:
        m_refilling = false;
        sourceFailed(status);
        break;
    case PlayerStatus::Buffering:
        // Once told that nothing comes, the line keeps saying so while the player tries on.
        showReport(tr("TEXT_STATUS_BUFFER"), true);
        m_buffering = !toldNothingHeard();
        m_refilling = true;
        break;
    case PlayerStatus::Reconnect:
        m_refilling = false;
        break;
    case PlayerStatus::Connecting:
        m_refilling = false;
        showReport(tr("TEXT_STATUS_CONNECT"), true);
        break;
    case PlayerStatus::RecordingStarted:
    case PlayerStatus::RecordingStopped:
        m_recordings->refresh();
        showRecordControl();
        break;
    default:
        break;
    }
    qCDebug(lcPlayback).noquote() << QStringLiteral("called PlayerControl::OnStatus exit");
}

void PlayerControl::sourceEnded()
{
    qCDebug(lcPlayback).noquote() << QStringLiteral("AUDIO_STOP....");
    if (!m_endMutex.tryLock())
        return;
    if (isRecordingType())
        if (cSendung* sendung = Database::instance()->getSendung(m_broadcastId))
            if (sendung->getStatus() == cSendung::Recording)
                m_queue.setFiles(sendung->getDateien());
    if (m_queue.hasNext())
        advance();
    else
        endOfList();
    m_endMutex.unlock();
    qCDebug(lcPlayback).noquote() << QStringLiteral("AUDIO_STOP....processed");
}

void PlayerControl::sourceFailed(int status)
{
    qCDebug(lcPlayback).noquote() << QStringLiteral("AUDIO_STOP_ERROR");
    if (m_requestedType == PodcastType && m_queue.hasNext()) {
        advance();
        return;
    }
    failRequest(errorText(status), tr("TEXT_POPUP_PLAY_FAIL_TEXT"));
}

void PlayerControl::failRequest(const QString& status, const QString& text)
{
    m_buffering = false;
    m_silence->heard();
    endRequest();
    showStatus(status, false);
    emit checkedChanged(PlayControl, false);
    // Nothing plays any more: play starts anew, and the list no longer marks the station.
    if (takeEvent(PlayState::Failed))
        showPlayState();
    reportFailure(status, text);
}

void PlayerControl::OnTimeChanged(int seconds, int)
{
    m_pendingTime = seconds;
}

void PlayerControl::OnTimeChangedQueued(int seconds, int total)
{
    // A report the player queued before it was stopped would paint over the cleared line.
    if (m_request.hasNoDevice() || (sender() && m_play.state() == Stopped))
        return;
    // The player counts time only while sound comes out: once told that nothing came, the line
    // names what plays again.
    if (sender() && sender() == m_mainPlayer) {
        // While the device is lost the player reads on without being heard.
        if (!m_request.waitsForDevice() && m_silence->timeReported(seconds))
            soundBack(seconds);
        if (std::exchange(m_timeAwaited, false))
            qCDebug(lcPlayback).noquote()
                << QStringLiteral("PlayerControl: the time goes on at %1 s").arg(seconds);
    }
    // The position a seek reached, from every report (one may be passed over below when a
    // newer is on its way), or the one reached once the reports queued before it are through.
    if (m_seekTarget >= 0 && sender() && sender() == m_mainPlayer &&
        (qAbs(seconds - m_seekTarget) <= kSeekReached || m_seekClock.elapsed() >= kSeekSettleMs)) {
        qCDebug(lcPlayback).noquote()
            << QStringLiteral("PlayerControl: position %1 s after a seek to %2 s")
                   .arg(seconds)
                   .arg(m_seekTarget);
        m_seekTarget = -1;
    }
    const int pending = m_pendingTime;
    if (pending >= 0 && pending != seconds)
        return; // a newer time is on its way
    m_pendingTime = -1;
    // The time-shift file begins where the live channel was paused: its time goes on from there.
    if (playsTimeShift())
        seconds += m_timeShiftStart;
    m_shownSeconds = seconds;
    setLine(TimeLine, timeText(seconds));
    // Line 3 shows a running recording's time instead.
    m_shownTotal = total;
    if (!(showsRecordingTime() && m_recordings->isRunning()))
        setLine(TotalLine, timeText(total));
    emit TimeChanged(seconds, total);
}

void PlayerControl::soundBack(int seconds)
{
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("PlayerControl: sound again at %1 s").arg(seconds);
    showTitle();
    NoticeHost::withdrawMessages(tr("TEXT_POPUP_NO_SOUND_TITLE"));
    // The silence is over: the next one is told anew.
    m_failureReported = false;
    m_timeAwaited = true;
}

void PlayerControl::OnBitrateChanged(int kbit)
{
    if (m_request.hasNoDevice() || (sender() && m_play.state() == Stopped))
        return;
    setLine(BitrateLine, QStringLiteral("%1 ").arg(kbit) + tr("TEXT_KBIT"));
}

void PlayerControl::OnTitleChanged(const QString& title)
{
    if (m_request.hasNoDevice())
        return;
    // A list's own titles name its entries; the title of a channel or an address comes from
    // its stream (a local file's list holds only the name shown in line 1).
    if (!(isListType() && m_queue.hasTitles()) && !playsTimeShift())
        m_storedTitle = title;
    showTitle();
}

void PlayerControl::OnVolumeChanged(int value)
{
    m_speaker->setVolume(LoudnessCurve::gainAt(value)); // heard first, stored after
    Database::instance()->setSysVal(QStringLiteral("lastVolume"), QString::number(value), true);
}

void PlayerControl::OnBufferingProgress(int percent)
{
    // A report of a player no longer the main one, or queued before buffering ended, is void.
    if (!m_buffering || m_request.hasNoDevice() || (sender() && sender() != m_mainPlayer))
        return;
    // A station that fills the buffer slowly is not silent.
    m_silence->dataCame();
    QString text = tr("TEXT_STATUS_BUFFER");
    if (percent > 0)
        text += QStringLiteral(": %1%").arg(percent);
    showStatus(text, m_busy);
}

void PlayerControl::OnOutputError(int code)
{
    if (code != 3)
        return;
    qCDebug(lcPlayback).noquote() << QStringLiteral("PlayerControl: no sound device can be opened");
    // Without a device the player would go on reading and counting time in silence.
    if (m_play.state() != Stopped)
        stopSource();
    m_request.deviceFailed();
    showStatus(tr("TEXT_STATUS_ERROR_SOUNDDEVICE"), false);
    reportFailure(tr("TEXT_POPUP_SOUNDDEVICE_TITEL"), tr("TEXT_POPUP_SOUNDDEVICE_TEXT"));
}

void PlayerControl::OnOutputLost()
{
    // Once for every request while the device stays away; nothing once the listener stopped.
    if (!m_request.deviceLost())
        return;
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("PlayerControl: the sound device is lost at %1 s").arg(m_shownSeconds);
    m_buffering = false;
    showTitle();
    // Once per loss, whatever was told before; a silence meanwhile is not told on top.
    m_failureReported = false;
    reportFailure(tr("TEXT_POPUP_SOUNDDEVICE_TITEL"), tr("TEXT_POPUP_SOUNDDEVICE_TEXT"));
}

void PlayerControl::OnOutputRestored()
{
    if (!m_request.deviceBack())
        return;
    qCDebug(lcPlayback).noquote()
        << QStringLiteral("PlayerControl: the sound device is back at %1 s").arg(m_shownSeconds);
    NoticeHost::withdrawMessages(tr("TEXT_POPUP_SOUNDDEVICE_TITEL"));
    m_failureReported = false;
    showTitle();
    if (m_play.state() == Playing || m_play.state() == TimeShiftPlaying)
        emit checkedChanged(PlayControl, true);
}

void PlayerControl::endRequest()
{
    m_fetch->drop();
    if (!m_request.end())
        return;
    qCDebug(lcPlayback).noquote() << QStringLiteral(
        "PlayerControl: no longer waits for the device");
    NoticeHost::withdrawMessages(tr("TEXT_POPUP_SOUNDDEVICE_TITEL"));
}

bool PlayerControl::toldNothingHeard() const
{
    return m_request.waitsForDevice() || m_silence->isTold();
}

void PlayerControl::noSound()
{
    if (m_request.hasNoDevice() || m_request.waitsForDevice() || m_play.state() != Playing)
        return;
    qCDebug(lcPlayback).noquote() << QStringLiteral("PlayerControl: no sound for %1 ms at %2 s")
                                         .arg(m_silence->timeout())
                                         .arg(m_shownSeconds);
    m_silence->setTold();
    m_buffering = false;
    showTitle();
    reportFailure(tr("TEXT_POPUP_NO_SOUND_TITLE"), tr("TEXT_POPUP_NO_SOUND_TEXT").arg(m_shownName));
}

void PlayerControl::reportFailure(const QString& title, const QString& text)
{
    if (m_failureReported)
        return;
    m_failureReported = true;
    NoticeHost::message(title, text);
}
