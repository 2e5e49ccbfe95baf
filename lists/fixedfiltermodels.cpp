/*
 * Supplies filter lists whose tree is a single "all" row and whose list query is fixed at
 * construction. The concrete classes only pick a Queries value; the base class adds the row, makes
 * it current and hands the list and related query to announceQuery when a row is selected or a
 * search text is set. Regular recordings are folded into one list row per group, and the related
 * query opens such a group again. The skin's statement is asked for on each build of the query,
 * not kept.
 */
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
// Ends on the outer sort key so that a caller may append "desc": recordings() does and lists the
// newest first, while the planned recordings leave it off and start with the earliest date.
const QString kGroupTail = " order by datum desc) group by die_gruppe order by datum ";
const QString kRelatedHead = "select id from pdb_sendungen where id in ( select sendungen_id from "
                             "pdb_group_recording where periodical_recording_id in ( select "
                             "periodical_recording_id from pdb_group_recording where sendungen_id "
                             "= ? ) )";
const QString kRecorded = "status in ( 3, 2 ) ";
const QString kNotHeard = "status in ( 3, 2 ) AND schon_gehoert = 0 ";

FixedFilterModel::Queries recordings(const QString& condition)
{
    // The condition is pasted once after "where" and once after "and", so it must be bare, without
    // a leading keyword.
    return {QT_TRANSLATE_NOOP("FixedFilterModel", "TEXT_FILTER_RECORD_ALL"),
            kGroupHead + "where " + condition + kGroupTail + "desc",
            kRelatedHead + " and " + condition};
}

FixedFilterModel::Queries podcasts(const QString& list, int skinGroup = 0)
{
    return {QT_TRANSLATE_NOOP("FixedFilterModel", "TEXT_FILTER_ALL"), list, QString(), skinGroup};
}
} // namespace

FixedFilterModel::FixedFilterModel(const Queries& queries, QObject* parent)
    : AbstractFilterModel(parent), m_queries(queries)
{
    // The key was only marked for translation, so it is looked up here under the same context
    // name, FixedFilterModel.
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
    // Zero means that the statement holds no "%1" and goes out as it is.
    if (m_queries.skinGroup != 0)
        list = fill(list, FilterManagerHost::skinNaviValueOf(m_queries.skinGroup));
    announceQuery(list, m_queries.related);
}

RecordingMyFilterModel::RecordingMyFilterModel(QObject* parent)
    : FixedFilterModel(recordings(kRecorded), parent)
{
}

RecordingNewFilterModel::RecordingNewFilterModel(QObject* parent)
    : FixedFilterModel(recordings(kNotHeard), parent)
{
}

RecordingPlannedFilterModel::RecordingPlannedFilterModel(QObject* parent)
    : FixedFilterModel({QT_TRANSLATE_NOOP("FixedFilterModel", "TEXT_FILTER_RECORD_ALL"),
                        kGroupHead + "where status = 1" + kGroupTail,
                        kRelatedHead + " and status = 1"},
                       parent)
{
}

PodcastSearchFilterModel::PodcastSearchFilterModel(QObject* parent)
    : FixedFilterModel(podcasts("select id from pdb_podcasts where 1 "), parent)
{
}

SkinDependPodcastSearchFilterModel::SkinDependPodcastSearchFilterModel(QObject* parent)
    : PodcastSearchFilterModel(podcasts("%1", FilterManager::SkinDependPodcastSearch), parent)
{
}

PodcastTopFilterModel::PodcastTopFilterModel(QObject* parent)
    : FixedFilterModel(podcasts("select distinct podcast_id from pdb_toppodcast_platzierung where "
                                "main_genre_id = 0 order by platzierung asc limit 100"),
                       parent)
{
}

PodcastMyFilterModel::PodcastMyFilterModel(QObject* parent)
    : FixedFilterModel(podcasts("select id from pdb_podcasts where podcast_status = 1"), parent)
{
}
