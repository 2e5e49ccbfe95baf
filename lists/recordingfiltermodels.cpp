/*
 * Builds the trees and list queries of the recording lists. A selection or a new search text sets
 * the current row or the clause, rebuilds the tree where needed and then calls buildQuery, which
 * turns the chosen row into a condition. That condition goes into two statements: the list, with
 * one row per group of regular recordings, and the related query, which lists the members of a
 * group. The lists of recorded broadcasts share their tree layout and row conditions, while the
 * planned list works on the alias ql1 so that it can compare a recording with others.
 */
#include "recordingfiltermodels.h"

#include "broadcastabstractfiltermodel.h"
#include "sqltext.h"

#include <QMutexLocker>

namespace
{
// One list row per regular recording. A group's key is its negated id, so it
// never equals the id of a broadcast outside any group.
QString groupHead(const QString& table)
{
    // The left join keeps broadcasts without a group, whose null falls back to their own id: group
    // 7 gets the key -7, broadcast 7 outside any group the key 7. The bracket stays open, and the
    // caller closes it before "group by die_gruppe". The table text may carry an alias.
    return "select id from ( select "
           "id,datum,IFNULL(-my_group.periodical_recording_id,id) as "
           "die_gruppe from " +
           table + " left join pdb_group_recording as my_group on sendungen_id = id ";
}

// Kept apart from the "from" part so that an alias can stand before it. The "?" takes the id of
// one broadcast; if that is in no group, the statement finds nothing.
const QString kRelatedGroup = " where id in ( select sendungen_id from pdb_group_recording where "
                              "periodical_recording_id in ( select periodical_recording_id from "
                              "pdb_group_recording where sendungen_id = ? ) )";
const QString kRelatedHead = "select id from pdb_sendungen" + kRelatedGroup;

const QString kGenreRelation = QStringLiteral("relation_sendung_genre_genre");

// The genre rows: the main genres of the genres of the broadcasts a statement lists.
QString genreRowsOf(const QString& listed)
{
    return "select id, name from define_sendung_genre where " +
           isMainGenreOf("id", kGenreRelation, listed);
}

// The genres of recordings (recorded or being recorded) meeting the further conditions.
QString recordedGenres(const QString& conditions)
{
    // The conditions follow a complete one, so they must be empty or begin with "and".
    return genreRowsOf("select genre from pdb_sendungen where status in ( 3, 2 ) " + conditions);
}

// " in ( the genres the main genre stands for )".
QString genreOf(int mainGenre)
{
    return " in ( " + genresOfMain(kGenreRelation, mainGenre) + " )";
}

// A planned recording (ql1) whose span, start to end less its last minute,
// meets that of another planned or running one.
QString overlapCondition()
{
    const QString start1 = "datetime( ql1.datum )";
    // The last minute is left out so that back-to-back recordings do not count: from 20:00 with a
    // dauer of 3600 the span ends at 20:59 and does not meet one that starts at 21:00.
    const QString end1 = "datetime( strftime( '%s', ql1.datum ) + (ql1.dauer-60), 'unixepoch' )";
    const QString start2 = "datetime( ql2.datum )";
    const QString end2 = "datetime( strftime( '%s', ql2.datum ) + (ql2.dauer-60), 'unixepoch' )";
    const auto within = [](const QString& point, const QString& from, const QString& to) {
        return point + " between " + from + " and " + to;
    };
    // Tests both ends of each span against the other, because one pair is not enough: if ql1 lies
    // wholly inside ql2, neither end of ql2 falls within ql1. The ids must differ, or each
    // recording would meet itself.
    return " and exists ( select id from pdb_sendungen as ql2 where ql1.id <> "
           "ql2.id and "
           "ql2.status in ( 1, 3 ) and ( " +
           within(start2, start1, end1) + " or " + within(end2, start1, end1) + " or " +
           within(start1, start2, end2) + " or " + within(end1, start2, end2) + " ) )";
}
} // namespace

void RecordingFilterModel::setSearchString(const QString& text)
{
    QMutexLocker locker(&mutex());
    setSearchText(text);
    // Stored before the rebuild, since the genre and category rows are narrowed by it.
    setSearchClause(clauseFor(text));
    refreshTree();
    // The list follows the row the rebuilt tree shows as current.
    buildQuery();
}

void RecordingFilterModel::selectIndex(const QModelIndex& index)
{
    QMutexLocker locker(&mutex());
    // An invalid index has row -1 and falls back to the first row.
    setCurrentRow(index.row() > 0 ? index.row() : 0);
    if (forceFlag())
        refreshTree();
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
}

void RecordingFilterModel::announceRecorded(const QString& condition)
{
    // Closes the bracket that groupHead leaves open. The same condition goes into the related
    // query, so opening a group shows only members that fit the current filter.
    announceQuery(groupHead("pdb_sendungen") + " where " + condition +
                      " order by datum desc) group by die_gruppe order by datum desc",
                  kRelatedHead + " and " + condition);
}

QString RecordingFilterModel::clauseFor(const QString& text) const
{
    return BroadcastAbstractFilterModel::broadcastSearchClause(text);
}

QString RecordingFilterModel::searchPart() const
{
    // For clauses without a leading keyword; a clauseFor that adds its own " and " must not be
    // combined with this.
    return searchClause().isEmpty() ? QString() : " and " + searchClause();
}

void RecordingFilterModel::addRows(const QString& statement, int type)
{
    QSqlQuery query = runQuery(statement);
    while (query.next())
        newItem(rootItem(), query.value(1).toString(), type, query.value(0).toInt(), 0);
}

// ---------------------------------------------------------------------------------------------

void RecordedFilterModel::updateFilterItems()
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    rootItem()->clearChildren();
    newItem(rootItem(), tr("TEXT_FILTER_RECORD_ALL"), AllRow, -1, 0);
    // The subclasses supply the two statements. Both must give the id first and the name second,
    // as addRows reads the columns by position.
    addRows(categoryRows(), CategoryRow);
    addRows(genreRows(), GenreRow);
}

QString RecordedFilterModel::chosenRowCondition(const QString& categoryHead) const
{
    const FilterItem* row = chosenRow();
    if (!row)
        return QString();
    // categoryHead has to end in an open subselect that waits for a genre id; the id and the
    // closing bracket are added here. This lets one list match the broadcast's categories and
    // another those of its channel.
    if (row->type() == CategoryRow)
        return categoryHead + QString::number(row->id()) + " )";
    if (row->type() == GenreRow)
        return " AND genre" + genreOf(row->id());
    return QString();
}

// ---------------------------------------------------------------------------------------------

RecordingMyFilterModel::RecordingMyFilterModel(QObject* parent) : RecordedFilterModel(parent)
{
    // Runs in this constructor because it calls categoryRows and genreRows, which a base
    // constructor could not reach yet. The tree change it opens is closed by the next call.
    updateFilterItems();
    endTreeChange();
}

QString RecordingMyFilterModel::categoryRows() const
{
    return "select id, name from define_user_genre where id in ( select "
           "genre_id from "
           "relation_sendung_user_genre where sendung_id in ( select id from "
           "pdb_sendungen "
           "where status in ( 3, 2 ) " +
           searchPart() + ") )";
}

QString RecordingMyFilterModel::genreRows() const
{
    return recordedGenres(searchPart());
}

void RecordingMyFilterModel::selectIndex(const QModelIndex& index)
{
    // The framework's re-selection (no index) rebuilds the tree.
    if (!index.isValid())
        setForceFlag(true);
    // The base method reads the force flag, so the flag has to be set before this call.
    RecordingFilterModel::selectIndex(index);
}

void RecordingMyFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    QString condition = "status in ( 3, 2 )  ";
    condition += chosenRowCondition(" AND id in ( select sendung_id from "
                                    "relation_sendung_user_genre where "
                                    "genre_id = ");
    condition += searchPart();
    // Every selection re-runs the list.
    setForceFlag(true);
    announceRecorded(condition);
}

// ---------------------------------------------------------------------------------------------

RecordingNewFilterModel::RecordingNewFilterModel(QObject* parent) : RecordedFilterModel(parent)
{
    updateFilterItems();
    endTreeChange();
}

QString RecordingNewFilterModel::categoryRows() const
{
    // Here the categories are those given to the channel, not to the single recording;
    // chosenRowCondition gets a matching head in buildQuery.
    return "select id, name from define_user_genre where id in ( select "
           "genre_id from "
           "relation_channel_user_genre where channel_id in ( select channel_id "
           "from "
           "pdb_sendungen where id in ( select id from pdb_sendungen where "
           "status in ( 3, 2 ) "
           "and schon_gehoert = 0 order by datum desc) " +
           searchPart() + ") )";
}

QString RecordingNewFilterModel::genreRows() const
{
    return recordedGenres("and schon_gehoert = 0 " + searchPart());
}

void RecordingNewFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    QString condition = "status in ( 3, 2 ) AND  schon_gehoert = 0 ";
    condition += chosenRowCondition(" AND channel_id in ( select channel_id from "
                                    "relation_channel_user_genre "
                                    "where genre_id = ");
    if (!searchClause().isEmpty())
        condition += " AND " + searchClause();
    announceRecorded(condition);
}

// ---------------------------------------------------------------------------------------------

RecordingPlannedFilterModel::RecordingPlannedFilterModel(QObject* parent)
    : RecordingFilterModel(parent)
{
    updateFilterItems();
    endTreeChange();
}

QString RecordingPlannedFilterModel::clauseFor(const QString& text) const
{
    // The search has to name the same alias as the statements below. The clause carries its own "
    // and ", so those statements append it directly.
    const QString clause = BroadcastAbstractFilterModel::broadcastSearchClause(text, "ql1");
    return clause.isEmpty() ? clause : " and " + clause;
}

void RecordingPlannedFilterModel::updateFilterItems()
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    rootItem()->clearChildren();
    newItem(rootItem(), tr("TEXT_FILTER_RECORD_ALL"), AllRow, -1, 0);
    // The clause names the broadcast ql1, so the genre statement does too.
    addRows(
        genreRowsOf("select genre from pdb_sendungen as ql1 where ql1.status = 1" + searchClause()),
        GenreRow);
    // Has the same id as the "all" row, so buildQuery tells the rows apart by type and not by id.
    newItem(rootItem(), tr("TEXT_FILTER_INTERSECT"), OverlapRow, -1, 0);
}

void RecordingPlannedFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    QString condition;
    if (const FilterItem* row = chosenRow()) {
        if (row->type() == GenreRow)
            condition = " AND ql1.genre " + genreOf(row->id());
        else if (row->type() == OverlapRow)
            condition = overlapCondition();
    }
    condition += searchClause();
    // The condition names ql1, so both statements give the table this alias. The list is sorted
    // upwards and starts with the earliest date, unlike the recorded lists.
    announceQuery(groupHead("pdb_sendungen as ql1") + "where ql1.status = 1" + condition +
                      " order by datum desc) group by die_gruppe order by datum",
                  "select id from pdb_sendungen as ql1" + kRelatedGroup + " and ql1.status = 1" +
                      condition);
}
