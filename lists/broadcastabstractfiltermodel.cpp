/*
 * Keeps a tree of filter branches and turns what is chosen in it, together with the search words,
 * into SQL conditions. The top rows are the state: a row at level 0 is an open branch that filters
 * nothing, and a chosen row stands in its branch's place until the back link restores it.
 * selectIndex() drives a change: moveNode() swaps the top row, updateItemQuery() rebuilds the
 * queries from the new state, fillItems() loads the next level and the model is reset. m_roots
 * keeps the original branches in row order, so an index in it is also the row of that branch or of
 * its replacement.
 */
#include "broadcastabstractfiltermodel.h"

#include "recordingclock.h"
#include "searchclause.h"
#include "sqltext.h"

#include <QLocale>
#include <QMutexLocker>

namespace
{
const QString kGenreRelation = QStringLiteral("relation_sendung_genre_genre");

// The condition of one word over a broadcast (table names the broadcast table or its alias).
QString broadcastWordCondition(const QString& word, const QString& table)
{
    auto like = [&word](const QString& column) { return likeCondition(column, word); };
    QStringList parts;
    for (const char* column : {"sendung_name", "sendung_beschreibung", "vorschau_headline",
                               "vorschau_beschreibung", "inhalt_headline", "inhalt_beschreibung",
                               "inhalt_interpret", "inhalt_mitwirkende", "inhalt_interpretinfos"})
        parts.append(like(table + '.' + QLatin1String(column)));
    parts.append(table + ".genre in ( select id from define_sendung_genre where " + like("name") +
                 " )");
    // The channel matches by its station's name, its own name, or the name of a user genre it is
    // assigned to.
    parts.append(table +
                 ".channel_id in ( select rdb_channels.id from rdb_channels JOIN rdb_stations ON "
                 "rdb_stations.id=rdb_channels.station_id where " +
                 like("rdb_stations.name") + " or " + like("rdb_channels.name") +
                 " or rdb_channels.id in ( select channel_id from relation_channel_user_genre "
                 "where genre_id in ( select id from define_user_genre where " +
                 like("name") + " ) ) )");
    // The parentheses keep the alternatives together when the conditions of several words are
    // joined with "and", which binds tighter than "or" in SQL.
    return "( " + parts.join(" or ") + " )";
}
} // namespace

BroadcastAbstractFilterModel::BroadcastAbstractFilterModel(QObject* parent)
    : AbstractFilterModel(parent)
{
    setCurrentRow(-1);
    newItem(rootItem(), tr("TEXT_FILTER_GENRE"), GenreBranch, -1, 0);
    newItem(rootItem(), tr("TEXT_FILTER_DAY"), DayBranch, -1, 0);
    m_roots = rootItem()->children();
}

BroadcastAbstractFilterModel::~BroadcastAbstractFilterModel() = default;

void BroadcastAbstractFilterModel::insertBranch(int position, const QString& name, int type)
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    FilterItem* node = newItem(nullptr, name, type, -1, 0);
    node->setParentItem(rootItem());
    QList<FilterItem*> rows = rootItem()->children();
    // Out-of-range positions are clamped: with two rows, 9 appends the branch and -3 puts it
    // first.
    position = qBound(0, position, int(rows.size()));
    rows.insert(position, node);
    rootItem()->clearChildren();
    for (FilterItem* row : rows)
        rootItem()->appendChild(row);
    // The same position is used in m_roots, since topIndexOfType() takes an index there for a row
    // of the tree.
    m_roots.insert(qBound(0, position, int(m_roots.size())), node);
    endTreeChange();
}

// These nodes can be out of the tree while a chosen row stands in their place, yet moveNode()
// hangs them back later.
QList<FilterItem*> BroadcastAbstractFilterModel::keptItems() const
{
    QList<FilterItem*> kept = m_roots;
    if (m_savedMainGenre)
        kept.append(m_savedMainGenre);
    return kept;
}

int BroadcastAbstractFilterModel::topIndexOfType(int type) const
{
    // Searching the original branches is enough, because a chosen row has its branch's type and
    // stands at the same position.
    for (int i = 0; i < m_roots.size(); ++i) {
        if (m_roots.at(i)->type() == type)
            return i;
    }
    return -1;
}

FilterItem* BroadcastAbstractFilterModel::branchNode(int type) const
{
    return rootItem()->child(topIndexOfType(type));
}

FilterItem* BroadcastAbstractFilterModel::chosenNode(int type) const
{
    FilterItem* node = branchNode(type);
    return node && node->level() > 0 ? node : nullptr;
}

QString BroadcastAbstractFilterModel::genreCondition() const
{
    const FilterItem* genre = chosenNode(GenreBranch);
    if (!genre)
        return {};
    // A main genre covers all its sub-genres, while a sub-genre is compared directly: id 12 at
    // level 2 gives "genre = 12".
    if (genre->level() == 1)
        return "genre in ( " + genresOfMain(kGenreRelation, genre->id()) + " )";
    return "genre = " + QString::number(genre->id());
}

QString BroadcastAbstractFilterModel::genreFilter() const
{
    const QString condition = genreCondition();
    // The leading " and " lets the filter follow an existing where condition; with no genre chosen
    // nothing is added.
    return condition.isEmpty() ? condition : " and " + condition;
}

QString BroadcastAbstractFilterModel::dayFilter() const
{
    const FilterItem* day = chosenNode(DayBranch);
    if (!day)
        return {};
    return " and " + dayOffset() + " = " + QString::number(day->id());
}

QString BroadcastAbstractFilterModel::searchFilter() const
{
    return searchClause().isEmpty() ? QString() : " and " + searchClause();
}

// Finds the broadcasts that share a periodical recording with the one bound to the single
// placeholder. The condition must not be empty and must not begin with "and", because the query
// already supplies that word.
QString BroadcastAbstractFilterModel::relatedQuery(const QString& condition)
{
    return "select id from pdb_sendungen where id in ( select sendungen_id from "
           "pdb_group_recording where periodical_recording_id in ( select "
           "periodical_recording_id from pdb_group_recording where sendungen_id = ? ) ) and " +
           condition + " order by datum";
}

void BroadcastAbstractFilterModel::setGenreTreeQuery(const QString& listed)
{
    const FilterItem* genre = branchNode(GenreBranch);
    // A sub-genre at level 2 has nothing below it, so the tree query is emptied.
    if (!genre || genre->level() >= 2) {
        setTreeQuery(QString());
        return;
    }
    // At level 0 the rows are the main genres of the listed genres; at level 1 they are the chosen
    // main genre's sub-genres that are listed themselves. The text passed as listed goes inside
    // "in ( ... )", so it has to be a subquery or list of genre ids.
    const QString genres = genre->level() == 0
                               ? isMainGenreOf("id", kGenreRelation, listed)
                               : "id in ( select id from " + kGenreRelation +
                                     " where main_id = " + QString::number(genre->id()) +
                                     " ) and id in ( " + listed + " )";
    setTreeQuery("select id, name from define_sendung_genre where " + genres +
                 " order by sequence");
}

void BroadcastAbstractFilterModel::updateStationFilter()
{
    // An empty tree query makes fillItems() stop once it has cleared the branch, so stations get
    // no rows here.
    setTreeQuery(QString());
}

void BroadcastAbstractFilterModel::updateItemQuery()
{
    // Called before the check for a current row, so it also runs when no branch is open.
    buildQuery();
    QMutexLocker locker(&mutex());
    const FilterItem* node = rootItem()->child(currentRow());
    if (!node)
        return;
    switch (node->type()) {
    case GenreBranch:
        updateGenreItems();
        break;
    case DayBranch:
        updateDayItems();
        break;
    case StationBranch:
        updateStationFilter();
        break;
    default:
        break;
    }
}

void BroadcastAbstractFilterModel::clearLoadedRows()
{
    for (FilterItem* row : rootItem()->children())
        row->clearChildren();
}

void BroadcastAbstractFilterModel::selectIndex(const QModelIndex& index)
{
    // The mutex has to be recursive: updateItemQuery() and fillItems() lock it again while it is
    // held here, and setSearchString() calls this method with it locked.
    QMutexLocker locker(&mutex());
    // A forced selection or one made for a new search text is the framework's, not a click.
    const bool forced = forceFlag();
    // A repeated click on the current top row toggles m_expanded, while a child row, column 1 or
    // another top row sets it. An invalid index skips the move and only refreshes the queries.
    if (index.isValid()) {
        if (index.parent().isValid() || index.column() == 1 || index.row() != currentRow())
            m_expanded = true;
        else if (!forced && !m_reselecting)
            m_expanded = !m_expanded;
        FilterItem* node = itemOf(index);
        if (!node)
            return;
        // Rows already loaded are just expanded, without a query or a model reset. Column 1 of a
        // chosen row is left out because it is the back link, which moveNode() has to handle.
        if (node->childCount() > 0 && (node->level() == 0 || index.column() != 1)) {
            setCurrentRow(index.row());
            Q_EMIT itemExpanded(index.siblingAtColumn(0));
            return;
        }
        moveNode(node, index);
    }
    // Must follow moveNode(), because the conditions are read from the top rows it changes.
    updateItemQuery();
    const FilterItem* current = rootItem()->child(currentRow());
    if (current) {
        const int type = current->type();
        const int level = current->level();
        // Rows are loaded only where a further level exists: two below the genre branch, one below
        // day and station. A forced selection loads regardless of the level.
        if (forced || (type == GenreBranch && level < 2) || (type == DayBranch && level == 0) ||
            (type == StationBranch && level == 0))
            fillItems();
    }
    reset();
}

void BroadcastAbstractFilterModel::moveNode(FilterItem* node, const QModelIndex& index)
{
    FilterItem* root = rootItem();
    const bool topRow = node->parentItem() == root;
    const int position = topIndexOfType(node->type());
    if (index.column() == 0 || index.parent().isValid() || (node->level() > 0 && !topRow)) {
        // Drill down: the chosen row takes its branch's place.
        setCurrentRow(position);
        if (topRow || position < 0)
            return;
        beginTreeChange();
        FilterItem* parent = node->parentItem();
        clearLoadedRows();
        // The parent of a level 2 row is the main genre that now leaves the tree. It is remembered
        // so that the back link can return to it before the branch itself.
        if (node->level() == 2)
            m_savedMainGenre = parent;
        node->setParentItem(root);
        root->setChild(position, node);
        return;
    }
    if (topRow && node->level() > 0 && position >= 0) {
        // The back link: the branch (or the main genre a sub-genre replaced) comes back.
        beginTreeChange();
        clearLoadedRows();
        // Going back moves one level at a time: from a sub-genre the first click restores its main
        // genre and clears the saved pointer, and the second restores the genre branch.
        FilterItem* back = m_roots.value(position);
        if (node->level() == 2 && m_savedMainGenre) {
            back = m_savedMainGenre;
            m_savedMainGenre = nullptr;
        }
        back->setParentItem(root);
        root->setChild(position, back);
    }
    setCurrentRow(position);
}

void BroadcastAbstractFilterModel::fillItems()
{
    QMutexLocker locker(&mutex());
    FilterItem* parent = rootItem()->child(currentRow());
    if (!parent)
        return;
    beginTreeChange();
    parent->clearChildren();
    if (treeQuery().isEmpty())
        return;
    QSqlQuery query = runQuery(treeQuery());
    // New rows inherit the branch's type and lie one level deeper. That is how topIndexOfType()
    // and the level checks still work after one of them has replaced its branch.
    const int type = parent->type();
    const int level = parent->level() + 1;
    // "today" and "tomorrow" until the first row called tomorrow; dates after it.
    bool dayWords = true;
    while (query.next()) {
        int id = 0;
        QString name;
        switch (type) {
        case DayBranch:
            // The offset arrives as a floating-point difference of Julian days, so 1.0 becomes id
            // 1, the number dayFilter() later compares with.
            id = int(query.value(0).toDouble());
            if (dayWords && id == 0) {
                name = tr("TEXT_FILTER_DAY_TODAY");
            } else if (dayWords && id == 1) {
                name = tr("TEXT_FILTER_DAY_TOMORROW");
                dayWords = false;
            } else {
                name = dayDateLabel(id);
            }
            break;
        case StationBranch:
            id = query.value(0).toInt();
            name = stationLabel(query.value(1).toString());
            break;
        default:
            id = query.value(0).toInt();
            name = query.value(1).toString();
            break;
        }
        newItem(parent, name, type, id, level);
    }
}

void BroadcastAbstractFilterModel::updateSearchClause()
{
    setSearchClause(broadcastSearchClause(searchString()));
}

void BroadcastAbstractFilterModel::setSearchString(const QString& text)
{
    setSearchText(text);
    QMutexLocker locker(&mutex());
    beginTreeChange();
    // With the old rows gone, selectIndex() cannot take its shortcut for loaded rows and queries
    // them again for the new text.
    clearLoadedRows();
    if (!m_expanded)
        setCurrentRow(-1);
    // The clause must be renewed before selectIndex(), which rebuilds the queries.
    updateSearchClause();
    // Without this flag, selecting the current row again would count as a second click and flip
    // m_expanded.
    m_reselecting = true;
    selectIndex(currentIndex());
    m_reselecting = false;
}

QString BroadcastAbstractFilterModel::broadcastSearchClause(const QString& text,
                                                            const QString& table)
{
    // Each word must match somewhere, though not in the same column: two words give two bracketed
    // groups joined with "and". Without words the clause is empty and searchFilter() adds nothing.
    QStringList conditions;
    for (const QString& word : searchWords(text))
        conditions.append(broadcastWordCondition(word, table));
    return conditions.join(" and ");
}

QString BroadcastAbstractFilterModel::dayOffset(const QString& column)
{
    const QString today = RecordingClock::now().date().toString(Qt::ISODate);
    // Both sides are taken at midnight, so the difference is a whole number: a broadcast at 23:30
    // tomorrow gives 1, just like one at 00:10.
    return "julianday( " + column + ", 'start of day' ) - julianday( '" + today + "' )";
}

QString BroadcastAbstractFilterModel::dayDateLabel(int offset)
{
    return QLocale().toString(RecordingClock::now().date().addDays(offset),
                              QStringLiteral("ddd, dd.MM."));
}

QString BroadcastAbstractFilterModel::stationLabel(const QString& name)
{
    static const QLatin1String live(" - Live");
    if (!name.endsWith(live, Qt::CaseInsensitive))
        return name;
    // Cuts only the suffix, in any letter case: "Station One - LIVE" becomes "Station One", and an
    // earlier " - Live" inside the name stays.
    return name.left(name.lastIndexOf(live, -1, Qt::CaseInsensitive));
}
