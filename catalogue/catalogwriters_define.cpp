// Catalogue writers of Database: the define lists.

#include "database.h"

#include "catalogwriter.h"
#include "feedrecords.h"

namespace
{
// The statements of one define list. Lists without a relation table have no relation
// statements; the binds follow the columns the statements name.
struct DefineTable {
    // Name under which the WriterUnit of this list is opened.
    const char* writer;
    // Must name the same placeholders as the update, because bindItem fills both statements from
    // one item.
    const char* insert;
    const char* update;
    // A null here marks a list without relation table; relationInsert has to be set or null
    // together with it, since only this field is tested.
    const char* relationDelete;
    const char* relationInsert;
    // Has to agree with the SQL above: true exactly when both insert and update contain :name_en.
    // hasSequence follows the same rule for :sequence.
    bool hasNameEn;
    bool hasSequence;
};

const DefineTable kStationTypes{
    "writeStationTypes",
    "insert into define_stationtyp (id,name,name_en) values (:id,:name,:name_en)",
    "update define_stationtyp set name=:name,name_en=:name_en where id=:id",
    nullptr,
    nullptr,
    true,
    false};
const DefineTable kLanguages{"writeLanguages",
                             "insert into define_sprache (id,name,name_en,sequence) values "
                             "(:id,:name,:name_en,:sequence)",
                             "update define_sprache set name=:name,name_en=:name_en,"
                             "sequence=:sequence where id=:id",
                             nullptr,
                             nullptr,
                             true,
                             true};
// The smallest list: with both flags false only :id and :name are bound.
const DefineTable kStreamFormats{"writeStreamFormats",
                                 "insert into define_streamformat (id,name) values (:id,:name)",
                                 "update define_streamformat set name=:name where id=:id",
                                 nullptr,
                                 nullptr,
                                 false,
                                 false};
// In the relation table main_id is the item and id its child. cChannel::getMainGenreId reads the
// same rows from the other side, from a channel's genre up to the main genre.
const DefineTable kGenres{
    "writeGenres",
    "insert into define_genre (id,name,name_en,sequence) values (:id,:name,:name_en,:sequence)",
    "update define_genre set name=:name,name_en=:name_en,sequence=:sequence where id=:id",
    "delete from relation_genre_genre where main_id=:id",
    "insert into relation_genre_genre (main_id,id) values (:main_id,:id)",
    true,
    true};
const DefineTable kSendungGenres{"writeSendungGenres",
                                 "insert into define_sendung_genre (id,name,name_en,sequence) "
                                 "values (:id,:name,:name_en,:sequence)",
                                 "update define_sendung_genre set name=:name,name_en=:name_en,"
                                 "sequence=:sequence where id=:id",
                                 "delete from relation_sendung_genre_genre where main_id=:id",
                                 "insert into relation_sendung_genre_genre (main_id,id) values "
                                 "(:main_id,:id)",
                                 true,
                                 true};
const DefineTable kPodcastGenres{"writePodcastGenres",
                                 "insert into define_podcast_genre (id,name,name_en,sequence) "
                                 "values (:id,:name,:name_en,:sequence)",
                                 "update define_podcast_genre set name=:name,name_en=:name_en,"
                                 "sequence=:sequence where id=:id",
                                 "delete from relation_podcast_genre_genre where main_id=:id",
                                 "insert into relation_podcast_genre_genre (main_id,id) values "
                                 "(:main_id,:id)",
                                 true,
                                 true};
const DefineTable kCountries{
    "writeCountries",
    "insert into define_land (id,name,name_en,sequence) values (:id,:name,:name_en,:sequence)",
    "update define_land set name=:name,name_en=:name_en,sequence=:sequence where id=:id",
    "delete from relation_land_land where main_id=:id",
    "insert into relation_land_land (main_id,id) values (:main_id,:id)",
    true,
    true};

// Binds by name, not by position, so one function serves both statements although :id comes first
// in the insert and last in the update.
void bindItem(QSqlQuery& query, const DefineRecord& item, const DefineTable& table)
{
    query.bindValue(QStringLiteral(":id"), quint32(item.id));
    query.bindValue(QStringLiteral(":name"), CatalogValue::text(item.getName()));
    if (table.hasNameEn)
        query.bindValue(QStringLiteral(":name_en"), CatalogValue::text(item.getNameEng()));
    if (table.hasSequence)
        query.bindValue(QStringLiteral(":sequence"), qint32(item.sequence));
}

// Rows by id; with a relation table, the item's relation rows are rebuilt from its relation
// text (the ids of its children).
bool writeDefineList(const QList<DefineRecord*>& list, const DefineTable& table)
{
    // Everything below belongs to this one unit: a failed statement takes the items already
    // written back with it.
    WriterUnit unit(table.writer);
    // Prepared once and bound anew for each item, so the SQL is not parsed again per row.
    QSqlQuery insert = unit.prepare(table.insert);
    QSqlQuery update = unit.prepare(table.update);
    const bool relations = table.relationDelete != nullptr;
    // Lists without relations get an empty query that is never bound or run, because the loop
    // continues before reaching it.
    QSqlQuery relationDelete = relations ? unit.prepare(table.relationDelete) : QSqlQuery();
    QSqlQuery relationInsert = relations ? unit.prepare(table.relationInsert) : QSqlQuery();

    // A shared copy of the pointers: the loop keeps its own list even if the caller's changes, but
    // the records themselves must stay alive until the function returns.
    const QList<DefineRecord*> items = list;
    for (const DefineRecord* item : items) {
        // After a failure nothing of this unit can stay, so the remaining items are skipped.
        if (!unit.ok())
            break;
        // Both statements are bound before the call, since only insertOrUpdate finds out which one
        // applies: the update is needed when the id is stored already.
        bindItem(insert, *item, table);
        bindItem(update, *item, table);
        unit.insertOrUpdate(insert, update);
        if (!relations)
            continue;
        // The old rows go first, so a child that the new relation text no longer names loses its
        // link, and an item with empty text ends up with none.
        relationDelete.bindValue(QStringLiteral(":id"), quint32(item->id));
        unit.exec(relationDelete);
        // Example: item 5 with the relation text "7,9" first loses its rows with main_id 5, then
        // gets (5,7) and (5,9).
        for (const quint32 child : CatalogValue::ids(item->getRel())) {
            relationInsert.bindValue(QStringLiteral(":main_id"), quint32(item->id));
            relationInsert.bindValue(QStringLiteral(":id"), child);
            unit.exec(relationInsert);
        }
    }
    // Ends the unit and gives the overall result, so failures inside the loop need no return of
    // their own.
    return unit.finish();
}
} // namespace

bool Database::writeStationTypes(const QList<DefineRecord*>& list)
{
    return writeDefineList(list, kStationTypes);
}

bool Database::writeLanguages(const QList<DefineRecord*>& list)
{
    return writeDefineList(list, kLanguages);
}

bool Database::writeStreamFormats(const QList<DefineRecord*>& list)
{
    return writeDefineList(list, kStreamFormats);
}

// The station charts are placed per main genre, which depends on the genre relations written here.
// The && lets the placing run only after the list's own unit has finished successfully.
bool Database::writeGenres(const QList<DefineRecord*>& list)
{
    return writeDefineList(list, kGenres) && placeTopStations();
}

// No placing follows here: the station charts do not use the broadcast genres.
bool Database::writeSendungGenres(const QList<DefineRecord*>& list)
{
    return writeDefineList(list, kSendungGenres);
}

bool Database::writePodcastGenres(const QList<DefineRecord*>& list)
{
    return writeDefineList(list, kPodcastGenres);
}

bool Database::writeCountries(const QList<DefineRecord*>& list)
{
    return writeDefineList(list, kCountries);
}
