#include "fixedfiltermodels.h"

#include "filtermanager.h"
#include "sqltext.h"

#include <QCoreApplication>

namespace
{
// One list row per regular recording: the rows of a group come through the related query. A
// group's key is its negated id, so it never equals the id of a broadcast outside any group.
const QString kGroupHead = "select id from ( select id,datum,IFNULL(-my_group.periodical_recording_"
                           "id,id) as die_gruppe from pdb_sendungen left join pdb_group_recording "
                           "as my_group on sendungen_id = id ";
const QString kGroupTail = " order by datum desc) group by die_gruppe order by datum ";
const QString kRelatedHead = "select id from pdb_sendungen where id in ( select sendungen_id from "
                             "pdb_group_recording where periodical_recording_id in ( select "
                             "periodical_recording_id from pdb_group_recording where sendungen_id "
                             "= ? ) )";
const QString kMyCondition = "( status in ( 1, 3 ) or id in ( select sendungen_id from "
                             "relation_sendung_wishlist,pdb_sendungen where pdb_sendungen.id = "
                             "sendungen_id and pdb_sendungen.status=0) ) ";
const QString kTipCondition = " vorschau_istipp = 1 and status in ( 0, 1, 3 )";
const QString kRunningNow = "datetime( 'now', 'localtime' ) between datetime( datum ) and "
                            "datetime( strftime( '%s', datum ) + dauer, 'unixepoch' ) and ( id in "
                            "( select sendungen_id from pdb_group_recording ) or status in ( 1, 3 "
                            ") or id in ( select sendungen_id from relation_sendung_wishlist ) )";
const QString kWishListHits = "status != 2 AND id in ( select sendungen_id from "
                              "relation_sendung_wishlist where pdb_periodical_recording_id in ( "
                              "select id from pdb_periodical_recording where eintrag_typ = 3 ) )";

FixedFilterModel::Queries myBroadcasts(const QString& head, int skinGroup)
{
    return {QT_TRANSLATE_NOOP("FixedFilterModel", "TEXT_FILTER_ALL"), head + "asc",
            kRelatedHead + " and " + kMyCondition, skinGroup};
}

FixedFilterModel::Queries programTips(const QString& head, int skinGroup)
{
    return {QT_TRANSLATE_NOOP("FixedFilterModel", "TEXT_FILTER_ALL"), head + " order by datum",
            kRelatedHead + " and" + kTipCondition, skinGroup};
}

} // namespace

FixedFilterModel::FixedFilterModel(const Queries& queries, QObject* parent)
    : AbstractFilterModel(parent), m_queries(queries)
{
    newItem(rootItem(), QCoreApplication::translate("FixedFilterModel", queries.allRowKey), 0, -1,
            0);
    setCurrentRow(0);
}

void FixedFilterModel::selectIndex(const QModelIndex&)
{
    setCurrentRow(0);
    buildQuery();
    Q_EMIT itemExpanded(currentIndex());
}

void FixedFilterModel::setSearchString(const QString& text)
{
    setSearchText(text);
    buildQuery();
}

void FixedFilterModel::buildQuery()
{
    QString list = m_queries.list;
    if (m_queries.skinGroup != 0)
        list = fill(list, FilterManagerHost::skinNaviValueOf(m_queries.skinGroup));
    announceQuery(list, m_queries.related);
}

BroadcastMyFilterModel::BroadcastMyFilterModel(QObject* parent)
    : FixedFilterModel(myBroadcasts(kGroupHead + "where  " + kMyCondition + kGroupTail, 0), parent)
{
}

SkinDependBroadcastMyFilterModel::SkinDependBroadcastMyFilterModel(QObject* parent)
    : BroadcastMyFilterModel(myBroadcasts("%1" + kGroupTail, FilterManager::SkinDependBroadcastMy),
                             parent)
{
}

BroadcastNowRunningFilterModel::BroadcastNowRunningFilterModel(QObject* parent)
    : FixedFilterModel({QT_TRANSLATE_NOOP("FixedFilterModel", "TEXT_FILTER_ALL"),
                        "select id from pdb_sendungen where " + kRunningNow + " order by datum asc",
                        kRelatedHead + " and " + kRunningNow},
                       parent)
{
}

BroadcastWishListFilterModel::BroadcastWishListFilterModel(QObject* parent)
    : FixedFilterModel({QT_TRANSLATE_NOOP("FixedFilterModel", "TEXT_FILTER_ALL"),
                        "select id from pdb_sendungen where " + kWishListHits + " order by datum",
                        kRelatedHead + " and " + kWishListHits},
                       parent)
{
}

BroadcastProgramTipFilterModel::BroadcastProgramTipFilterModel(QObject* parent)
    : FixedFilterModel(programTips("select id from pdb_sendungen where" + kTipCondition, 0), parent)
{
}

SkinDependBroadcastProgramTipFilterModel::SkinDependBroadcastProgramTipFilterModel(QObject* parent)
    : BroadcastProgramTipFilterModel(
          programTips("%1", FilterManager::SkinDependBroadcastProgramTip), parent)
{
}
