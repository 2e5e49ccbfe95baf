#pragma once

#include "cchannelplayerowner.h"
#include "playqueue.h"
#include "playrequest.h"
#include "playstate.h"
#include "stationrecording.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class ChannelFetch;
class cChannel;
class cChannelPlayer;
class cSendung;
class cWavOutput;
class SilenceWatch;
class SpeakerLoan;

// What the listener hears: plays a channel, a recording's parts, a podcast's episodes or a
// local file through the main channel player and the loudspeaker sink, pauses live channels by
// recording them into a time-shift file and playing that back, and starts instant recordings.
// It holds no widget: what the panel shows (display lines, controls, time bar) leaves as
// signals, and the panel's presses come back through on_btn_pressed() and the slots. One object
// on the GUI thread (instance()).
//
// It owns the loudspeaker sink and every channel player it made, and deletes them once they
// have finished (KillChannelPlayer()); applicationClosing() stops them when the program ends.
//
// Play state (getPlaytyp()): a PlayState::State, whose transitions PlayState decides; the list
// that plays one entry after another is a PlayQueue. Requested type (playtyp()): 0 channel, 1
// recording, 2 a file type treated like 1, 3 podcast episode, 4 local file. Channel ids of own
// stations carry kUserStationOffset.
class PlayerControl : public QObject, public cChannelPlayerOwner
{
    Q_OBJECT
public:
    static constexpr PlayState::State Stopped = PlayState::Stopped;
    static constexpr PlayState::State Playing = PlayState::Playing;
    static constexpr PlayState::State Paused = PlayState::Paused;
    static constexpr PlayState::State TimeShiftPlaying = PlayState::TimeShiftPlaying;
    static constexpr PlayState::State TimeShiftPaused = PlayState::TimeShiftPaused;
    enum PlayType {
        ChannelType = 0,
        RecordingType = 1,
        FileType = 2,
        PodcastType = 3,
        LocalType = 4
    };
    // The display lines of the panel.
    enum Line { StatusLine = 0, NameLine = 1, TimeLine = 2, TotalLine = 3, BitrateLine = 4 };
    Q_ENUM(Line)
    // The panel's controls the controller draws and hears.
    enum Control {
        PlayControl,
        PauseControl,
        StopControl,
        RecordControl,
        MuteControl,
        BackControl,
        ForwardControl
    };
    Q_ENUM(Control)
    // The answer to filesWanted(): the files picked.
    using FilesAnswer = std::function<void(const QStringList&)>;

    // The registered controller; one is created on first use when none exists.
    static PlayerControl* instance();
    // The id of the channel that plays now (own stations with kUserStationOffset), 0 when no
    // channel plays.
    int playingChannelId() const;

    // Registers itself as the controller.
    explicit PlayerControl(QObject* parent = nullptr);
    // Stops and deletes its players, then the time-shift file.
    ~PlayerControl() override;

    // A channel without data or streams waits for the catalogue (channelFetch()): it plays
    // once the answer brings streams; otherwise the listener is told and the request ends.
    void playChannel(int channelId);
    // Without files, the broadcast's own files with their titles. An index at or past the end
    // starts the last file.
    void playRecording(int broadcastId, const QStringList* files = nullptr,
                       const QStringList* titles = nullptr, int index = 0);
    // A local file the listener chose himself, or an http or https address; other addresses
    // are refused.
    void playLocalFile(const QString& path, const QString& title);
    // The podcast's episodes as a list, from the episode at index.
    void playPodcast(int podcastId, int index);
    // Shows the most recently played station without playing it.
    void showLastChannel();
    // The program ends: every player made here stops, the main player's recording with it,
    // and a live pause's time-shift file goes.
    void applicationClosing();

    int getPlaytyp() const { return m_play.state(); }
    int playtyp() const { return m_requestedType; }
    int channelId() const { return m_channelId; }
    int currentIndex() const { return m_queue.index(); }
    QString timeShiftFile() const { return m_timeShiftFile; }
    cChannelPlayer* mainPlayer() const { return m_mainPlayer; }
    cChannelPlayer* timeShiftRecorder() const { return m_timeShiftRecorder; }
    cWavOutput* loudspeaker() const { return m_speaker; }
    // The fetch of a channel's data the request waits for.
    ChannelFetch* channelFetch() const { return m_fetch; }

    // Puts a new main player in place (started, with the loudspeaker) and returns the old one.
    cChannelPlayer* replaceChannelPlayer();
    void setPlaytyp(int type);
    // Forces a play state and shows it.
    void setPlayState(int state);

    // Mutes or unmutes the loudspeaker; the mute control shows it.
    void setMute(bool mute);
    // Whether the current request has brought sound, and its time-out.
    SilenceWatch* silenceWatch() const { return m_silence; }

    // The recording engine that takes over instant recordings of the players made here (also
    // of those made already); null: none.
    void setRecordingHandOver(cRecordingHandOver* recordings);

    // cChannelPlayerOwner
    void connectApplicationClosing(cChannelPlayer* player) override;
    void deleteChannelPlayer(cChannelPlayer* player) override;

    // "hh:mm:ss" of a number of seconds (hours past 23 go on counting).
    static QString timeText(int seconds);

signals:
    // The playing position as painted, on the GUI thread (the time bar follows it).
    void TimeChanged(int seconds, int total);
    // A play request started playback anew (not a resume); the web panel reloads its page.
    void PlaybackStarted();
    // What plays changed (started, stopped, ended); the lists mark the playing row.
    void PlayingChanged();

    // What the panel shows.
    void lineChanged(PlayerControl::Line line, const QString& text);
    void lineShown(PlayerControl::Line line, bool visible);
    // The status line's busy animation runs (connecting, buffering) or stops.
    void busyChanged(bool busy);
    void checkedChanged(PlayerControl::Control control, bool checked);
    // The control drops its pressed and hovered look; keepChecked keeps its checked state.
    void controlReset(PlayerControl::Control control, bool keepChecked);
    void controlEnabled(PlayerControl::Control control, bool enabled);
    void controlShown(PlayerControl::Control control, bool visible);
    // The time bar follows the time and seeks (true) or rests (false).
    void timebarActiveChanged(bool active);
    // The time bar stops seeking; it may go on showing the time.
    void seekingStopped();
    // The time bar goes back to its start.
    void timebarReset();
    // The running recordings in the total line, each with its station's name unless only the
    // station that plays is recorded.
    void recordingsShown(const QList<RecordingShown>& recordings);
    // The item that plays now, by requested type (its option panel on the panel).
    void itemChanged(int id, int playType);

    // The listener looks for a recording's files; answer with the files picked.
    void filesWanted(const QString& caption, const QString& folder, const QString& filter,
                     const PlayerControl::FilesAnswer& answer);
    // A podcast episode was marked heard.
    void episodeHeard();
    // A new main player is in place.
    void mainPlayerChanged(cChannelPlayer* player);
    // The program ends: the players made here stop (connected by connectApplicationClosing()).
    void applicationEnds();

public slots:
    // A press of one of the panel's controls.
    void on_btn_pressed(PlayerControl::Control control);
    void OnStatus(int status);
    // Runs on the player's thread: only notes the newest time.
    void OnTimeChanged(int seconds, int total);
    void OnTimeChangedQueued(int seconds, int total);
    void OnBitrateChanged(int kbit);
    void OnTitleChanged(const QString& title);
    void OnVolumeChanged(int value);
    // The main player's buffering percent, shown on the status line while it buffers.
    void OnBufferingProgress(int percent);
    void OnTimebarChange(int seconds);
    // The loudspeaker reports an error: code 3, no sound device could be opened.
    void OnOutputError(int code);
    // The loudspeaker's device went away while it played, or its sound server is not there for
    // a new source: the listener is told once, the player reads on and the device is opened
    // again until OnOutputRestored(). Later requests (play, another station) wait for it too,
    // without telling again; a stop ends the waiting.
    void OnOutputLost();
    void OnOutputRestored();
    // The sound server's mixer muted or unmuted the loudspeaker's stream: the mute control and
    // the loudspeaker follow, so that the program plays as its mute control shows.
    void OnOutputMuted(bool muted);
    void OnPlayButton();
    // The stop button: what plays stops, a list does not go on, and the wait for a lost device
    // ends.
    void OnStopButton();
    // Deletes a finished player (queued from deleteChannelPlayer()).
    void KillChannelPlayer(cChannelPlayer* player);

private:
    void setLine(Line line, const QString& text);
    // The time bar, the pause button and the lists follow the play state.
    void showPlayState();
    // What the state's transitions know of the source.
    PlayState::Source stateSource() const;
    // Takes the transition; true when the state changed.
    bool takeEvent(PlayState::Event event);
    // Play, or pause on a paused channel.
    void takePlayStep(PlayState::Event event);
    void playPressed();
    void recordPressed();
    void pausePressed();
    // Starts the requested source from its beginning.
    void startAnew();
    // The stop of every change of source: what plays stops and the panel shows it stopped; a
    // wait for a lost device goes on into the next request.
    void stopSource();
    // The status line (line 0) with or without the busy animation beside it.
    void showStatus(const QString& text, bool busy);
    // What the player reports (a title, that it connects or buffers) in the status line; while
    // the listener is told that nothing is heard, the line says so instead.
    void showReport(const QString& text, bool busy);
    // The title of what plays, as a report.
    void showTitle();
    // The busy animation beside the status line, on or off.
    void setBusy(bool busy);

    cChannelPlayer* createPlayer();
    void bindMainPlayer(cChannelPlayer* player);
    // Dispose when finished; ends its loop now when nothing plays on it.
    void releasePlayer(cChannelPlayer* player, bool stop);
    // Common start of a play request: stops what plays and puts a fresh main player in place,
    // then runs request. While the main player records, the listener is asked first whether
    // the recording goes on (in the old player) or stops; request runs once answered.
    void beginRequest(std::function<void()> request);
    void startRequest(const std::function<void()>& request);
    void leaveRecording(int answer);
    // The next entry after the current one, or the same entry again after back/forward/play.
    void advance();
    void restart();
    void endOfList();
    // The main player closed its source: the next entry plays, or the list ends.
    void sourceEnded();
    // The main player failed (status 3 or 4).
    void sourceFailed(int status);
    // The request fails: the status line and a message tell it once, and nothing plays.
    void failRequest(const QString& status, const QString& text);

    void startChannel();
    // The catalogue answered for the channel awaited (answered false: it could not be asked).
    void channelFetched(int channelId, bool answered);
    // The channel (null: it has no row) offers no stream that plays here: line 1 names it, the
    // listener is told once and the request ends.
    void channelUnplayable(int channelId, const cChannel* channel, bool answered);
    void startRecording();
    void startPodcast();
    void startLocalFile();
    // Plays an http or https address, or a local path when allowed; false when refused.
    // A whole file (a podcast episode) is read so that it has a length and seeks.
    bool playSource(const QString& source, bool localAllowed, bool wholeFile = false);
    // False when the recording's file is missing: the listener is asked to delete the
    // recording or to find its files, and missingRecordingFiles() starts it from the answer.
    bool playRecordingFile(cSendung* sendung);
    void missingRecordingFiles(int broadcastId, int answer);
    void playPickedFiles(int broadcastId, QStringList picked);
    void recordingStarted(cSendung* sendung);
    void updateListButtons();
    void pauseLive();
    void releaseTimeShift();
    void removeTimeShiftFile();
    // A recording, or the file type treated like one.
    bool isRecordingType() const;
    bool isListType() const;
    QString errorText(int status) const;
    // Tells the listener once per play request why nothing can be heard.
    void reportFailure(const QString& title, const QString& text);
    // The recordings that run (instant or planned) in line 3 while a live source or a podcast
    // episode plays (that line shows the total time of recordings otherwise); the record control
    // with them.
    void showRecording();
    // The record control lit while the station that plays is being recorded.
    void showRecordControl();
    bool isLiveType() const;
    // Line 3 shows a running recording's time: while a live source or a podcast episode plays.
    bool showsRecordingTime() const;
    // The time-shift file of a paused live channel plays (or rests).
    bool playsTimeShift() const;
    // No sound since the request started: the listener is told once, the player tries on.
    void noSound();
    // The listener was told that nothing is heard: the device is lost, or no sound came.
    bool toldNothingHeard() const;
    // The sound is back after the listener was told of silence: the title shows again and the
    // message closes.
    void soundBack(int seconds);
    // The request is over (a stop, a failure, the end of a list): nothing waits for a lost
    // device any more, and its message closes.
    void endRequest();

    std::atomic<int> m_pendingTime{-1};
    cChannelPlayer* m_mainPlayer = nullptr;
    cChannelPlayer* m_timeShiftRecorder = nullptr;
    QString m_storedTitle;
    // The name line as shown (the message about missing sound names it).
    QString m_shownName;
    // The status line as shown.
    QString m_shownStatus;
    bool m_buffering = false;   // the main player buffers: its percent shows
    bool m_refilling = false;   // the main player buffers: a Playing report ends that
    bool m_timeAwaited = false; // the first time report after the sound came back is logged
    bool m_busy = false;        // the status line shows the busy animation
    bool m_mainStopped = false; // the main player was told to stop
    PlayState m_play;
    int m_requestedType = ChannelType;
    QString m_timeShiftFile;
    int m_channelId = 0;
    int m_broadcastId = 0;
    int m_podcastId = 0;
    PlayQueue m_queue;
    std::function<void()> m_waitingRequest;
    QMutex m_endMutex;

    cWavOutput* m_speaker = nullptr;
    SpeakerLoan* m_speakerLoan = nullptr; // child
    StationRecording* m_recordings = nullptr;
    bool m_failureReported = false;
    // The time last shown, and where the time-shift file began in it.
    int m_shownSeconds = 0;
    int m_shownTotal = 0;
    int m_timeShiftStart = 0;
    // The last seek asked for, until the position after it was shown (-1: none).
    int m_seekTarget = -1;
    QElapsedTimer m_seekClock;
    SilenceWatch* m_silence = nullptr;
    ChannelFetch* m_fetch = nullptr;
    // Whether a request runs, waits for a lost device or found none: with no device, the
    // player's later reports leave the panel alone.
    PlayRequest m_request;
    QList<QMetaObject::Connection> m_mainConnections;
    // Every player made here and not deleted yet.
    QList<QPointer<cChannelPlayer>> m_players;
    cRecordingHandOver* m_recordingHandOver = nullptr;
};
