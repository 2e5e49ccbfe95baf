// Catalogue writers of Database: the podcast list and the episodes of the service.

#include "database.h"

#include "catalogwriter.h"
#include "logcategories.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "texthelpers.h"

#include <QDebug>
#include <QMutexLocker>

// Insert and update are prepared once and bound anew for each podcast; insertOrUpdate gets both,
// then the genre links are rewritten. The loop stops as soon as the unit is no longer ok, and the
// deletion of deletedIds is then skipped.
bool Database::writePodcasts(const QList<cPodcast*>& list, const QString& deletedIds)
{
    WriterUnit unit("writePodcasts");
    QSqlQuery insert = unit.prepare(
        "insert into pdb_podcasts "
        "(id,folgen_count,url,titel,description,homepage,channel_id,sprache_id,logo,creationtime,"
        "podcast_status,zuletzt_aktualisiert,ratingsum,ratingcount,autor) values "
        "(:id,0,:url,:titel,:description,:homepage,:channel_id,:sprache_id,:logo,:creationtime,:"
        "podcast_status,:zuletzt_aktualisiert,0,0,:autor)");
    // podcast_status, zuletzt_aktualisiert and the ratings are left out, so a podcast that is
    // already stored keeps them. The episode count is taken anew from the stored rows.
    QSqlQuery update = unit.prepare(
        "update pdb_podcasts set "
        "url=:url,channel_id=:channel_id,titel=:titel,description=:description,homepage=:"
        "homepage,creationtime=:creationtime, sprache_id=:sprache_id,logo=:logo, folgen_count = "
        "( select count(1) from pdb_podcast_folgen where podcast_id = :id ), autor=:autor where "
        "id=:id");
    QSqlQuery dropLinks =
        unit.prepare("delete from relation_podcast_genre where podcast_id=:podcast_id");
    QSqlQuery link = unit.prepare(
        "insert into relation_podcast_genre (podcast_id,genre_id) values (:podcast_id,:genre_id)");
    for (const cPodcast* podcast : list) {
        if (!unit.ok())
            break;
        const QString titel = htmlToPlainLine(podcast->getTitel());
        // Both statements use these placeholders and both are bound, because which one applies is
        // settled only in insertOrUpdate.
        for (QSqlQuery* query : {&insert, &update}) {
            query->bindValue(":id", podcast->getId());
            query->bindValue(":url", CatalogValue::text(podcast->getUrl()));
            query->bindValue(":titel", CatalogValue::text(titel));
            query->bindValue(":description", CatalogValue::text(podcast->getDescription()));
            query->bindValue(":homepage", CatalogValue::text(podcast->getHomepage()));
            query->bindValue(":channel_id", podcast->getChannelId());
            query->bindValue(":sprache_id", podcast->getSpracheId());
            query->bindValue(":logo", podcast->getLogo());
            query->bindValue(":creationtime", CatalogValue::text(podcast->getCreationTime()));
            query->bindValue(":autor", CatalogValue::text(podcast->getAutor()));
        }
        // Only the insert has these two placeholders.
        insert.bindValue(":podcast_status", 0);
        insert.bindValue(":zuletzt_aktualisiert", 0);
        if (!unit.insertOrUpdate(insert, update))
            break;
        // All links go before the current ones are added, so a genre taken off the podcast
        // disappears and a kept one is not stored twice. An empty genre list leaves the podcast
        // without links.
        dropLinks.bindValue(":podcast_id", podcast->getId());
        unit.exec(dropLinks);
        for (const int genre : podcast->getGenreIds()) {
            link.bindValue(":podcast_id", podcast->getId());
            link.bindValue(":genre_id", genre);
            if (!unit.exec(link))
                break;
        }
    }
    if (unit.ok())
        unit.deleteIds("delete from pdb_podcasts where id=?", deletedIds);
    return unit.finish();
}

bool Database::writePodcastFolgen(const QList<cPodcastFolge*>& list)
{
    WriterUnit unit("writePodcastFolgen");
    // Episodes of podcasts with podcast_status 0 drop out of the unheard count, which looks for
    // the text "false" and does not match 1.
    unit.exec("update pdb_podcast_folgen set schon_gehoert=1 where (SELECT count(id) from "
              "pdb_podcasts where id= pdb_podcast_folgen.podcast_id AND podcast_status = 0) = 1");
    // ifnull turns a missing path into 1, which is true, so the row goes. A stored path such as
    // "/media/a.mp3" has the numeric value 0 and its row stays, as does one with an empty path.
    // The last condition limits this to podcasts with podcast_status 0.
    QSqlQuery dropUndownloaded = unit.prepare(
        "delete from pdb_podcast_folgen where ifnull(datei_pfad,1) AND podcast_id = ? AND "
        "(SELECT count(id) from pdb_podcasts where id= ? AND podcast_status = 0) = 1");
    QSqlQuery stored = unit.prepare(
        "select 1 from pdb_podcast_folgen where enclosure_url = ? AND podcast_id = ? limit 1");
    QSqlQuery insert = unit.prepare(
        "insert into pdb_podcast_folgen (podcast_id, titel, description, datum, enclosure_url, "
        "enclosure_size, enclosure_mime_type) values "
        "(:podcast_id,:titel,:description,:datum,:enclosure_url,:enclosure_size,:enclosure_mime_"
        "type)");
    for (int n = 1; n <= list.size() && unit.ok(); ++n) {
        const cPodcastFolge* folge = list.at(n - 1);
        dropUndownloaded.bindValue(0, folge->getPodcastId());
        dropUndownloaded.bindValue(1, folge->getPodcastId());
        if (!unit.exec(dropUndownloaded))
            break;
        stored.bindValue(0, CatalogValue::text(folge->getEnclosureUrl()));
        stored.bindValue(1, folge->getPodcastId());
        if (!unit.exec(stored))
            break;
        // The answer is taken before finish(), which gives up the result so that the statement can
        // run again for the next episode. An episode found here is left as stored.
        const bool known = stored.next();
        stored.finish();
        if (!known) {
            insert.bindValue(":podcast_id", folge->getPodcastId());
            insert.bindValue(":titel", CatalogValue::text(folge->getTitel()));
            insert.bindValue(":description", CatalogValue::text(folge->getDescription()));
            insert.bindValue(":datum", CatalogValue::text(folge->getDatum()));
            insert.bindValue(":enclosure_url", CatalogValue::text(folge->getEnclosureUrl()));
            insert.bindValue(":enclosure_size", folge->getEnclosureSize());
            insert.bindValue(":enclosure_mime_type",
                             CatalogValue::text(folge->getEnclosureMimeType()));
            unit.exec(insert);
        }
        // One log line per 20 episodes; as n counts from 1, n = 20 of 50 gives 40 %.
        if (n % 20 == 0)
            qCDebug(lcCatalogue)
                << QString("Update Podcasts Folge: %1 %").arg(n * 100 / list.size());
    }
    qCDebug(lcCatalogue) << "Update Podcasts Folge: fertig";
    const bool written = unit.finish();

    // The first statement may have changed heard flags, so the podcast objects reset their unheard
    // counts, even when writing failed. The lock guards m_podcasts and is taken only after the
    // database work is done.
    QMutexLocker locker(&m_recordLock);
    for (cPodcast* podcast : qAsConst(m_podcasts))
        podcast->resetUnheardCount();
    return written;
}
