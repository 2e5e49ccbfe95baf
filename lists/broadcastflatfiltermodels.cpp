/*
 * Builds the SQL and the filter rows of two flat broadcast lists. A click sets the current row and
 * a search text sets the search clause; after that the rows are rebuilt where needed, and
 * buildQuery turns the row's item and the clause into a list query and a related query for
 * announceQuery. Rows and lists are cut by the same search clause. The rebuild has to come before
 * buildQuery, which reads the item found at the current row.
 */
#include "broadcastflatfiltermodels.h"

#include "recordingclock.h"
#include "searchclause.h"
#include "sqltext.h"

#include <QMutexLocker>

namespace
{
// A row of the first type adds no condition to the list; a row of the second narrows it by its id,
// a main genre in one model and a wish list in the other.
constexpr int kAllRowType = 0;
constexpr int kFilterRowType = 1;
const QString kGenreRelation = QStringLiteral("relation_sendung_genre_genre");

// The condition of one word over a broadcast's name, preview headline, genre and channel.
QString shortWordCondition(const QString& word)
{
    // A bare "name" belongs to the table of the innermost select around it, so the same column
    // text serves genres, channels and user categories. The brackets around the whole result keep
    // its "or" parts together when words are joined with "and".
    auto like = [&word](const QString& column) { return likeCondition(column, word); };
    return "( " + like("pdb_sendungen.sendung_name") + " or " +
           like("pdb_sendungen.vorschau_headline") +
           " or pdb_sendungen.genre in ( select id from define_sendung_genre where " +
           like("name") + " ) or pdb_sendungen.channel_id in ( select id from rdb_channels where " +
           like("name") +
           " or id in ( select channel_id from relation_channel_user_genre where genre_id in ( "
           "select id from define_user_genre where " +
           like("name") + " ) ) ) )";
}

// The ? takes a broadcast id. If broadcast 12 belongs to regular recording 5, the result is every
// broadcast grouped under 5, including 12 itself; a broadcast outside any regular recording yields
// no rows. Callers append further conditions led by " and ".
const QString kRelatedHead = "select id from pdb_sendungen where id in ( select sendungen_id from "
                             "pdb_group_recording where periodical_recording_id in ( select "
                             "periodical_recording_id from pdb_group_recording where sendungen_id "
                             "= ? ) )";

// Part of a regular recording, planned or being recorded, or a wish-list hit not recorded yet.
const QString kConcernsListener =
    " and ( id in ( select sendungen_id from pdb_group_recording ) OR ( status in ( 1, 3 ) )  OR "
    "(id in ( select sendungen_id from relation_sendung_wishlist where status != 2)))";

// The %1 stands inside the select over the hits, so a condition put there picks the hits of one
// wish list, and an empty one keeps those of all wish lists.
const QString kWishListHits =
    "status != 2 AND id in ( select sendungen_id from relation_sendung_wishlist where "
    "pdb_periodical_recording_id in ( select id from "
    "pdb_periodical_recording where eintrag_typ = 3 ) %1)";
} // namespace

BroadcastFlatFilterModel::BroadcastFlatFilterModel(QObject* parent) : AbstractFilterModel(parent)
{
    // The rows are not built here: buildTree is pure virtual and a subclass's version cannot be
    // reached from this constructor, so each subclass calls it in its own.
    setCurrentRow(0);
}

FilterItem* BroadcastFlatFilterModel::currentItem() const
{
    return rootItem()->child(currentRow());
}

FilterItem* BroadcastFlatFilterModel::filterItem() const
{
    FilterItem* item = currentItem();
    // Falls back to the first row, which adds no condition; null is left only for a tree without
    // rows.
    return item ? item : rootItem()->child(0);
}

QString BroadcastFlatFilterModel::searchFilter() const
{
    return searchClause().isEmpty() ? QString() : " and " + searchClause();
}

void BroadcastFlatFilterModel::refreshTree()
{
    // buildTree locks the same mutex again while it is held here, so the mutex has to be
    // recursive.
    QMutexLocker locker(&mutex());
    const FilterItem* before = currentItem();
    // The id is copied before the rows are cleared, because the item it comes from leaves the
    // tree. Without a current item 0 is used, which is the id of the first row.
    const int id = before ? before->id() : 0;
    beginTreeChange();
    rootItem()->clearChildren();
    buildTree();
    const QList<FilterItem*>& rows = rootItem()->children();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row)->id() == id) {
            setCurrentRow(row);
            break;
        }
    }
    reset();
}

void BroadcastFlatFilterModel::selectIndex(const QModelIndex& index)
{
    // An invalid index has row -1 and so selects the first row. The row is set before a forced
    // rebuild, since refreshTree takes the id to keep from the current row.
    setCurrentRow(index.row() > 0 ? index.row() : 0);
    if (forceFlag())
        refreshTree();
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
}

void BroadcastFlatFilterModel::setSearchString(const QString& text)
{
    // The order matters: the clause is made from the stored text, the rows are counted or chosen
    // with the clause, and the query needs the rebuilt rows.
    setSearchText(text);
    updateSearchClause();
    refreshTree();
    buildQuery();
}

void BroadcastFlatFilterModel::updateSearchClause()
{
    setSearchClause(shortSearchClause(searchString()));
}

QString BroadcastFlatFilterModel::shortSearchClause(const QString& text)
{
    // Two words give "( first ) and ( second )", so one may match the broadcast's name and the
    // other its channel. A text without words gives an empty string, which searchFilter turns into
    // no condition.
    QStringList conditions;
    for (const QString& word : searchWords(text))
        conditions.append(shortWordCondition(word));
    return conditions.join(" and ");
}

BroadcastNowRunningFilterModel::BroadcastNowRunningFilterModel(QObject* parent)
    : BroadcastFlatFilterModel(parent)
{
    buildTree();
    endTreeChange();
}

QString BroadcastNowRunningFilterModel::onAirCondition()
{
    // The time is put into the statement as fixed text, so a query goes on describing the moment
    // it was built until buildQuery runs again.
    const QString now = RecordingClock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The start is turned into seconds, dauer is added and the sum is turned back into a date and
    // time. A start at 20:00:00 with dauer 5400 ends at 21:30:00, and "between" still accepts
    // 21:30:00 itself.
    return "datetime( '" + now +
           "' ) between datetime( datum ) and datetime( strftime( '%s', datum ) + dauer, "
           "'unixepoch' )";
}

void BroadcastNowRunningFilterModel::buildTree()
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    rootItem()->clearChildren();
    newItem(rootItem(), tr("TEXT_FILTER_BROADCAST_ALL"), kAllRowType, 0, 0);
    // Uses the conditions of the list itself, search included, so the genre rows come from
    // broadcasts that the list could show at this moment.
    QSqlQuery query =
        runQuery("select id, name from define_sendung_genre where " +
                 isMainGenreOf("id", kGenreRelation,
                               "select genre from pdb_sendungen where " + onAirCondition() +
                                   kConcernsListener + searchFilter()) +
                 " order by sequence");
    while (query.next())
        newItem(rootItem(), query.value(1).toString(), kFilterRowType, query.value(0).toInt(), 0);
}

void BroadcastNowRunningFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    const FilterItem* item = filterItem();
    if (!item)
        return;
    // Starts with " and ", as does each part added below, so the whole can follow onAirCondition
    // in both statements.
    QString condition = kConcernsListener;
    if (item->type() == kFilterRowType)
        condition += " and genre in ( " + genresOfMain(kGenreRelation, item->id()) + " )";
    condition += searchFilter();
    announceQuery("select id from pdb_sendungen where " + onAirCondition() + condition +
                      " order by datum asc",
                  kRelatedHead + " and " + onAirCondition() + condition + " order by datum asc");
}

BroadcastWishListFilterModel::BroadcastWishListFilterModel(QObject* parent)
    : BroadcastFlatFilterModel(parent)
{
    buildTree();
    endTreeChange();
}

void BroadcastWishListFilterModel::buildTree()
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    rootItem()->clearChildren();
    newItem(rootItem(), tr("TEXT_FILTER_SENDUNGEN_WISHLIST_ALL"), kAllRowType, 0, 0);
    // The clause names columns of pdb_sendungen, so it gets a select of its own over that table.
    // While a search is set, a wish list without hits drops out, because its joined sendungen_id
    // is null and matches nothing; without a search the left joins keep it with a count of 0.
    const QString search =
        searchClause().isEmpty()
            ? QString()
            : " and relation_sendung_wishlist.sendungen_id in ( select id from pdb_sendungen "
              "where " +
                  searchClause() + " )";
    // Only hits that are listed count: existing broadcasts not recorded yet.
    QSqlQuery query = runQuery(
        "select pdb_periodical_recording.id, pdb_periodical_recording.stichwort, count( distinct "
        "pdb_sendungen.id ) as size, define_sendung_genre.name from pdb_periodical_recording "
        "left join relation_sendung_wishlist on pdb_periodical_recording.id = "
        "relation_sendung_wishlist.pdb_periodical_recording_id left join pdb_sendungen on "
        "pdb_sendungen.id = relation_sendung_wishlist.sendungen_id AND pdb_sendungen.status != 2 "
        "left join define_sendung_genre on define_sendung_genre.id = "
        "pdb_periodical_recording.genre_id where eintrag_typ = 3 " +
        search + " group by 1, 2 order by 2");
    while (query.next()) {
        // The keyword "jazz" with genre "Music" and 4 hits reads "jazz + Music (4)"; without a
        // keyword it reads "Music (4)", without a genre "jazz (4)".
        QString label = query.value(1).toString();
        const QString genre = query.value(3).toString();
        if (!genre.isEmpty())
            label += (label.isEmpty() ? QString() : QStringLiteral(" + ")) + genre;
        label += " (" + query.value(2).toString() + ")";
        newItem(rootItem(), label, kFilterRowType, query.value(0).toInt(), 0);
    }
}

void BroadcastWishListFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    const FilterItem* item = filterItem();
    if (!item)
        return;
    const QString wishList = item->type() == kFilterRowType ? "and pdb_periodical_recording_id = " +
                                                                  QString::number(item->id())
                                                            : QString();
    // The search condition is added after fill, so typed text is not part of the template in which
    // %1 is replaced.
    const QString hits = fill(kWishListHits, wishList) + searchFilter();
    announceQuery("select id from pdb_sendungen where " + hits + " order by datum asc",
                  kRelatedHead + " and " + hits + " order by datum asc");
}
