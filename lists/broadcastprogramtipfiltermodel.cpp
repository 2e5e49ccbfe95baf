/*
 * Builds the statements for programme tips that are not recorded yet. The list starts from
 * baseQuery, which a skin can replace, while the related, genre and day statements start from the
 * fixed tip condition. Each branch's statement is narrowed by the other branch and the search
 * text.
 */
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
    // Each part is empty or starts with " and ", so any baseQuery, the skin's included, must end
    // where such a condition can follow.
    const QString filter = genreFilter() + dayFilter() + searchFilter();
    announceQuery(baseQuery() + filter + " order by datum", relatedQuery(kTips + filter));
}

void BroadcastProgramTipFilterModel::updateGenreItems()
{
    QMutexLocker locker(&mutex());
    setGenreTreeQuery("select genre from pdb_sendungen where " + kTips + dayFilter() +
                      searchFilter());
}

void BroadcastProgramTipFilterModel::updateDayItems()
{
    QMutexLocker locker(&mutex());
    // Grouping leaves one row per day offset, and the limit keeps the seven lowest.
    setTreeQuery("select " + dayOffset() + " from pdb_sendungen where " + kTips + genreFilter() +
                 searchFilter() + " group by 1 order by 1 limit 7");
}

SkinDependBroadcastProgramTipFilterModel::SkinDependBroadcastProgramTipFilterModel(QObject* parent)
    : BroadcastProgramTipFilterModel(parent)
{
}

QString SkinDependBroadcastProgramTipFilterModel::baseQuery() const
{
    return ListScreenHost::skinNaviValueOf(FilterManager::SkinDependBroadcastProgramTip);
}
