/*
 * Builds two kinds of SQL from the entries chosen in a four-row tree: the select for the channel
 * list and the select that fills the opened category. A click swaps the chosen entry into its
 * category's root row, and categoryCondition() turns that row into a condition. updateChildQuery()
 * stores the tree select, buildQuery() announces the channel select and fillCurrentCategory() runs
 * the stored tree select, so it has to come after updateChildQuery(). The virtual baseQuery() sets
 * which channels count at all, which is how a subclass narrows the whole finder.
 */
#include "channelsearchfiltermodel.h"

#include "filtermanager.h"
#include "searchclause.h"
#include "sqltext.h"
#include "stationsearchindex.h"

#include <QMutexLocker>

namespace
{
// The order must follow the Category enum, because the constructor indexes this table with the
// category value. The entries are just marked for translation here; tr() looks them up when the
// items are made, so the context string has to stay the class name.
const char* const kCategoryKeys[] = {
    QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_GENRE"),
    QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_COUNTRY"),
    QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_LANGUAGE"),
    QT_TRANSLATE_NOOP("ChannelSearchFilterModel", "TEXT_FILTER_TYPE"),
};

const QString kGenreRelation = QStringLiteral("relation_genre_genre");

// Starts with a blank so it can be appended straight to a statement, which must already join
// rdb_stations.
const QString kNameOrder =
    " order by rdb_stations.name collate NOCASE,rdb_channels.name collate NOCASE";

// The deepest level an entry of a category can have.
int leafLevel(int category)
{
    // Genre and country go from level 0 (the category) through a main genre or region to level 2;
    // language and type end at level 1.
    return category == ChannelSearchFilterModel::Genre ||
                   category == ChannelSearchFilterModel::Country
               ? 2
               : 1;
}

} // namespace

ChannelSearchFilterModel::ChannelSearchFilterModel(QObject* parent) : AbstractFilterModel(parent)
{
    // The items are made in enum order because rootRow() uses the category as child number:
    // Language is 2 and sits in root row 2. Level 0 is what categoryCondition() reads as nothing
    // chosen. No select is built here, since an overridden baseQuery() cannot be reached from this
    // constructor.
    for (int category = Genre; category <= Type; ++category) {
        m_categoryItems[category] =
            newItem(rootItem(), tr(kCategoryKeys[category]), category, -1, 0);
    }
}

QString ChannelSearchFilterModel::baseQuery() const
{
    // Callers append a where clause and use the result inside "in ( ... )", so an override has to
    // return one column, offer rdb_channels and rdb_stations, and bring no where clause of its
    // own.
    return "select rdb_channels.id as id from rdb_channels join rdb_stations on rdb_stations.id "
           "= rdb_channels.station_id ";
}

QList<FilterItem*> ChannelSearchFilterModel::keptItems() const
{
    // Category items replaced by a chosen entry, and the parents of chosen second-level entries,
    // may hang in no root row but are needed again for stepping back. The parent slots are null
    // until a second-level genre or country is chosen, so the list can hold null pointers.
    QList<FilterItem*> kept(m_categoryItems.begin(), m_categoryItems.end());
    kept.append(m_parentItems[0]);
    kept.append(m_parentItems[1]);
    return kept;
}

FilterItem* ChannelSearchFilterModel::rootRow(int category) const
{
    return rootItem()->child(category);
}

void ChannelSearchFilterModel::setRootRow(int category, FilterItem* item)
{
    // Both links are set together, because selectIndex() tells a listed entry from a root row by
    // its parent.
    item->setParentItem(rootItem());
    rootItem()->setChild(category, item);
}

void ChannelSearchFilterModel::clearRootRowChildren()
{
    for (FilterItem* item : rootItem()->children())
        item->clearChildren();
}

QString ChannelSearchFilterModel::categoryCondition(int category) const
{
    const FilterItem* item = rootRow(category);
    if (!item || item->level() == 0)
        return {};
    const QString id = QString::number(item->id());
    // A first-level genre or region stands for everything below it and is matched through the
    // relation table; a deeper entry is matched by its own id. Country 49 at level 2 gives
    // "rdb_stations.land_id = 49", while region 49 at level 1 takes the lands whose main_id is 49.
    const bool first = item->level() == 1;
    switch (category) {
    case Genre:
        return first ? "rdb_channels.id in ( select channel_id from relation_channel_genre where "
                       "genre_id in ( " +
                           genresOfMain(kGenreRelation, item->id()) + " ) )"
                     : "rdb_channels.id in ( select channel_id from relation_channel_genre where "
                       "genre_id = " +
                           id + " )";
    case Country:
        return first ? "rdb_stations.land_id in ( select id from relation_land_land where main_id "
                       "= " +
                           id + " )"
                     : "rdb_stations.land_id = " + id;
    case Language:
        return "rdb_channels.id in ( select channel_id from relation_channel_sprachen where "
               "sprachen_id = " +
               id + " )";
    default:
        return "rdb_stations.typ_id = " + id;
    }
}

QString ChannelSearchFilterModel::otherConditions(std::initializer_list<int> categories) const
{
    QStringList conditions;
    for (int category : categories) {
        const QString condition = categoryCondition(category);
        if (!condition.isEmpty())
            conditions.append(condition);
    }
    if (!searchClause().isEmpty())
        conditions.append(searchClause());
    // "1" is true for every row, so the templates with "where %1" stay valid SQL when nothing is
    // chosen or searched.
    return conditions.isEmpty() ? QStringLiteral("1") : conditions.join(" and ");
}

QString ChannelSearchFilterModel::baseFrom() const
{
    // Drops the column list so that callers can select land_id or typ_id over the same joins. The
    // first lowercase "from" counts; without one the whole text comes back.
    const QString base = baseQuery();
    const int at = int(base.indexOf(QLatin1String("from")));
    return at < 0 ? base : base.mid(at);
}

void ChannelSearchFilterModel::updateMainGenreQuery()
{
    // Works from the inside out: the channels passing the other choices, then the genres of those
    // channels, then the main genres above them.
    const QString channels =
        fill("( " + baseQuery() + " where %1 )", otherConditions({Type, Language, Country}));
    const QString genres =
        fill("select genre_id from relation_channel_genre where channel_id in %1", channels);
    setTreeQuery("select define_genre.id, define_genre.name from define_genre where " +
                 isMainGenreOf("define_genre.id", kGenreRelation, genres) + " order by sequence");
}

void ChannelSearchFilterModel::updateSubGenreQuery(int mainGenre)
{
    const QString n = QString::number(mainGenre);
    // The main genre is written into the channel condition here, so otherConditions() gets just
    // the other three categories. The genres found are then cut to the children of that main
    // genre, since a channel can also carry genres from elsewhere.
    const QString channels =
        fill("( " + baseQuery() +
                 " where rdb_channels.id in ( select channel_id from relation_channel_genre "
                 "where genre_id in ( " +
                 genresOfMain(kGenreRelation, mainGenre) + " ) ) and %1 )",
             otherConditions({Type, Language, Country}));
    const QString genres = fill("and define_genre.id in ( select genre_id from "
                                "relation_channel_genre where channel_id in %1 ) ",
                                channels);
    setTreeQuery(fill("select define_genre.id, define_genre.name from define_genre where "
                      "define_genre.id in ( select id from relation_genre_genre where main_id = " +
                          n + " ) %1order by sequence",
                      genres));
}

void ChannelSearchFilterModel::updateRegionQuery()
{
    // relation_land_land leads from a land to its region: the lands of the passing stations are
    // matched on id, and their main_id values become the rows.
    const QString lands =
        fill("where id in ( select rdb_stations.land_id as id " + baseFrom() + " where %1 )",
             otherConditions({Type, Language, Genre}));
    setTreeQuery(fill("select define_land.id, define_land.name from define_land where "
                      "define_land.id in ( select main_id from relation_land_land %1 ) order by "
                      "define_land.sequence",
                      lands));
}

void ChannelSearchFilterModel::updateCountryQuery(int region)
{
    // This fragment begins with "and", unlike the "where" in updateRegionQuery(), because the
    // select below already has a condition on the region.
    const QString lands = fill("and define_land.id in ( select rdb_stations.land_id as id " +
                                   baseFrom() + " where %1 ) ",
                               otherConditions({Type, Language, Genre}));
    setTreeQuery(fill("select define_land.id, define_land.name from define_land where "
                      "define_land.id in ( select id from relation_land_land where main_id = " +
                          QString::number(region) + " ) %1 order by define_land.name",
                      lands));
}

void ChannelSearchFilterModel::updateLanguageQuery()
{
    // A language belongs to the channel, not to the station, so the path runs over channel ids and
    // relation_channel_sprachen.
    const QString languages =
        fill("where define_sprache.id in ( select sprachen_id from relation_channel_sprachen "
             "where channel_id in ( " +
                 baseQuery() + " where %1 ) )",
             otherConditions({Type, Genre, Country}));
    setTreeQuery(fill("select define_sprache.id, define_sprache.name from define_sprache %1 order "
                      "by define_sprache.name",
                      languages));
}

void ChannelSearchFilterModel::updateTypeQuery()
{
    const QString types = fill("where define_stationtyp.id in ( select rdb_stations.typ_id as id " +
                                   baseFrom() + " where %1)",
                               otherConditions({Language, Genre, Country}));
    setTreeQuery(fill(
        "select define_stationtyp.id, define_stationtyp.name from define_stationtyp %1 ", types));
}

void ChannelSearchFilterModel::updateChildQuery()
{
    // selectIndex() already holds this mutex when it calls here, as it does for buildQuery() and
    // fillCurrentCategory(), so mutex() has to be recursive.
    QMutexLocker locker(&mutex());
    const FilterItem* item = rootRow(currentRow());
    if (!item)
        return;
    // A second-level genre or country sets no new tree query. The previous one stays stored, and
    // fillCurrentCategory() returns at the leaf level before running it.
    switch (item->type()) {
    case Genre:
        if (item->level() == 0)
            updateMainGenreQuery();
        else if (item->level() == 1)
            updateSubGenreQuery(item->id());
        break;
    case Country:
        if (item->level() == 0)
            updateRegionQuery();
        else if (item->level() == 1)
            updateCountryQuery(item->id());
        break;
    case Language:
        updateLanguageQuery();
        break;
    case Type:
        updateTypeQuery();
        break;
    default:
        break;
    }
}

void ChannelSearchFilterModel::fillCurrentCategory()
{
    QMutexLocker locker(&mutex());
    FilterItem* item = rootRow(currentRow());
    if (!item || item->level() >= leafLevel(item->type()))
        return;
    QSqlQuery query = runQuery(treeQuery());
    item->clearChildren();
    // Column 0 is the id and column 1 the name, so every tree select has to keep that order. The
    // level given here later decides how categoryCondition() matches the entry.
    while (query.next()) {
        newItem(item, query.value(1).toString(), item->type(), query.value(0).toInt(),
                item->level() + 1);
    }
}

void ChannelSearchFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    QStringList conditions;
    for (int category : {Language, Type, Genre, Country}) {
        const QString condition = categoryCondition(category);
        if (!condition.isEmpty())
            conditions.append(condition);
    }
    // The search index hands the channels found in their order, so the first rows come without
    // sorting the rest. Three characters or more order by relevance first; channels without a
    // hit (relevance 0) come after the others. The whole catalogue takes the index's name order
    // when the index is read already (else reading it would hold this thread). A narrower
    // selection of channels (a skin's) stays a condition.
    const bool own = baseQuery() == ChannelSearchFilterModel::baseQuery();
    // Without a search, a chosen category, a differing base query or an index that is not current
    // leads to the name-sorted select. A chosen genre with no text ends here; the plain finder
    // with nothing chosen and a current index goes on below.
    if (searchClause().isEmpty() &&
        (!conditions.isEmpty() || !own || !StationSearchIndex::isCurrent())) {
        announceQuery(baseQuery() +
                      (conditions.isEmpty() ? QString() : " where " + conditions.join(" and ")) +
                      kNameOrder);
        return;
    }
    // The index rows replace baseQuery() as the start of this select, so a differing selection has
    // to come back as a condition. The search clause is not added, because searchRows() gets the
    // text itself.
    if (!own)
        conditions.append("rdb_channels.id in ( " + baseQuery() + " )");
    announceQuery(
        "select rdb_channels.id as id from " +
        searchRows(searchString(), !searchClause().isEmpty() && searchString().size() > 2) +
        " as hit join rdb_channels on rdb_channels.id = hit.channel_id join "
        "rdb_stations on rdb_stations.id = rdb_channels.station_id" +
        (conditions.isEmpty() ? QString() : " where " + conditions.join(" and ")) +
        " order by hit.position");
}

void ChannelSearchFilterModel::selectIndex(const QModelIndex& index)
{
    FilterItem* item = itemOf(index);
    if (!item)
        return;
    QMutexLocker locker(&mutex());
    beginTreeChange();
    const bool listed = item->parentItem() != rootItem();
    // Just a repeated click on the current root row, outside column 1, toggles the open state;
    // other clicks open.
    if (index.parent().isValid() || index.column() == 1 || index.row() != currentRow())
        m_categoryOpen = true;
    else
        m_categoryOpen = !m_categoryOpen;

    const int category = item->type();
    const bool chosenRoot = !listed && item->level() > 0;
    if (index.column() == 1 && chosenRoot) {
        // From a subgenre the first step back restores its remembered main genre, the second the
        // plain genre row.
        FilterItem* back = item->level() == 1 ? m_categoryItems[category]
                                              : m_parentItems[category == Genre ? 0 : 1];
        if (back)
            setRootRow(category, back);
        clearRootRowChildren();
    } else if (category >= Genre && category <= Type) {
        setCurrentRow(category);
        if (listed) {
            // The parent is saved first, because setRootRow() overwrites it with the root item.
            if (item->level() == 2 && (category == Genre || category == Country))
                m_parentItems[category == Genre ? 0 : 1] = item->parentItem();
            setRootRow(category, item);
            if (index.column() == 0)
                clearRootRowChildren();
            else
                item->clearChildren();
        }
    }
    // A category item replaced by a chosen entry is no longer a child of the root, so
    // clearRootRowChildren() misses it and its old list is dropped here.
    for (FilterItem* categoryItem : m_categoryItems)
        categoryItem->clearChildren();

    updateChildQuery();
    buildQuery();
    fillCurrentCategory();
    reset();
}

void ChannelSearchFilterModel::setSearchString(const QString& text)
{
    setSearchText(text);
    setSearchClause(buildSearchClause(text));
    buildQuery();
    QMutexLocker locker(&mutex());
    beginTreeChange();
    clearRootRowChildren();
    // The entries of an open category depend on the search clause, so they are read again.
    if (m_categoryOpen) {
        updateChildQuery();
        fillCurrentCategory();
        reset();
    } else {
        // With -1 no root row equals the current one, so the next click on a root row takes the
        // opening branch of selectIndex().
        setCurrentRow(-1);
        endTreeChange();
    }
}

SkinDependChannelSearchFilterModel::SkinDependChannelSearchFilterModel(QObject* parent)
    : ChannelSearchFilterModel(parent)
{
}

QString SkinDependChannelSearchFilterModel::baseQuery() const
{
    // The skin's text replaces the catalogue select in the tree queries too, so the categories
    // offer just entries found within the skin's selection.
    return ListScreenHost::skinNaviValueOf(FilterManager::SkinDependChannelSearch);
}
