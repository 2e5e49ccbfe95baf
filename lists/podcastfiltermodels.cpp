/*
 * Turns the chosen tree rows and the typed words into SQL for the podcast lists. The flat lists
 * rebuild their rows from the search clause and then announce a list query for the current row.
 * The catalogue instead keeps one top row per branch and swaps a chosen row into that place; the
 * level of each top row then tells the query builders how far the branch is narrowed. There a
 * selection first changes the tree, then announces the list, then sets the tree query and loads
 * the rows below the current branch. The search clause has to be stored before any of these steps,
 * as rows and lists both read it.
 */
#include "podcastfiltermodels.h"

#include "broadcastabstractfiltermodel.h"
#include "filtermanager.h"
#include "playerview.h"
#include "podcast.h"
#include "searchclause.h"
#include "sqltext.h"
#include "windowhost.h"

#include <QMutexLocker>
#include <QRegularExpression>

#include <functional>

namespace
{
const QString kGenreRelation = QStringLiteral("relation_podcast_genre_genre");

// Podcasts with an id above kOwnIdBase are the own ones; the query for OwnRow uses the same limit,
// so the two must change together.
const QString kOwnPodcastCount =
    QStringLiteral("select count(1) from pdb_podcasts where id > %1").arg(cPodcast::kOwnIdBase);

// One condition per word, joined by " and ".
QString joinWords(const QString& text, const std::function<QString(const QString&)>& condition)
{
    // Two words give "c1 and c2", so a podcast has to meet both. A text without words gives an
    // empty string, which callers test before they add a keyword.
    QStringList conditions;
    for (const QString& word : searchWords(text))
        conditions.append(condition(word));
    return conditions.join(" and ");
}

QString inNamed(const QString& column, const QString& table, const QString& word)
{
    return column + " in ( select id from " + table + " where " + likeCondition("name", word) +
           " )";
}

// Names pdb_podcasts in full, so the condition only fits a statement that lists this table without
// an alias.
QString genreNamed(const QString& word)
{
    return "pdb_podcasts.id in ( select podcast_id from relation_podcast_genre where genre_id in "
           "( select id from define_podcast_genre where " +
           likeCondition("name", word) + " ) )";
}

// The channel list of the skin, reduced to what a list of ids may hold.
QString skinChannelList()
{
    // Stays empty without a host or a player view. The station query then reads "in ()", which
    // SQLite accepts and which matches nothing.
    QString list;
    if (WindowHost* host = WindowHost::instance())
        if (PlayerView* view = host->playerView())
            list = view->getSkinValue("channel_list");
    // The value is pasted into a statement, so everything but digits and commas goes: "12, 15;"
    // becomes "12,15".
    list.remove(QRegularExpression("[^0-9,]"));
    return list;
}

} // namespace

QString PodcastSearch::myClause(const QString& text)
{
    // The outer brackets keep the "or" terms of one word together; without them the "and" between
    // two words would bind tighter and change the meaning.
    const QString clause = joinWords(text, [](const QString& w) {
        return "( " + likeCondition("pdb_podcasts.titel", w) + " or " +
               inNamed("pdb_podcasts.sprache_id", "define_sprache", w) + " or " + genreNamed(w) +
               " or " + inNamed("pdb_podcasts.channel_id", "rdb_channels", w) +
               " or pdb_podcasts.id in ( select podcast_id from pdb_podcast_folgen where " +
               likeCondition("titel", w) +
               ") or pdb_podcasts.id in ( select podcast_id from relation_podcast_user_genre "
               "where " +
               inNamed("genre_id", "define_user_genre", w) + " ) )";
    });
    // The leading " and " lets the clause be appended straight to a statement that already has a
    // condition.
    return clause.isEmpty() ? clause : " and " + clause;
}

QString PodcastSearch::topClause(const QString& text)
{
    // Comes back without a leading keyword, so the callers add their own "where" or "and".
    return joinWords(text, [](const QString& w) {
        return "( " + likeCondition("pdb_podcasts.titel", w) + " or " +
               inNamed("pdb_podcasts.sprache_id", "define_sprache", w) + " or " + genreNamed(w) +
               " or " + inNamed("pdb_podcasts.channel_id", "rdb_channels", w) + " )";
    });
}

QString PodcastSearch::searchClause(const QString& text)
{
    // The last term looks up the station's name and goes from the station to its channels, where
    // the other two clauses match the name of the channel itself.
    return joinWords(text, [](const QString& w) {
        return "( " + likeCondition("pdb_podcasts.titel", w) + " or " +
               inNamed("pdb_podcasts.sprache_id", "define_sprache", w) + " or " +
               likeCondition("pdb_podcasts.description", w) + " or " + genreNamed(w) +
               " or pdb_podcasts.id in ( select podcast_id from pdb_podcast_folgen where " +
               likeCondition("titel", w) + " or " + likeCondition("description", w) +
               " ) or pdb_podcasts.channel_id in ( select rdb_channels.id from "
               "rdb_channels,rdb_stations where rdb_stations.id = rdb_channels.station_id AND " +
               likeCondition("rdb_stations.name", w) + " ) )";
    });
}

// ---------------------------------------------------------------------------------------------

void PodcastFlatFilterModel::selectIndex(const QModelIndex& index)
{
    // buildQuery takes the same mutex again further down, so the mutex must stay recursive.
    QMutexLocker locker(&mutex());
    // An invalid index has row -1 and so selects the first row.
    setCurrentRow(index.row() >= 0 ? index.row() : 0);
    if (forceFlag())
        refreshFilterItems(false);
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
}

void PodcastFlatFilterModel::setSearchString(const QString& text)
{
    QMutexLocker locker(&mutex());
    setSearchText(text);
    // Must come before the refresh, because updateFilterItems builds its rows from the stored
    // clause.
    setSearchClause(clauseFor(text));
    refreshFilterItems(false);
    // The list follows the row the refreshed tree shows as current.
    buildQuery();
}

// ---------------------------------------------------------------------------------------------

PodcastMyFilterModel::PodcastMyFilterModel(QObject* parent) : PodcastFlatFilterModel(parent)
{
    // Called here and not in a base constructor, where the virtual call would not reach this class
    // yet. It opens a tree change, which the next call closes.
    updateFilterItems();
    endTreeChange();
}

QString PodcastMyFilterModel::clauseFor(const QString& text) const
{
    return PodcastSearch::myClause(text);
}

void PodcastMyFilterModel::updateFilterItems()
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    rootItem()->clearChildren();
    // The fixed rows use ids that are not taken from a table, 0 here and -2 for the own podcasts,
    // so a rebuild can tell them apart by id.
    newItem(rootItem(), tr("TEXT_FILTER_ALL"), AllRow, 0, 0);
    QSqlQuery own = runQuery(kOwnPodcastCount);
    if (own.next() && own.value(0).toInt() != 0)
        newItem(rootItem(), tr("TEXT_FILTER_PODOWN"), OwnRow, -2, 0);
    // The clause is empty or starts with " and ", so it is joined without a check. The category
    // and genre rows both build on this statement and so shrink with the search.
    const QString subscribed =
        "select id from pdb_podcasts where podcast_status = 1" + searchClause();
    const auto addRows = [this](const QString& statement, int type) {
        QSqlQuery query = runQuery(statement);
        while (query.next())
            newItem(rootItem(), query.value(1).toString(), type, query.value(0).toInt(), 0);
    };
    addRows("select id, name from define_user_genre where id in ( select genre_id from "
            "relation_podcast_user_genre where podcast_id in ( " +
                subscribed + ") )",
            CategoryRow);
    // A podcast may carry only a sub-genre, so the genres found are mapped to their main genres
    // before they become rows.
    addRows("select id, name from define_podcast_genre where " +
                isMainGenreOf("id", kGenreRelation,
                              "select genre_id from relation_podcast_genre where podcast_id in ( " +
                                  subscribed + ")"),
            GenreRow);
}

void PodcastMyFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    // Without a current row nothing is announced, and the list keeps its last query.
    const FilterItem* row = currentItem();
    if (!row)
        return;
    QString query = "select id from pdb_podcasts where podcast_status = 1";
    switch (row->type()) {
    case CategoryRow:
        query += " and id in ( select podcast_id from relation_podcast_user_genre where genre_id "
                 "= " +
                 QString::number(row->id()) + " )";
        break;
    case GenreRow:
        // A main genre row stands for its sub-genres too, hence the list of genres where a
        // category is compared with a single id.
        query += " and id in ( select podcast_id from relation_podcast_genre where genre_id in ( " +
                 genresOfMain(kGenreRelation, row->id()) + " ) )";
        break;
    case OwnRow:
        query += " and id >" + QString::number(cPodcast::kOwnIdBase);
        break;
    default:
        break;
    }
    // The clause brings its own " and ", so it can follow any of the cases above, and also the
    // plain statement of the "all" row.
    announceQuery(query + searchClause());
}

// ---------------------------------------------------------------------------------------------

PodcastTopFilterModel::PodcastTopFilterModel(QObject* parent) : PodcastFlatFilterModel(parent)
{
    updateFilterItems();
    endTreeChange();
}

QString PodcastTopFilterModel::clauseFor(const QString& text) const
{
    return PodcastSearch::topClause(text);
}

void PodcastTopFilterModel::updateFilterItems()
{
    // Offers only main genres that have entries in the top list, so no row leads to an empty list
    // before a search is set.
    QString statement = "select id, name from define_podcast_genre where " +
                        isMainGenre("id", kGenreRelation) +
                        " and id in ( select distinct main_genre_id from "
                        "pdb_toppodcast_platzierung )";
    if (!searchClause().isEmpty()) {
        // Podcasts carry sub-genres; a main genre row stands for the genres under it too.
        const QString genres = "select genre_id from relation_podcast_genre where podcast_id in "
                               "( select id from pdb_podcasts where " +
                               searchClause() + " )";
        // The first test finds genres a podcast carries itself, the second the main genre above
        // them. If a match carries only sub-genre 12 and 12 lies under main genre 3, row 3 is
        // found by the second test.
        statement += " and ( id in ( " + genres +
                     " ) or id in ( select main_id from relation_podcast_genre_genre where id in "
                     "( " +
                     genres + " ) ) )";
    }
    fillRows(tr("TEXT_FILTER_TOPALL_POD"), 0, 0, statement, 0);
}

void PodcastTopFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    const FilterItem* row = currentItem();
    // Genre 0 is the overall top list; it serves the first row and also the case without a current
    // row.
    const int genre = row ? row->id() : 0;
    const QString search =
        searchClause().isEmpty()
            ? QString()
            : " and podcast_id in ( select id from pdb_podcasts where " + searchClause() + " )";
    // The search is part of the condition and so works before the limit: the result is the 100
    // best placed matches, not the matches among the 100 best.
    announceQuery("select distinct podcast_id from pdb_toppodcast_platzierung where main_genre_id "
                  "= " +
                  QString::number(genre) + search + " order by platzierung asc limit 100");
}

// ---------------------------------------------------------------------------------------------

PodcastSearchFilterModel::PodcastSearchFilterModel(QObject* parent) : AbstractFilterModel(parent)
{
    // m_roots keeps the branch rows even while a chosen row stands in their place. Its order must
    // equal the order of the top rows, since a position found in it is used as a row under the
    // root.
    m_roots.append(newItem(rootItem(), tr("TEXT_FILTER_GENRE"), GenreBranch, -1, 0));
    m_roots.append(newItem(rootItem(), tr("TEXT_FILTER_LANGUAGE"), LanguageBranch, -1, 0));
}

QList<FilterItem*> PodcastSearchFilterModel::keptItems() const
{
    // These items may be out of the tree for a while: a branch row whose place is taken, and the
    // main genre above a chosen sub-genre. Both are put back later, so they must outlive a tree
    // change.
    QList<FilterItem*> kept = m_roots;
    if (m_savedMainGenre)
        kept.append(m_savedMainGenre);
    return kept;
}

int PodcastSearchFilterModel::topIndexOfType(int type) const
{
    // Searches m_roots and not the tree, so the position stays the same whichever row stands there
    // at the moment.
    for (int i = 0; i < m_roots.size(); ++i) {
        if (m_roots.at(i)->type() == type)
            return i;
    }
    return -1;
}

FilterItem* PodcastSearchFilterModel::branchRow(int type) const
{
    const int position = topIndexOfType(type);
    return position < 0 ? nullptr : rootItem()->child(position);
}

QString PodcastSearchFilterModel::baseQuery() const
{
    // "where 1" is true for each row and lets the conditions that follow start with " and ". An
    // override has to end in a form that takes such conditions too.
    return "select id from pdb_podcasts where 1 ";
}

void PodcastSearchFilterModel::updateStationQuery()
{
    setTreeQuery(QString());
}

void PodcastSearchFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    QString query = baseQuery();
    if (const FilterItem* genre = branchRow(GenreBranch)) {
        // The level tells what stands at the top: 0 is the branch row and does not narrow, 1 is a
        // main genre and takes in its sub-genres, 2 is a sub-genre and is matched exactly.
        if (genre->level() == 1)
            query += " and id in ( select podcast_id from relation_podcast_genre where genre_id "
                     "in ( " +
                     genresOfMain(kGenreRelation, genre->id()) + " ) )";
        else if (genre->level() == 2)
            query += " and id in ( select podcast_id from relation_podcast_genre where genre_id "
                     "= " +
                     QString::number(genre->id()) + " )";
    }
    const FilterItem* language = branchRow(LanguageBranch);
    if (language && language->level() > 0)
        query += " and sprache_id = " + QString::number(language->id());
    const FilterItem* station = branchRow(StationBranch);
    if (station && station->level() == 1)
        query += " and channel_id = " + QString::number(station->id());
    if (!searchClause().isEmpty())
        query += " and " + searchClause();
    announceQuery(query + " order by pdb_podcasts.titel");
}

void PodcastSearchFilterModel::updateChildQuery()
{
    // The list query goes out first and does not depend on the tree; the switch then prepares the
    // rows offered below the current branch.
    buildQuery();
    const FilterItem* current = rootItem()->child(currentRow());
    if (!current)
        return;
    switch (current->type()) {
    case GenreBranch:
        updateGenreQuery();
        break;
    case LanguageBranch:
        updateLanguageQuery();
        break;
    case StationBranch:
        updateStationQuery();
        break;
    default:
        break;
    }
}

void PodcastSearchFilterModel::updateGenreQuery()
{
    const FilterItem* genre = branchRow(GenreBranch);
    const FilterItem* language = branchRow(LanguageBranch);
    const FilterItem* station = branchRow(StationBranch);
    // The bare "id" belongs to the statement around it. In the relation table it is a sub-genre,
    // in define_podcast_genre the genre itself, so one condition serves both places.
    const auto genresOf = [](const QString& podcasts) {
        return "id in ( select genre_id from relation_podcast_genre where podcast_id in ( select "
               "id from pdb_podcasts where " +
               podcasts + " ) )";
    };
    // Below a sub-genre there is nothing left to choose, so the tree query is emptied.
    if (!genre || genre->level() >= 2) {
        setTreeQuery(QString());
        return;
    }
    if (genre->level() == 0) {
        QStringList conditions;
        if (language && language->level() > 0)
            conditions.append(genresOf("sprache_id = " + QString::number(language->id())));
        if (station && station->level() > 0)
            conditions.append(genresOf("channel_id = " + QString::number(station->id())));
        if (!searchClause().isEmpty())
            conditions.append(genresOf(searchClause()));
        // The same conditions are needed in two forms: with "where" inside the subselect on the
        // relation table, and with " and " after the test for a main genre.
        const QString where =
            conditions.isEmpty() ? QString() : " where " + conditions.join(" and ");
        const QString alsoMet =
            conditions.isEmpty() ? QString() : " and " + conditions.join(" and ");
        // A main genre counts through its sub-genres, or by itself when no sub-genre.
        setTreeQuery("select id, name from define_podcast_genre where id in ( select main_id from "
                     "relation_podcast_genre_genre" +
                     where + " ) or ( " + isMainGenre("id", kGenreRelation) + alsoMet +
                     " ) order by sequence");
        return;
    }
    // A main genre stands at the top, so the rows offered are the sub-genres entered under it.
    QString query = "select id, name from define_podcast_genre where id in ( select id from "
                    "relation_podcast_genre_genre where main_id = " +
                    QString::number(genre->id()) + " )";
    if (language && language->level() > 0) {
        query += " and " + genresOf("sprache_id = " + QString::number(language->id()));
        if (!searchClause().isEmpty())
            query += " and " + genresOf(searchClause());
    }
    if (station && station->level() > 0)
        query += " and " + genresOf("channel_id = " + QString::number(station->id()));
    setTreeQuery(query + " order by sequence");
}

void PodcastSearchFilterModel::updateLanguageQuery()
{
    const auto languagesOf = [](const QString& podcasts) {
        return " and id in ( select sprache_id from pdb_podcasts where " + podcasts + " )";
    };
    // Starts from the languages that occur in the base list, then narrows by genre, station and
    // search. A language already chosen is not looked at, because fillCurrentCategory loads
    // nothing below it.
    QString query = "select id, name from define_sprache where id in ( select sprache_id from "
                    "pdb_podcasts where id in (" +
                    baseQuery() + ")) ";
    if (const FilterItem* genre = branchRow(GenreBranch)) {
        if (genre->level() == 1)
            query += languagesOf("id in ( select podcast_id from relation_podcast_genre where "
                                 "genre_id in ( " +
                                 genresOfMain(kGenreRelation, genre->id()) + " ) )");
        else if (genre->level() == 2)
            query += languagesOf(
                "id in ( select podcast_id from relation_podcast_genre where genre_id = " +
                QString::number(genre->id()) + " )");
    }
    const FilterItem* station = branchRow(StationBranch);
    if (station && station->level() > 0)
        query += languagesOf("id in (" + baseQuery() +
                             ") AND channel_id = " + QString::number(station->id()));
    if (!searchClause().isEmpty())
        query += languagesOf(searchClause());
    setTreeQuery(query + " order by define_sprache.name");
}

void PodcastSearchFilterModel::clearTopChildren()
{
    for (FilterItem* top : rootItem()->children())
        top->clearChildren();
}

void PodcastSearchFilterModel::fillCurrentCategory()
{
    QMutexLocker locker(&mutex());
    FilterItem* branch = rootItem()->child(currentRow());
    if (!branch)
        return;
    beginTreeChange();
    // Cleared before the test for a leaf, so a row that has become a leaf does not keep old
    // children.
    branch->clearChildren();
    // A chosen language or station, or a sub-genre, is a leaf: nothing to load below it.
    const bool leaf = branch->type() == GenreBranch ? branch->level() >= 2 : branch->level() > 0;
    if (leaf)
        return;
    // Relies on updateChildQuery having run for this same row; otherwise the rows of another
    // branch would be loaded here.
    QSqlQuery query = runQuery(treeQuery());
    while (query.next()) {
        QString name = query.value(1).toString();
        if (branch->type() == StationBranch)
            name = BroadcastAbstractFilterModel::stationLabel(name);
        // The child takes over the type of its branch and goes one level deeper: a main genre gets
        // level 1 below the branch row, a sub-genre level 2 below the main genre. The query
        // builders depend on both values.
        newItem(branch, name, branch->type(), query.value(0).toInt(), branch->level() + 1);
    }
}

void PodcastSearchFilterModel::selectIndex(const QModelIndex& index)
{
    QMutexLocker locker(&mutex());
    // An invalid index, or one of another model, keeps the current row and only renews the queries
    // and rows below.
    if (index.isValid() && index.model() == this) {
        FilterItem* item = itemOf(index);
        if (!item)
            return;
        const bool secondColumn = index.column() == 1;
        // A row whose children are loaded is only made current and expanded, with no new query.
        // The second column of a chosen row is left out, because there it means the way back.
        if (!(item->level() > 0 && secondColumn) && item->childCount() > 0) {
            setCurrentRow(index.row());
            Q_EMIT itemExpanded(index.sibling(index.row(), 0));
            return;
        }
        const bool underRoot = item->parentItem() == rootItem();
        // The first column chooses, and so does either column of a row below a branch. What
        // remains is the second column of a top row.
        const bool choose =
            !secondColumn || index.parent().isValid() || (item->level() > 0 && !underRoot);
        const int position = topIndexOfType(item->type());
        if (choose) {
            setCurrentRow(position);
            if (!underRoot && position >= 0) {
                beginTreeChange();
                // Read before the children of the top rows are cleared, as the item is about to
                // leave this parent.
                FilterItem* parent = item->parentItem();
                clearTopChildren();
                // Remembers the main genre, so the way back from a sub-genre leads one step up and
                // not straight to the branch row.
                if (item->level() == 2)
                    m_savedMainGenre = parent;
                // The item now stands for its whole branch. From here on branchRow returns it, and
                // its level narrows the list.
                item->setParentItem(rootItem());
                rootItem()->setChild(position, item);
            }
        } else if (secondColumn) {
            if (underRoot && item->level() > 0) {
                // The way back leads into the branch, which shows its rows again.
                setCurrentRow(position);
                beginTreeChange();
                clearTopChildren();
                const int at = index.row();
                // Goes back one level at a time: from a sub-genre to the saved main genre, and
                // from there, with a second step, to the branch row kept in m_roots.
                if (item->level() == 1) {
                    rootItem()->setChild(at, m_roots.value(at));
                } else if (item->level() == 2 && m_savedMainGenre) {
                    rootItem()->setChild(at, m_savedMainGenre);
                    m_savedMainGenre = nullptr;
                }
            } else {
                setCurrentRow(position);
            }
        }
    }
    // Must follow the swap above, because the queries are built from the rows that now stand at
    // the top.
    updateChildQuery();
    const FilterItem* current = rootItem()->child(currentRow());
    // Rows are loaded where a choice is left: below an unchosen branch and below a main genre. The
    // force flag asks for a load in the other cases too.
    if (current && (forceFlag() || (current->type() == GenreBranch && current->level() < 2) ||
                    current->level() == 0))
        fillCurrentCategory();
    reset();
}

void PodcastSearchFilterModel::setSearchString(const QString& text)
{
    QMutexLocker locker(&mutex());
    setSearchText(text);
    // The children have to go before selectIndex runs. With children still loaded it would take
    // the short way, only expand the row, and leave the list and the rows on the old search.
    beginTreeChange();
    clearTopChildren();
    setSearchClause(PodcastSearch::searchClause(text));
    selectIndex(currentIndex());
}

// ---------------------------------------------------------------------------------------------

SkinDependPodcastSearchFilterModel::SkinDependPodcastSearchFilterModel(QObject* parent)
    : PodcastSearchFilterModel(parent)
{
    // Made without a parent, so that it can be placed in front of the rows the base constructor
    // has already added.
    FilterItem* stations =
        newItem(nullptr, tr("TEXT_FILTER_BROADCAST_STATIONS"), StationBranch, -1, 0);
    stations->setParentItem(rootItem());
    // A copy of the child list, taken before the root is cleared; the rows are then appended again
    // in the new order.
    QList<FilterItem*> top = rootItem()->children();
    top.prepend(stations);
    rootItem()->clearChildren();
    for (FilterItem* item : top)
        rootItem()->appendChild(item);
    // Keeps m_roots in step with the tree. The station branch is now at position 0 although its
    // type is 2, so a position must come from topIndexOfType and not from the type.
    m_roots.prepend(stations);
}

QString SkinDependPodcastSearchFilterModel::baseQuery() const
{
    return ListScreenHost::skinNaviValueOf(FilterManager::SkinDependPodcastSearch);
}

void SkinDependPodcastSearchFilterModel::updateStationQuery()
{
    // The join with the podcasts drops channels that have none, and "distinct" folds a channel
    // with several podcasts into one row. It also supplies the pdb_podcasts columns that the
    // conditions below refer to.
    QString query = "select distinct rdb_channels.id, rdb_stations.name || ' - ' || "
                    "rdb_channels.name from rdb_channels join rdb_stations on rdb_stations.id = "
                    "rdb_channels.station_id join pdb_podcasts on pdb_podcasts.channel_id = "
                    "rdb_channels.id where rdb_channels.id in (" +
                    skinChannelList() + ")";
    if (!searchClause().isEmpty())
        query += " and " + searchClause();
    if (const FilterItem* genre = branchRow(GenreBranch)) {
        if (genre->level() == 1)
            query += " and pdb_podcasts.id in ( select podcast_id from relation_podcast_genre "
                     "where genre_id in ( " +
                     genresOfMain(kGenreRelation, genre->id()) + " ) )";
        else if (genre->level() == 2)
            query += " and pdb_podcasts.id in ( select podcast_id from relation_podcast_genre "
                     "where genre_id = " +
                     QString::number(genre->id()) + " )";
    }
    const FilterItem* language = branchRow(LanguageBranch);
    if (language && language->level() > 0)
        query += " and sprache_id = " + QString::number(language->id());
    setTreeQuery(query);
}
