// Programme guide merge of Database: broadcasts of the programme feed into pdb_sendungen, linked
// to the series order or wish list they were fetched for.
#include "database.h"

#include "dbtransaction.h"
#include "listrefresh.h"
#include "recordingclock.h"
#include "sendung.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QVariantMap>

namespace
{
// The values writeSendungen takes as eintragTyp. Any other value, 1 for instance, is handled as a
// series order that is not deleted after its last part.
enum EntryType { NoOrder = 0, SeriesToLastPart = 2, WishList = 3 };

const int kModelRefreshDelayMs = 10;

// A recorded broadcast keeps its length: it is what its files hold, not what was planned.
const char* const kUpdate =
    "update pdb_sendungen set channel_id = :channel_id, vorschau_id = :vorschau_id, genre = "
    ":genre, dauer = case when status = 2 then dauer else :dauer end, sendung_name = "
    ":sendung_name, sendung_beschreibung = "
    ":sendung_beschreibung, vorschau_headline = :vorschau_headline, vorschau_beschreibung = "
    ":vorschau_beschreibung, vorschau_anzahlteile = :vorschau_anzahlteile, "
    "vorschau_aktuellerteil = :vorschau_aktuellerteil, vorschau_darstellungsart = "
    ":vorschau_darstellungsart, vorschau_istipp = :vorschau_istipp, inhalt_headline = "
    ":inhalt_headline, inhalt_beschreibung = :inhalt_beschreibung, inhalt_interpret = "
    ":inhalt_interpret, inhalt_jahr = :inhalt_jahr, inhalt_mitwirkende = :inhalt_mitwirkende, "
    "inhalt_wo = :inhalt_wo, inhalt_interpretinfos = :inhalt_interpretinfos, bild = :bild, "
    "bildquelle = :bildquelle, bildfotograf = :bildfotograf ,wiederholungs_art = "
    ":wiederholungs_art ,wiederholungs_art_details = :wiederholungs_art_details "
    ",wiederholung_tage = :wiederholung_tage ,homepage = :homepage where sendung_id=:where_id "
    "AND sendung_id != 0 AND datum=:where_datum AND orig=:where_orig";

// The literals give a new row status 0, no file name, and the heard and protected flags off.
// kUpdate names none of these four columns, so a repeated fetch leaves them as they are.
const char* const kInsert =
    "insert into pdb_sendungen (channel_id,sendung_id,orig,vorschau_id,genre,datum,dauer,"
    "sendung_name,sendung_beschreibung,vorschau_headline,vorschau_beschreibung,"
    "vorschau_anzahlteile,vorschau_aktuellerteil,vorschau_darstellungsart,vorschau_istipp,"
    "inhalt_headline,inhalt_beschreibung,inhalt_interpret,inhalt_jahr,inhalt_mitwirkende,"
    "inhalt_wo,inhalt_interpretinfos,bild,bildquelle,bildfotograf,status,dateiname,"
    "schon_gehoert,geschuetzt,wiederholungs_art,wiederholungs_art_details,wiederholung_tage,"
    "homepage) values (:channel_id,:sendung_id,:orig,:vorschau_id,:genre,:datum,:dauer,"
    ":sendung_name,:sendung_beschreibung,:vorschau_headline,:vorschau_beschreibung,"
    ":vorschau_anzahlteile,:vorschau_aktuellerteil,:vorschau_darstellungsart,:vorschau_istipp,"
    ":inhalt_headline,:inhalt_beschreibung,:inhalt_interpret,:inhalt_jahr,:inhalt_mitwirkende,"
    ":inhalt_wo,:inhalt_interpretinfos,:bild,:bildquelle,:bildfotograf,0,'',0,0,"
    ":wiederholungs_art,:wiederholungs_art_details,:wiederholung_tage,:homepage)";

// Texts are bound as texts: a null string would be stored as NULL, which never matches again.
QString text(const QString& value)
{
    return value.isNull() ? QString("") : value;
}

// The columns the feed delivers, by placeholder; the update and the insert share them.
QVariantMap feedValues(const cSendung& s)
{
    // Each key must be a placeholder in both kUpdate and kInsert, so a new feed column has to be
    // added in all three places. The columns that identify a broadcast (sendung_id, datum, orig)
    // are missing here because the two statements name them differently; merge() binds them
    // itself.
    return {{":channel_id", s.getChannelId()},
            {":vorschau_id", s.getVorschauId()},
            {":genre", s.getGenre()},
            {":dauer", s.getDauer()},
            {":sendung_name", text(s.getSendungName())},
            {":sendung_beschreibung", text(s.getSendungBeschreibung())},
            {":vorschau_headline", text(s.getVorschauHeadline())},
            {":vorschau_beschreibung", text(s.getVorschauBeschreibung())},
            {":vorschau_anzahlteile", s.getVorschauAnzahlTeile()},
            {":vorschau_aktuellerteil", s.getVorschauAktuellerTeil()},
            {":vorschau_darstellungsart", s.getVorschauDarstellungsart()},
            {":vorschau_istipp", s.getVorschauIstTipp()},
            {":inhalt_headline", text(s.getInhaltHeadline())},
            {":inhalt_beschreibung", text(s.getInhaltBeschreibung())},
            {":inhalt_interpret", text(s.getInhaltInterpret())},
            {":inhalt_jahr", text(s.getInhaltJahr())},
            {":inhalt_mitwirkende", text(s.getInhaltMitwirkende())},
            {":inhalt_wo", text(s.getInhaltWo())},
            {":inhalt_interpretinfos", text(s.getInhaltInterpretInfos())},
            {":bild", text(s.getBild())},
            {":bildquelle", text(s.getBildQuelle())},
            {":bildfotograf", text(s.getBildFotograf())},
            {":wiederholungs_art", s.getWiederholungsArt()},
            {":wiederholungs_art_details", s.getWiederholungsArtDetails()},
            {":wiederholung_tage", cSendung::weekdaysToText(s.getWiederholungTage())},
            {":homepage", text(s.getHomepage())}};
}

void bindAll(QSqlQuery* query, const QVariantMap& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        query->bindValue(it.key(), it.value());
}

// One call of the merge: its prepared statements and what it has done so far.
class GuideMerge
{
public:
    GuideMerge(int entryType, int orderId)
        : m_entryType(entryType), m_orderId(orderId), m_match(db()), m_update(db()), m_insert(db()),
          m_wishPresent(db()), m_wishLink(db()), m_seriesPresent(db()), m_seriesLink(db()),
          m_promote(db())
    {
    }

    bool prepare()
    {
        // Prepared once and then bound afresh for each broadcast of the batch. The chain stops at
        // the first statement that fails, and the caller then merges nothing.
        return m_insert.prepare(kInsert) &&
               m_match.prepare("select id from pdb_sendungen where sendung_id=? AND sendung_id "
                               "!= 0 AND datum=? AND orig=?") &&
               m_update.prepare(kUpdate) &&
               m_seriesPresent.prepare("select 1 from pdb_group_recording where sendungen_id=? "
                                       "AND periodical_recording_id =?") &&
               m_seriesLink.prepare("insert into pdb_group_recording (periodical_recording_id,"
                                    "sendungen_id )values (:periodical_recording_id, "
                                    ":sendungen_id )") &&
               m_wishPresent.prepare("select 1 from relation_sendung_wishlist where "
                                     "sendungen_id=? AND pdb_periodical_recording_id =?") &&
               m_wishLink.prepare("insert into relation_sendung_wishlist "
                                  "(pdb_periodical_recording_id,sendungen_id )values "
                                  "(:periodical_recording_id, :sendungen_id )") &&
               m_promote.prepare("update pdb_sendungen set status=? where id=? AND status=?");
    }

    // A wish list plans what it finds only when its anzahl_teil is 1.
    bool readWishListFlag()
    {
        if (m_entryType != WishList)
            return true;
        QSqlQuery query(db());
        query.prepare("select anzahl_teil from pdb_periodical_recording where id=?");
        query.addBindValue(m_orderId);
        if (!query.exec())
            return false;
        // A missing order row is not an error: the flag stays false, so finds are linked but not
        // planned.
        m_wishListPlans = query.next() && query.value(0).toInt() == 1;
        return true;
    }

    // Stores one broadcast and, unless the type is NoOrder, links it to the order. Returns false
    // when a step failed, which makes the caller give up the whole batch; finding nothing to plan
    // or link is a success.
    bool merge(cSendung* s)
    {
        int storedId = 0;
        if (!match(*s, &storedId))
            return false;
        if (storedId != 0) {
            // The record takes over the id of the stored row, because link() and plan() work with
            // that id.
            s->setId(storedId);
            bindAll(&m_update, feedValues(*s));
            // The update goes by the same three values as match(), not by the row id. Should
            // several rows share them, all receive the new texts, but only the matched one is
            // linked.
            m_update.bindValue(":where_id", s->getSendungId());
            m_update.bindValue(":where_datum", text(s->getDatum()));
            m_update.bindValue(":where_orig", text(s->getOrig()));
            if (!m_update.exec())
                return false;
            // The link is looked up first, since an earlier fetch may have made it. This path
            // returns before the last-part test below, so only a newly inserted broadcast can end
            // a series order.
            return m_entryType == NoOrder || link(s, true);
        }

        bindAll(&m_insert, feedValues(*s));
        m_insert.bindValue(":sendung_id", s->getSendungId());
        m_insert.bindValue(":orig", text(s->getOrig()));
        m_insert.bindValue(":datum", text(s->getDatum()));
        if (!m_insert.exec())
            return false;
        // Set before linking, which needs the row id; writeSendungen puts the old id back if the
        // batch fails.
        s->setId(m_insert.lastInsertId().toInt());
        m_insert.finish();
        if (m_entryType == NoOrder)
            return true;
        // A series links a new row without looking first; a wish list looks up the link even here.
        if (!link(s, m_entryType == WishList))
            return false;
        // A new last part of a multi-part series ends its order; the links stay.
        if (m_entryType == SeriesToLastPart && s->getVorschauAnzahlTeile() > 0 &&
            s->getVorschauAktuellerTeil() == s->getVorschauAnzahlTeile()) {
            // Part 8 of 8 gets here. Part 0 of 0 does not, because the number of parts must be
            // above 0.
            QSqlQuery end(db());
            end.prepare("DELETE from pdb_periodical_recording where id=?");
            end.addBindValue(m_orderId);
            return end.exec();
        }
        return true;
    }

    bool promotedAny() const { return m_promotedAny; }

    // Done with the statements (before the commit).
    void finish()
    {
        // A statement that is still active can hold up a commit with some database drivers, so all
        // of them are reset first.
        for (QSqlQuery* query : {&m_match, &m_update, &m_insert, &m_wishPresent, &m_wishLink,
                                 &m_seriesPresent, &m_seriesLink, &m_promote})
            query->finish();
    }

private:
    static QSqlDatabase db() { return Database::instance()->connection(); }

    // The return value tells only whether the query worked. No match is a success with storedId 0,
    // which sends merge() to the insert. The same sendung_id on another datum is no match and gets
    // a row of its own.
    bool match(const cSendung& s, int* storedId)
    {
        *storedId = 0;
        if (s.getSendungId() == 0)
            return true; // never matches: always a new row
        m_match.bindValue(0, s.getSendungId());
        m_match.bindValue(1, text(s.getDatum()));
        m_match.bindValue(2, text(s.getOrig()));
        if (!m_match.exec())
            return false;
        if (m_match.next())
            *storedId = m_match.value(0).toInt();
        // Ends the read before the update or insert writes to the same table.
        m_match.finish();
        return true;
    }

    // Returns whether a row for (broadcast, order) exists in the link table of the query.
    bool linkPresent(QSqlQuery* present, int id, bool* found)
    {
        // Bound by position: both lookup statements take the broadcast first and the order second,
        // so this serves either table.
        present->bindValue(0, id);
        present->bindValue(1, m_orderId);
        if (!present->exec())
            return false;
        *found = present->next();
        present->finish();
        return true;
    }

    bool insertLink(QSqlQuery* insert, int id)
    {
        // Both link inserts use the same two placeholder names, so the caller chooses the table
        // just by the statement it passes.
        insert->bindValue(":periodical_recording_id", m_orderId);
        insert->bindValue(":sendungen_id", id);
        return insert->exec();
    }

    // Links the broadcast to the order and then plans it where the order asks for that. With check
    // set, an existing link ends the work before plan(): a linked broadcast that has gone back to
    // status 0 is not planned again by the next fetch.
    bool link(cSendung* s, bool check)
    {
        const bool wish = m_entryType == WishList;
        if (check) {
            bool found = false;
            if (!linkPresent(wish ? &m_wishPresent : &m_seriesPresent, s->getId(), &found))
                return false;
            if (found)
                return true;
        }
        if (!insertLink(wish ? &m_wishLink : &m_seriesLink, s->getId()))
            return false;
        // A wish list that does not plan stops at the link, and the broadcast keeps its stored
        // status.
        if (wish && !m_wishListPlans)
            return true;
        return plan(s, !wish);
    }

    // Plans a broadcast of the order. Only a programme entry (stored status 0) that has not
    // ended becomes a planned recording; one that is planned, recording or recorded keeps its
    // state, flags and options.
    bool plan(cSendung* s, bool series)
    {
        // An ended broadcast keeps its link but is not planned; that is no failure.
        if (s->hasEnded(RecordingClock::now()))
            return true;
        // The where clause tests the stored status and changes it in one statement, so the
        // decision rests on the row and not on the status in the record.
        m_promote.bindValue(0, cSendung::Planned);
        m_promote.bindValue(1, s->getId());
        m_promote.bindValue(2, cSendung::Programme);
        if (!m_promote.exec())
            return false;
        // One affected row means the broadcast was a programme entry and is planned now. With
        // none, it had another status, and the record is left alone too.
        if (m_promote.numRowsAffected() != 1)
            return true;
        s->setStatus(cSendung::Planned);
        m_promotedAny = true;
        if (!series)
            return true;
        // Series orders only; a wish list has returned above. If the settings cannot be ensured,
        // the false result fails the batch, and the promotion is undone with it.
        s->ResetFolgen();
        return s->ensureRecordingSettings();
    }

    const int m_entryType;
    const int m_orderId;
    // Read by link() for wish lists alone, so it may stay false for the other types.
    bool m_wishListPlans = false;
    bool m_promotedAny = false;
    QSqlQuery m_match;
    QSqlQuery m_update;
    QSqlQuery m_insert;
    QSqlQuery m_wishPresent;
    QSqlQuery m_wishLink;
    QSqlQuery m_seriesPresent;
    QSqlQuery m_seriesLink;
    QSqlQuery m_promote;
};

// What the merge may change in a record, to undo it when the merge is rolled back.
struct RecordState {
    // Not owned: the records must outlive the call, as they are written to again after a failure.
    cSendung* record;
    int id;
    int status;
};
} // namespace

// Merges the batch as one unit, in one transaction: the first broadcast that fails stops the loop,
// and nothing is committed. On success the records carry the ids of their rows, and those planned
// here have the new status.
bool Database::writeSendungen(const QList<cSendung*>& sendungen, int eintragTyp, int orderId)
{
    // A copy, so the loops keep their records even if the caller's list changes during the call.
    const QList<cSendung*> batch = sendungen;
    QList<RecordState> before;
    before.reserve(batch.size());
    for (cSendung* s : batch)
        before.append({s, s->getId(), s->getStatus()});

    bool ok = false;
    bool promoted = false;
    {
        // Declared before the merge and so destroyed after it: the statements are gone when the
        // transaction object ends. The block closes before records are restored or signals are
        // sent.
        DbTransaction transaction;
        GuideMerge merge(eintragTyp, orderId);
        // The transaction is tested first, so no statement is prepared or run without one.
        ok = transaction.isActive() && merge.prepare() && merge.readWishListFlag();
        // No events of this thread run inside the transaction: a queued write would join it.
        for (cSendung* s : batch) {
            if (!ok)
                break;
            ok = merge.merge(s);
        }
        // Taken while the merge still exists, but acted on only after a successful commit.
        promoted = merge.promotedAny();
        merge.finish();
        ok = ok && transaction.commit();
    }

    if (!ok) {
        // A rollback does not reach the objects in memory. Without this, a record could keep the
        // id of a row that was never committed, or show as planned when it is not.
        for (const RecordState& state : before) {
            state.record->setId(state.id);
            state.record->setStatus(state.status);
        }
    } else if (promoted) {
        // Sent after the commit, so whoever reads the tables in response finds the planned
        // recordings. A batch that only changed texts skips this and relies on the delayed refresh
        // below.
        emitUpdateRecording();
        requestListRefresh();
    }

    // The debounced refresh of the lists, armed on the thread of this object.
    if (QThread::currentThread() == thread())
        QTimer::singleShot(kModelRefreshDelayMs, this, &Database::prepareUpdateModels);
    else
        QMetaObject::invokeMethod(
            this,
            [this] {
                // A timer needs the event loop of the thread that starts it, which a worker thread
                // may not have; the queued call runs this on the object's own thread. The refresh
                // is armed after a failed merge as well.
                QTimer::singleShot(kModelRefreshDelayMs, this, &Database::prepareUpdateModels);
            },
            Qt::QueuedConnection);
    return ok;
}
