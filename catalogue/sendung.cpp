/*
 * Keeps one row of pdb_sendungen as an object: reads it, writes it back and deletes it together
 * with its files. The file list is read from rel_sendungen_dateien when first asked for and kept
 * until m_filesLoaded is cleared. A deletion first stops a recording that is still running and
 * goes on in finishRemove() once the engine reports back; the waiting callers then get their
 * answer through reportRemoved(). The answer about overlapping recordings is cached too, until the
 * database signals a change of the recordings.
 */
#include "sendung.h"

#include "channel.h"
#include "database.h"
#include "imageserver.h"
#include "listrefresh.h"
#include "log.h"
#include "logcategories.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "recordingdeletion.h"
#include "recordinghost.h"
#include "sqlhelpers.h"

#include <QCoreApplication>
#include <QModelIndex>
#include <QPointer>
#include <QThread>

#include <memory>
#include <utility>

namespace
{
// load() reads these columns by position, so a column put in the middle shifts every index after
// it. The trailing space lets the where clause follow directly.
const char* const kSelectColumns =
    "select id,channel_id,sendung_id,orig,vorschau_id,genre,datum,dauer,sendung_name,"
    "sendung_beschreibung,vorschau_headline,vorschau_beschreibung,vorschau_anzahlteile,"
    "vorschau_aktuellerteil,vorschau_darstellungsart,vorschau_istipp,inhalt_headline,"
    "inhalt_beschreibung,inhalt_interpret,inhalt_jahr,inhalt_mitwirkende,inhalt_wo,"
    "inhalt_interpretinfos,bild,bildquelle,bildfotograf,status,schon_gehoert,geschuetzt, "
    "wiederholungs_art,wiederholungs_art_details,wiederholung_tage,homepage from pdb_sendungen ";

// Start of a broadcast, read as the database's date functions read it (no time zone).
QDateTime startTime(const QString& datum)
{
    QDateTime start = QDateTime::fromString(datum, "yyyy-MM-ddTHH:mm:ss");
    // Marking the time as UTC keeps the clock time as written, so adding a duration never jumps
    // over a daylight saving change.
    start.setTimeSpec(Qt::UTC);
    return start;
}

// Same form as the result of SQLite's datetime(), with a blank instead of the T, because the
// overlap query compares both as text.
QString sqliteDateTime(const QDateTime& time)
{
    return time.toString("yyyy-MM-dd HH:mm:ss");
}
} // namespace

cSendung::cSendung() : m_settings(this)
{
    // A change to any recording can alter this one's overlap answer, so each record listens.
    connect(Database::instance(), &Database::updateRecording, this, &cSendung::OnUpdateRecording);
}

cSendung::~cSendung() = default;

bool cSendung::load(LoadMode mode, const QVariant& key)
{
    // By file, the link table gives the id; the path must match the stored text exactly, and links
    // with an id of 0 or below do not count.
    const QString where = mode == ById
                              ? "where id=?"
                              : "where id=(select sendungen_id from rel_sendungen_dateien where "
                                "sendungen_id > 0 and dateiname=?)";
    QSqlQuery query = Sql::run(kSelectColumns + where, {key});
    // Without a row the fields keep their earlier values.
    if (!query.isActive() || !query.next())
        return false;
    m_id = query.value(0).toInt();
    m_channelId = query.value(1).toInt();
    m_sendungId = query.value(2).toInt();
    m_orig = query.value(3).toString();
    m_vorschauId = query.value(4).toInt();
    // Goes through the setter so that the cached name of the previous genre is dropped.
    setGenre(query.value(5).toInt());
    m_datum = query.value(6).toString();
    m_dauer = query.value(7).toInt();
    m_sendungName = query.value(8).toString();
    m_sendungBeschreibung = query.value(9).toString();
    m_vorschauHeadline = query.value(10).toString();
    m_vorschauBeschreibung = query.value(11).toString();
    m_vorschauAnzahlTeile = query.value(12).toInt();
    m_vorschauAktuellerTeil = query.value(13).toInt();
    m_vorschauDarstellungsart = query.value(14).toInt();
    m_vorschauIstTipp = query.value(15).toInt();
    m_inhaltHeadline = query.value(16).toString();
    m_inhaltBeschreibung = query.value(17).toString();
    m_inhaltInterpret = query.value(18).toString();
    m_inhaltJahr = query.value(19).toString();
    m_inhaltMitwirkende = query.value(20).toString();
    m_inhaltWo = query.value(21).toString();
    m_inhaltInterpretInfos = query.value(22).toString();
    m_bild = query.value(23).toString();
    m_bildQuelle = query.value(24).toString();
    m_bildFotograf = query.value(25).toString();
    m_status = query.value(26).toInt();
    m_schonGehoert = query.value(27).toInt();
    m_geschuetzt = query.value(28).toInt();
    m_wiederholungsArt = query.value(29).toInt();
    m_wiederholungsArtDetails = query.value(30).toInt();
    m_wiederholungTage = weekdaysFromText(query.value(31).toString());
    m_homepage = query.value(32).toString();
    // The file list may belong to the row held before; the next getDateien() reads it again.
    m_filesLoaded = false;
    return true;
}

bool cSendung::loadById(int id)
{
    if (!load(ById, id))
        return false;
    // The row says "recording" but no engine is recording it, as after a run that ended early; it
    // is put right before the caller sees it. loadByFile() does not do this.
    if (isInterrupted())
        recoverInterrupted(RecordingClock::now());
    return true;
}

// Without a registered host nothing can be recording, so the status alone decides.
bool cSendung::isInterrupted() const
{
    RecordingHost* host = RecordingHost::instance();
    return m_status == Recording && !(host && host->isRecording(m_id));
}

bool cSendung::loadByFile(const QString& path)
{
    return load(ByFile, path);
}

void cSendung::save(bool notify)
{
    // Only these columns are written by an update; the preview, content and picture texts in the
    // row stay untouched. An insert fills those others with empty texts or '0'.
    QVariantMap values = {{":channel_id", m_channelId},
                          {":genre", m_genre},
                          {":datum", m_datum},
                          {":dauer", m_dauer},
                          {":sendung_name", m_sendungName},
                          {":vorschau_headline", m_vorschauHeadline},
                          {":status", m_status},
                          {":schon_gehoert", m_schonGehoert},
                          {":geschuetzt", m_geschuetzt},
                          {":wiederholungs_art", m_wiederholungsArt},
                          {":wiederholungs_art_details", m_wiederholungsArtDetails},
                          {":wiederholung_tage", weekdaysToText(m_wiederholungTage)},
                          {":homepage", m_homepage}};
    const bool isNew = m_id < 1;
    // The insert has no :id placeholder, so the id is bound for the update only.
    if (!isNew)
        values.insert(":id", m_id);
    const QSqlQuery query = Sql::runNamed(
        isNew ? "insert into pdb_sendungen ( channel_id,sendung_id,orig,vorschau_id,genre,datum,"
                "dauer,sendung_name,sendung_beschreibung,vorschau_headline,vorschau_beschreibung,"
                "vorschau_anzahlteile,vorschau_aktuellerteil,vorschau_darstellungsart,"
                "vorschau_istipp,inhalt_headline,inhalt_beschreibung,inhalt_interpret,inhalt_jahr,"
                "inhalt_mitwirkende,inhalt_wo,inhalt_interpretinfos,bild,bildquelle,bildfotograf,"
                "status,schon_gehoert,geschuetzt,wiederholungs_art,wiederholungs_art_details,"
                "wiederholung_tage,homepage) values (:channel_id,'0','0','0',:genre,:datum,:dauer,"
                ":sendung_name,'',:vorschau_headline,'','0','0','0','0','','','','','','','','',"
                "'','',:status,:schon_gehoert,:geschuetzt,:wiederholungs_art,"
                ":wiederholungs_art_details,:wiederholung_tage,:homepage)"
              : "update pdb_sendungen set channel_id=:channel_id,genre=:genre,datum=:datum,"
                "dauer=:dauer,sendung_name=:sendung_name,vorschau_headline=:vorschau_headline,"
                "status=:status,schon_gehoert=:schon_gehoert,geschuetzt=:geschuetzt, "
                "wiederholungs_art=:wiederholungs_art,"
                "wiederholungs_art_details=:wiederholungs_art_details,"
                "wiederholung_tage=:wiederholung_tage, homepage=:homepage  where id = :id",
        values);
    if (query.isActive()) {
        // With the new id in place, the next save() updates this row instead of inserting a second
        // one.
        if (isNew)
            m_id = query.lastInsertId().toInt();
        // A broadcast set back to plain programme status loses its entries for regular recording.
        if (m_status == Programme)
            Sql::exec("delete from pdb_periodical_recording where sendungen_id = ?", {m_id});
    }
    if (notify) {
        Database::instance()->emitUpdateRecording();
        requestListRefresh();
    }
}

void cSendung::remove(const std::function<void(bool)>& done)
{
    // Queued before any check, so each path below, refusal included, answers through
    // reportRemoved().
    if (done)
        m_removeDone.append(done);
    // A deletion is already waiting for the recording to stop; this caller gets the same answer as
    // the first.
    if (m_removeWaits)
        return;
    m_refusal = {};
    RecordingHost* host = RecordingHost::instance();
    // Nothing is being recorded: the deletion runs here and done is called before remove()
    // returns.
    if (!host || !host->isRecording(m_id)) {
        RecordingControl::dropTimers(m_id);
        finishRemove();
        return;
    }
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        // The engine stops recordings on the application's thread only.
        qCDebug(lcCatalogue).noquote()
            << QString("Aufnahme %1 läuft noch und wird nicht gelöscht").arg(m_id);
        reportRemoved(false);
        return;
    }
    // Linux lets a file be deleted while a sink writes it: the recording stops first.
    RecordingControl::instance()->removeTimer(m_id);
    // Set before the stop is requested: if the callback came at once, a flag set afterwards would
    // stay true and block every later remove().
    m_removeWaits = true;
    qCDebug(lcCatalogue).noquote()
        << QString("Aufnahme %1 wird beendet und danach gelöscht").arg(m_id);
    // The engine may answer after this record is gone; the guarded pointer then turns the callback
    // into a no-op.
    host->stopRecording(m_id, [self = QPointer<cSendung>(this)] {
        if (self)
            self->finishRemove();
    });
}

// Gives the result only if the deletion finishes within the call. For a recording that must stop
// first it returns false, although the files may still go later.
bool cSendung::remove()
{
    // Shared with the callback, which can run after this method has returned, when a plain local
    // variable would no longer exist.
    const auto removed = std::make_shared<bool>(false);
    remove([removed](bool result) { *removed = result; });
    return *removed;
}

void cSendung::finishRemove()
{
    // Cleared before the answers go out, so a callback may start a new remove().
    m_removeWaits = false;
    reportRemoved(deleteFilesAndRows(DeletionRule::Always, true));
}

void cSendung::reportRemoved(bool removed)
{
    // The list is emptied before the first call: a callback that calls remove() again adds to a
    // new list, not to the one being walked.
    for (const std::function<void(bool)>& done : std::exchange(m_removeDone, {}))
        done(removed);
}

// Leaves running and protected recordings alone and announces nothing; a caller that deletes
// several can tell the views once at the end.
bool cSendung::removeUnprotected()
{
    RecordingHost* host = RecordingHost::instance();
    if (host && host->isRecording(m_id))
        return false;
    const bool removed = deleteFilesAndRows(DeletionRule::UnlessProtected, false);
    // The maintenance thread deletes too: the schedule drops the timers on its own thread.
    if (removed)
        RecordingControl::dropTimers(m_id);
    return removed;
}

bool cSendung::deleteFilesAndRows(DeletionRule rule, bool announce)
{
    const RecordingDeletion::Outcome outcome = RecordingDeletion::run(m_id, rule);
    m_refusal = outcome.refusal;
    // Changed is not the same as whole: when only a part could be deleted, the cached file list is
    // stale although the result is false.
    if (outcome.changed)
        m_filesLoaded = false;
    Database::instance()->removeSendung(m_id);
    // The recording signal goes out only after a real change, the list refresh in either case.
    if (announce) {
        if (outcome.changed)
            Database::instance()->emitUpdateRecording();
        requestListRefresh();
    }
    return outcome.whole;
}

// Takes the present state, not the wanted one: true writes 0 and lifts the protection, false
// writes 1. The field follows only when the database accepted the change.
bool cSendung::setGeschuetzt(bool currentlyProtected)
{
    const int value = currentlyProtected ? 0 : 1;
    const bool ok = Sql::exec("update pdb_sendungen set geschuetzt=? where id=? ", {value, m_id});
    if (ok) {
        m_geschuetzt = value;
        Database::instance()->emitUpdateRecording();
    }
    return ok;
}

QStringList cSendung::getDateien()
{
    // A running recording can still gain files, so its list is read on every call.
    if (!m_filesLoaded || m_status == Recording)
        loadDateien();
    return m_files;
}

void cSendung::loadDateien()
{
    m_files.clear();
    m_fileTitles.clear();
    QSqlQuery query = Sql::runNamed(
        "select dateiname from rel_sendungen_dateien where sendungen_id=:id order by index_nr",
        {{":id", m_id}});
    QStringList paths;
    while (query.isActive() && query.next())
        paths.append(query.value(0).toString());
    // Without a preview title the broadcast's own name is the title of its files.
    QString title = getPlainVorschauTitel();
    if (title.isEmpty())
        title = getPlainSendungName();
    // Part 0 counts as the first: with 3 parts in all, part 0 turns "Title" into "Title 1/3".
    if (m_vorschauAnzahlTeile >= 1) {
        const int part = m_vorschauAktuellerTeil == 0 ? 1 : m_vorschauAktuellerTeil;
        title += QString(" %1/%2").arg(part).arg(m_vorschauAnzahlTeile);
    }
    // Paths and titles stay parallel: the same index in both lists means the same file.
    for (const QString& path : paths) {
        m_files.append(path);
        m_fileTitles.append(title);
    }
    // Several files are numbered on top of the part, so two files of that broadcast become "Title
    // 1/3 1/2" and "Title 1/3 2/2".
    if (paths.size() >= 2) {
        for (int i = 0; i < m_fileTitles.size(); ++i)
            m_fileTitles[i] += QString(" %1/%2").arg(i + 1).arg(paths.size());
    }
    m_filesLoaded = true;
}

void cSendung::addDatei(const QString& path)
{
    // The link row needs a broadcast id, so an unsaved record is inserted first.
    if (m_id < 1)
        save(true);
    Sql::exec("insert into rel_sendungen_dateien (sendungen_id,dateiname,index_nr) values (?,?,?)",
              {m_id, path, m_filePart});
    m_files.append(path);
}

void cSendung::setDateien(const QStringList& paths)
{
    Sql::runNamed("delete from rel_sendungen_dateien where sendungen_id=:id", {{":id", m_id}});
    for (int i = 0; i < paths.size(); ++i) {
        // Becomes index_nr in addDatei(), which keeps the files in the order of the given list.
        m_filePart = i;
        addDatei(paths.at(i));
    }
    // addDatei() appends paths only; this read builds the matching titles.
    loadDateien();
}

QString cSendung::getVorschauTitel() const
{
    // Both ids must be set for a preview title; otherwise the result is empty and callers fall
    // back to another name.
    if (m_sendungId == 0 || m_vorschauId == 0)
        return QString();
    switch (m_vorschauDarstellungsart) {
    case 0:
    case 1:
    case 3:
        return m_inhaltHeadline;
    case 2:
        return m_inhaltInterpret;
    default:
        return QString();
    }
}

QString cSendung::getDisplayTitle() const
{
    if (m_sendungId == 0)
        return m_sendungName;
    const QString title = getVorschauTitel();
    if (!title.isEmpty())
        return title;
    // Without a preview title the channel goes in front, as in: Channel "Name". An unknown channel
    // leaves the bare name.
    if (const cChannel* channel = Database::instance()->getChannel(m_channelId))
        return channel->getDisplayName() + " \"" + m_sendungName + "\"";
    return m_sendungName;
}

void cSendung::setGenre(int genre)
{
    m_genre = genre;
    m_genreName.clear();
}

QString cSendung::getGenreName() const
{
    if (!m_genreName.isEmpty())
        return m_genreName;
    const QVariantList names = Sql::column("SELECT define_sendung_genre.name FROM "
                                           "define_sendung_genre where define_sendung_genre.id = ?",
                                           {m_genre});
    // An unknown genre gives no rows and so an empty name; the translated fallback is cached as
    // well, until setGenre() clears it.
    for (const QVariant& name : names)
        m_genreName += name.toString();
    if (m_genreName.isEmpty())
        m_genreName = QCoreApplication::translate("cSendung", "TEXT_GENRE_UNBEKANNT");
    return m_genreName;
}

int cSendung::getMainGenreId() const
{
    return Sql::firstValue("SELECT relation_sendung_genre_genre.main_id FROM "
                           "relation_sendung_genre_genre where relation_sendung_genre_genre.id = ? "
                           "LIMIT 1",
                           {m_genre})
        .toInt();
}

QString cSendung::getLogoDefault() const
{
    // Genre 0 gives an image name instead of an address. Otherwise the main genre picks the
    // picture: main id 4 asks for platzhalter_sendung_id4_60.gif.
    if (m_genre == 0)
        return "DEF_IMAGE_NO_GENRE";
    return imageServerUrl("/bilder/platzhalter_sendung_id" + QString::number(getMainGenreId()) +
                          "_60.gif");
}

QString cSendung::getLogoUrl() const
{
    if (m_bild.isEmpty())
        return getLogoDefault();
    return Database::instance()->getSysVal("SendungLogoBaseUrl", true) + m_bild;
}

bool cSendung::hasOverlappingRecording()
{
    // Below 0 means not yet known, 0 no overlap, 1 overlap.
    if (m_overlapState >= 0)
        return m_overlapState == 1;
    // Stored before the checks, so an unreadable start is remembered as "no overlap" too.
    m_overlapState = 0;
    const QDateTime start = startTime(m_datum);
    if (!start.isValid())
        return false;
    // A broadcast counts as ending 60 s early, so a follow-up may start in its last minute.
    const QString from = sqliteDateTime(start);
    // A start at 20:00:00 with 3600 s ends at 20:59:00 here. Both ends of the range count, so
    // another start at 20:59:00 still overlaps and one at 21:00:00 does not.
    const QString to = sqliteDateTime(start.addSecs(m_dauer - 60));
    const QString otherEnd = "datetime( strftime( '%s', datum ) + (dauer-60), 'unixepoch' )";
    // Four tests: the other's start or end lies within this span, or this start or end lies within
    // the other's. The last two catch a broadcast that encloses this one. The values are bound by
    // position, so their order must follow the question marks.
    const QVariant found = Sql::firstValue(
        "select 1 from pdb_sendungen where id != ? and status in (?,?) and ("
        "datetime( datum ) between ? and ? or " +
            otherEnd + " between ? and ? or ? between datetime( datum ) and " + otherEnd +
            " or ? between datetime( datum ) and " + otherEnd + ") limit 1",
        {m_id, Planned, Recording, from, to, from, to, from, to});
    if (found.isValid())
        m_overlapState = 1;
    return m_overlapState == 1;
}

QList<cSendung*> cSendung::getFolgen(const QModelIndex& index)
{
    m_folgen.clear();
    const QVariantList ids = index.data(Qt::UserRole).toList();
    for (const QVariant& id : ids) {
        // Ids without a record are skipped, so the result can be shorter than the id list.
        if (cSendung* folge = Database::instance()->getSendung(id.toInt(), false))
            m_folgen.append(folge);
    }
    return m_folgen;
}

cSendung* cSendung::getFolge(const QModelIndex& index, int position)
{
    const QList<cSendung*> folgen = getFolgen(index);
    // The position counts within the records found, not within the ids of the index; outside the
    // list the answer is null.
    return position >= 0 && position < folgen.size() ? folgen.at(position) : nullptr;
}

QString cSendung::weekdaysToText(const QList<int>& weekdays)
{
    QStringList parts;
    // The days 1, 3 and 5 become "1,3,5", which weekdaysFromText() reads back.
    for (int day : weekdays)
        parts.append(QString::number(day));
    return parts.isEmpty() ? QString("") : parts.join(','); // an empty text, not NULL
}

QList<int> cSendung::weekdaysFromText(const QString& text)
{
    QList<int> weekdays;
    // Empty parts are dropped, so an empty text gives no days; without that it would give one day
    // 0.
    const QStringList parts = text.split(',', Qt::SkipEmptyParts);
    for (const QString& part : parts)
        weekdays.append(part.toInt());
    return weekdays;
}

void cSendung::ResetFolgen()
{
    // Forgets the pointers only; the records themselves are not deleted.
    m_folgen.clear();
}

void cSendung::OnUpdateRecording()
{
    // Only marks the answer as unknown; the query runs again when hasOverlappingRecording() is
    // next asked.
    m_overlapState = -1;
}
