#pragma once

#include "broadcaststatus.h"
#include "deletionrefusal.h"
#include "deletionrule.h"
#include "recordingsettings.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QModelIndex;
class cChannel;

// One row of pdb_sendungen: a broadcast of the programme guide, and the same row when the
// listener plans, records or has recorded it, with its recorded files (rel_sendungen_dateien)
// and its recording options. Loaded records are handed out by Database::getSendung. Its
// status is one of BroadcastStatus (cSendung::Recording).
class cSendung : public QObject, public BroadcastStatus
{
    Q_OBJECT

public:
    enum LoadMode { ById = 0, ByFile = 1 };

    cSendung();
    ~cSendung() override;

    // Reads the row selected by id or by the path of one of its recorded files; false when
    // there is none (the fields then stay as they were).
    bool load(LoadMode mode, const QVariant& key);
    // A row left "recording now" without a running recording is recovered: resumed while its
    // window is open, else stored as recorded with the length its files hold.
    bool loadById(int id);
    bool loadByFile(const QString& path);
    // Inserts a broadcast the listener made (id below 1) or updates the row; the guide texts
    // are never written. notify announces the change and refreshes the visible list.
    void save(bool notify);
    // Drops the broadcast's timers, deletes its files and its rows; the object leaves the
    // record cache. done gets false when nothing was deleted because a file cannot be deleted
    // or the rows could not be deleted, and when a file resisted after the rows had gone (see
    // RecordingDeletion). A recording that runs is asked to stop first and the call
    // returns at once: its files and rows go, and done follows, once it has ended. Otherwise
    // done follows before the call returns.
    void remove(const std::function<void(bool)>& done);
    // remove() with the result at once; a running recording goes once it has ended, and false
    // comes back for it.
    bool remove();
    // The quota's deletion: as remove(), but a recording that runs, or that the listener has
    // protected by the time the rows are deleted, stays (false). It announces nothing: the
    // caller tells the views once after a series of deletions.
    bool removeUnprotected();
    // The file that kept the last deletion from going whole and why; null when none did.
    const DeletionRefusal& removalRefusal() const { return m_refusal; }
    // Stores the opposite of currentlyProtected: false protects, true unprotects.
    bool setGeschuetzt(bool currentlyProtected);

    // Recorded files in their order; reloaded while the broadcast records.
    QStringList getDateien();
    void loadDateien();
    // Registers the next file under the current file part (stores a new broadcast first).
    void addDatei(const QString& path);
    void setDateien(const QStringList& paths);
    // One display title per recorded file.
    QStringList getInfoLines() const { return m_fileTitles; }

    QString getVorschauTitel() const;
    QString getDisplayTitle() const;
    QString getGenreName() const;

    // Names and titles as lists, lines and file names show them: plain text on one line (the
    // stored texts are HTML fragments and stay as the catalogue sent them).
    QString getPlainSendungName() const;
    QString getPlainVorschauTitel() const;
    QString getPlainVorschauHeadline() const;
    QString getPlainDisplayTitle() const;
    QString getPlainGenreName() const;
    // The channel's name and the broadcast's name in double quotes: Station "Name".
    QString getPlainChannelTitle(const cChannel* channel) const;
    int getMainGenreId() const;
    QString getLogoDefault() const;
    QString getLogoUrl() const;

    // Whether another planned or running recording overlaps this one (a broadcast ends 60 s
    // early for this test); cached until the next updateRecording().
    bool hasOverlappingRecording();

    // The broadcasts whose ids a list row carries under Qt::UserRole.
    QList<cSendung*> getFolgen(const QModelIndex& index);
    cSendung* getFolge(const QModelIndex& index, int position);

    cRecordingSettings* getRecordingSettings() { return &m_settings; }

    // Regular recordings: the group is a row of pdb_periodical_recording, its members are
    // linked in pdb_group_recording.
    enum GroupKind {
        NoGroup = 0,
        ProgrammeGroup = 1, // every broadcast of a programme, not all of them parts of a series
        SeriesGroup = 2,    // every member is a part of a multi-part series
        ManualGroup = 4,    // a regular recording of a broadcast the listener made by hand
    };
    // The kind of group this broadcast belongs to; sets the group id (0 without a group).
    int loadGroupInfo();
    // Makes this broadcast's programme a regular recording (every broadcast of it, or every part
    // of its multi-part series) and asks the service for its broadcasts. 1 for a programme, 2
    // for a series; 0 when the order could not be stored.
    int sendRecordingEntry();
    // Ends the regular recording this broadcast belongs to: the order goes, and with it the
    // members that are only programme entries or planned, except this broadcast. False when a
    // statement failed (nothing is changed then).
    bool deletePeriodicalRecording();
    // Gives this broadcast a copy of its group's recording options, if the group has its own.
    bool ensureRecordingSettings();
    // Next date of the repeat rule after `after`, at this broadcast's time of day; invalid when
    // the rule has none. now is the current local time when invalid.
    QDateTime getNextRepeatDate(const QDateTime& after, const QDateTime& now = QDateTime()) const;
    // The rule as text for the lists: days (or weeks and days) and the time range.
    QString getPeriodicalRecordingText() const;

    // Recording file names: a descriptive text of the broadcast (made of the plain text of its
    // catalogue texts, as the lists show them), the base of its file names
    // (with a sub-folder per series, created), and the next free, writable path for the
    // current file part, registered with addDatei. CreateFileName gives an empty text when
    // neither the recordings folder nor its default can take a file.
    QString getDetailText(const cChannel* channel) const;
    QString buildFileBase(const cChannel* channel);
    QString CreateFileName(const cChannel* channel);

    // Weekday lists as stored in wiederholung_tage: "0,2,4"; empty parts are skipped.
    static QString weekdaysToText(const QList<int>& weekdays);
    static QList<int> weekdaysFromText(const QString& text);

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    int getGroupId() const { return m_groupId; }
    int getChannelId() const { return m_channelId; }
    void setChannelId(int id) { m_channelId = id; }
    int getSendungId() const { return m_sendungId; }
    void setSendungId(int id) { m_sendungId = id; }
    int getVorschauId() const { return m_vorschauId; }
    void setVorschauId(int id) { m_vorschauId = id; }
    int getGenre() const { return m_genre; }
    // Also forgets the cached genre name.
    void setGenre(int genre);
    QString getHomepage() const { return m_homepage; }
    void setHomepage(const QString& text) { m_homepage = text; }
    QString getDatum() const { return m_datum; }
    void setDatum(const QString& text) { m_datum = text; }
    int getDauer() const { return m_dauer; }
    void setDauer(int seconds) { m_dauer = seconds; }
    QString getSendungName() const { return m_sendungName; }
    void setSendungName(const QString& text) { m_sendungName = text; }
    QString getSendungBeschreibung() const { return m_sendungBeschreibung; }
    void setSendungBeschreibung(const QString& text) { m_sendungBeschreibung = text; }
    QString getOrig() const { return m_orig; }
    void setOrig(const QString& text) { m_orig = text; }
    QString getVorschauHeadline() const { return m_vorschauHeadline; }
    void setVorschauHeadline(const QString& text) { m_vorschauHeadline = text; }
    QString getVorschauBeschreibung() const { return m_vorschauBeschreibung; }
    void setVorschauBeschreibung(const QString& text) { m_vorschauBeschreibung = text; }
    int getVorschauAnzahlTeile() const { return m_vorschauAnzahlTeile; }
    void setVorschauAnzahlTeile(int value) { m_vorschauAnzahlTeile = value; }
    int getVorschauAktuellerTeil() const { return m_vorschauAktuellerTeil; }
    void setVorschauAktuellerTeil(int value) { m_vorschauAktuellerTeil = value; }
    int getVorschauDarstellungsart() const { return m_vorschauDarstellungsart; }
    void setVorschauDarstellungsart(int value) { m_vorschauDarstellungsart = value; }
    int getVorschauIstTipp() const { return m_vorschauIstTipp; }
    void setVorschauIstTipp(int value) { m_vorschauIstTipp = value; }
    QString getInhaltHeadline() const { return m_inhaltHeadline; }
    void setInhaltHeadline(const QString& text) { m_inhaltHeadline = text; }
    QString getInhaltBeschreibung() const { return m_inhaltBeschreibung; }
    void setInhaltBeschreibung(const QString& text) { m_inhaltBeschreibung = text; }
    QString getInhaltInterpret() const { return m_inhaltInterpret; }
    void setInhaltInterpret(const QString& text) { m_inhaltInterpret = text; }
    QString getInhaltJahr() const { return m_inhaltJahr; }
    void setInhaltJahr(const QString& text) { m_inhaltJahr = text; }
    QString getInhaltMitwirkende() const { return m_inhaltMitwirkende; }
    void setInhaltMitwirkende(const QString& text) { m_inhaltMitwirkende = text; }
    QString getInhaltWo() const { return m_inhaltWo; }
    void setInhaltWo(const QString& text) { m_inhaltWo = text; }
    QString getInhaltInterpretInfos() const { return m_inhaltInterpretInfos; }
    void setInhaltInterpretInfos(const QString& text) { m_inhaltInterpretInfos = text; }
    QString getBild() const { return m_bild; }
    void setBild(const QString& text) { m_bild = text; }
    QString getBildQuelle() const { return m_bildQuelle; }
    void setBildQuelle(const QString& text) { m_bildQuelle = text; }
    QString getBildFotograf() const { return m_bildFotograf; }
    void setBildFotograf(const QString& text) { m_bildFotograf = text; }
    int getStatus() const { return m_status; }
    // Whether the broadcast's list row shows all its related rows; false when loaded.
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }
    void setStatus(int status) { m_status = status; }
    int getSchonGehoert() const { return m_schonGehoert; }
    void setSchonGehoert(int value) { m_schonGehoert = value; }
    int getGeschuetzt() const { return m_geschuetzt; }
    int getWiederholungsArt() const { return m_wiederholungsArt; }
    void setWiederholungsArt(int kind) { m_wiederholungsArt = kind; }
    int getWiederholungsArtDetails() const { return m_wiederholungsArtDetails; }
    void setWiederholungsArtDetails(int bits) { m_wiederholungsArtDetails = bits; }
    QList<int> getWiederholungTage() const { return m_wiederholungTage; }
    void setWiederholungTage(const QList<int>& weekdays) { m_wiederholungTage = weekdays; }

    // ---- Recording run (the engine's side runs behind RecordingHost) ----
    // Seconds of a lead or overtime index 1..9 (60 .. 3600); 0 for any other value.
    static int widenSeconds(int index);
    // When a new file part begins: after `seconds` of audio, or (seconds 0) at `bytes`.
    struct SplitLimit {
        qint64 seconds = 0;
        qint64 bytes = 0;
    };
    static SplitLimit splitLimit(int schneiden);
    // MP3 encoder parameters of a format setting: bit rate, flag and a fourth value.
    struct Mp3Preset {
        int kbps = 256;
        bool flag = false;
        int fourth = 48000;
    };
    static Mp3Preset mp3Preset(int formatSetting);

    // Whether the broadcast's end (its start plus its duration) lies before now; one without a
    // valid start has no time to record and counts as ended.
    bool hasEnded(const QDateTime& now) const;
    // Plans the broadcast as a recording: status planned, stored and announced, its start
    // armed. A broadcast that has ended is refused: nothing is stored, the listener is told so
    // over noticeParent (the content area without one) and false comes back.
    bool plan(QObject* noticeParent = nullptr);
    // Computes the recording window from the options in memory and arms its start; a
    // broadcast whose window has ended, or that records already, is not armed.
    void StartTimer();
    // Reloads the options and moves the armed start (a running recording keeps its start) or
    // end.
    void RefreshSettings();
    // The start has come: the recording engine starts the recording at once (a recording
    // player of its own plays the channel).
    void WaitForFreeSlot();
    // The engine's sink records the broadcast from now on: its actual start, and its stop is
    // armed.
    void recordingStarted();
    // Stores the real duration and status "recorded" once the recording stopped.
    void saveDauerStatus();
    // Cancels a planned or running recording: timers, player and sink go. resetStatus makes
    // the row a programme entry again (which ends an order it is the template of).
    void AbortTimer(bool resetStatus);
    // The engine gave the recording up (no connection, no sink) and ended its run: the timers
    // go and the row becomes a programme entry without ending the listener's order.
    void cancelAfterFailure();
    // Whether the machine powers off after this recording.
    bool shutdownAfterRecording();
    // An instant recording: named after its channel and start, first file part, starts now.
    void prepareInstantRecording();
    // Marks the row "recording now" once its sink exists.
    void setRecordingNow();
    // Failed connection attempts of the current recording.
    int getConnectionErrors() const { return m_connectionErrors; }
    int addConnectionError() { return ++m_connectionErrors; }
    // Whether the current file part is full by the split rule (duration in 100-ns units).
    bool isSplitDue(qint64 duration, qint64 bytes) const;
    // Starts the next file part: its path (registered), empty when none can be created.
    QString startNextFilePart();
    // Forgets a registered file that was never written.
    void removeDatei(const QString& path);

    // At start: every row still "recording" was interrupted by a crash or kill. One whose window
    // is still open is armed again and goes on in its next file part; the others become
    // "recorded" with the duration their files hold. WAV files get valid sizes. Loading such a
    // row (loadById) recovers it the same way.
    static void recoverInterruptedRecordings();
    // The row says "recording now", but no player records it.
    bool isInterrupted() const;
    // Seconds of audio in a recording file (WAV or MP3); a WAV file's sizes are repaired first.
    static double recordedSeconds(const QString& path);

    // Index of the current recording file, from 0.
    int getFilePart() const { return m_filePart; }
    void setFilePart(int part) { m_filePart = part; }
    // Recording window and the moment the recording sink was attached.
    QDateTime getRecordStart() const { return m_recordStart; }
    QDateTime getRecordEnd() const { return m_recordEnd; }
    QDateTime getActualStart() const { return m_actualStart; }
    void setActualStart(const QDateTime& start) { m_actualStart = start; }

public Q_SLOTS:
    // Ends the recording. Only a scheduled stop (the recording's end has come) may power the
    // machine off or suspend it again afterwards. True when a player was told to stop.
    bool OnStopRecordTimer(bool scheduled = false);
    void ResetFolgen();
    void OnUpdateRecording();

private:
    // Seconds of audio in the recording's files; the time since its start where none exists.
    qint64 recordedLength();
    // Whether a file of the recording holds anything.
    bool hasRecordedFile();
    QString fileBaseIn(const cChannel* channel, const QString& root);
    void computeRecordWindow(bool keepStart);
    void recoverInterrupted(const QDateTime& now);
    void afterScheduledStop();
    void stopEngine();
    // The recording the deletion waited for has ended.
    void finishRemove();
    void reportRemoved(bool removed);
    // announce: tells the views of a change and refreshes the visible list.
    bool deleteFilesAndRows(DeletionRule rule, bool announce);

    int m_id = 0;
    int m_groupId = 0;
    int m_channelId = 0;
    int m_sendungId = 0;
    int m_vorschauId = 0;
    int m_genre = 0;
    QString m_homepage;
    QString m_datum;
    int m_dauer = 0;
    QString m_sendungName;
    QString m_sendungBeschreibung;
    QString m_orig;
    QString m_vorschauHeadline;
    QString m_vorschauBeschreibung;
    int m_vorschauAnzahlTeile = 0;
    int m_vorschauAktuellerTeil = 0;
    int m_vorschauDarstellungsart = 0;
    int m_vorschauIstTipp = 0;
    QString m_inhaltHeadline;
    QString m_inhaltBeschreibung;
    QString m_inhaltInterpret;
    QString m_inhaltJahr;
    QString m_inhaltMitwirkende;
    QString m_inhaltWo;
    QString m_inhaltInterpretInfos;
    QString m_bild;
    QString m_bildQuelle;
    QString m_bildFotograf;
    int m_status = Programme;
    QStringList m_files;
    QStringList m_fileTitles;
    bool m_filesLoaded = false;
    bool m_expanded = false;
    int m_overlapState = -1; // -1 not computed, 0 none, 1 overlap
    int m_schonGehoert = 0;
    mutable QString m_genreName;
    int m_geschuetzt = 0;
    QDateTime m_recordStart;
    QDateTime m_recordEnd;
    QDateTime m_actualStart;
    int m_filePart = 0;
    qint64 m_earlierSeconds = 0; // recorded before an interruption, added to the duration
    int m_connectionErrors = 0;
    bool m_removeWaits = false; // the deletion waits for the recording's end
    QList<std::function<void(bool)>> m_removeDone;
    DeletionRefusal m_refusal;
    cRecordingSettings m_settings; // a child, so it follows the record to another thread
    QList<cSendung*> m_folgen;     // records of the cache, not owned
    int m_wiederholungsArtDetails = 0;
    int m_wiederholungsArt = 0;
    QList<int> m_wiederholungTage;
};
