// Catalogue writers of Database: the ratings of channels and podcasts.

#include "database.h"

#include "catalogwriter.h"
#include "feedrecords.h"

// The statement must take its three placeholders in the order sum, count, id, because they are
// bound by position.
bool Database::writeRatings(QList<RatingRecord*>& list, const QString& statement)
{
    // The pointers move to a local list and the caller's is emptied at once, so the caller keeps
    // no pointer to a record freed below.
    const QList<RatingRecord*> records = list;
    list.clear();
    WriterUnit unit("writeRatings");
    QSqlQuery update = unit.prepare(statement);
    // The loop runs to its end even after a failure: only the update is skipped, every record is
    // still deleted.
    for (RatingRecord* rating : records) {
        if (unit.ok()) {
            update.bindValue(0, quint32(rating->sum));
            update.bindValue(1, quint32(rating->count));
            update.bindValue(2, quint32(rating->id));
            unit.exec(update);
        }
        delete rating;
    }
    return unit.finish();
}

bool Database::writeChannelRatings(QList<RatingRecord*>& list)
{
    return writeRatings(list,
                        "update rdb_channels set ratingsum = ?, ratingcount = ? where id = ?");
}

bool Database::writePodcastRatings(QList<RatingRecord*>& list)
{
    return writeRatings(list,
                        "update pdb_podcasts set ratingsum = ?, ratingcount = ? where id = ?");
}
