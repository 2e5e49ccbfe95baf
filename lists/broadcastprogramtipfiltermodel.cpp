#include "broadcastprogramtipfiltermodel.h"

#include "filtermanager.h"

#include <QMutexLocker>

namespace
{
// Tips not recorded yet: programme entries, planned ones and those being recorded.
const QString kTips = "vorschau_istipp = 1 and status in ( 0, 1, 3 )";
} // namespace

BroadcastProgramTipFilterModel::BroadcastProgramTipFilterModel(QObject* parent)
    : BroadcastAbstractFilterModel(parent)
{
}

QString BroadcastProgramTipFilterModel::baseQuery() const
{
    return "select id from pdb_sendungen where " + kTips;
}

void BroadcastProgramTipFilterModel::buildQuery()
{
    QMutexLocker locker(&mutex());
    QString filter = genreFilter() + dayFilter();
    if (!searchClause().isEmpty())
        filter += " and " + searchClause();
    const QString related =
        "select id from pdb_sendungen where id in ( select sendungen_id from pdb_group_recording "
        "where periodical_recording_id in ( select periodical_recording_id from "
        "pdb_group_recording where sendungen_id = ? ) ) and " +
        kTips + filter + " order by datum";
    announceQuery(baseQuery() + filter + " order by datum", related);
}

void BroadcastProgramTipFilterModel::updateGenreItems()
{
    QMutexLocker locker(&mutex());
    const FilterItem* genre = branchNode(GenreBranch);
    if (!genre || genre->level() >= 2) {
        setTreeQuery(QString());
        return;
    }
    QString narrow = dayFilter();
    if (!searchClause().isEmpty())
        narrow += " and " + searchClause();
    const QString listed = "select genre from pdb_sendungen where " + kTips + narrow;
    const QString genres =
        genre->level() == 0
            ? "( select main_id from relation_sendung_genre_genre where id in ( " + listed + " ) )"
            : "( select id from relation_sendung_genre_genre where main_id = " +
                  QString::number(genre->id()) + " ) and id in ( " + listed + " )";
    setTreeQuery("select id, name from define_sendung_genre where id in " + genres +
                 " order by sequence");
}

void BroadcastProgramTipFilterModel::updateDayItems()
{
    QMutexLocker locker(&mutex());
    QString narrow = genreFilter();
    if (!searchClause().isEmpty())
        narrow += " and " + searchClause();
    setTreeQuery("select " + dayOffset() + " from pdb_sendungen where " + kTips + narrow +
                 " group by 1 order by 1 limit 7");
}

SkinDependBroadcastProgramTipFilterModel::SkinDependBroadcastProgramTipFilterModel(QObject* parent)
    : BroadcastProgramTipFilterModel(parent)
{
}

QString SkinDependBroadcastProgramTipFilterModel::baseQuery() const
{
    return ListScreenHost::skinNaviValueOf(FilterManager::SkinDependBroadcastProgramTip);
}
