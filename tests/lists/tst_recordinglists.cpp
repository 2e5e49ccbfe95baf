/*
 * Checks that a list grouped by regular recording keeps a single broadcast apart from a group that
 * has the same number, for BroadcastMyFilterModel with status 1 and RecordingMyFilterModel with
 * status 2.
 */
#include "broadcastmyfiltermodel.h"
#include "recordingfiltermodels.h"
#include "stationfixture.h"

#include <QtTest>

using StationFixture::exec;
using StationFixture::ids;

// The broadcast and recording lists show one row per regular recording and one per broadcast
// outside any.
class TestRecordingLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(StationFixture::open()); }

    void groupsNeverMergeWithSingleBroadcasts_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("my broadcasts") << 1;
        QTest::newRow("recordings") << 2;
    }
    void groupsNeverMergeWithSingleBroadcasts()
    {
        QFETCH(int, status);
        // Both data rows insert the same ids, so the tables are emptied first.
        exec("delete from pdb_group_recording");
        exec("delete from pdb_sendungen");
        // Broadcast 5 belongs to no group; broadcasts 7 and 8 to regular recording 5.
        for (int id : {5, 7, 8})
            exec("insert into pdb_sendungen (id,channel_id,sendung_name,datum,dauer,status) "
                 "values (?,10,'b',datetime('now','+' || ? || ' hours'),60,?)",
                 {id, id, status});
        // The group number equals the id of the single broadcast 5. Grouping by the bare number
        // would merge 5, 7 and 8 into one row.
        for (int id : {7, 8})
            exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) "
                 "values (5,?)",
                 {id});

        BroadcastMyFilterModel mine;
        RecordingMyFilterModel recordings;
        AbstractFilterModel& model = status == 1 ? static_cast<AbstractFilterModel&>(mine)
                                                 : static_cast<AbstractFilterModel&>(recordings);
        model.buildQuery();
        // Only the text before the first semicolon is run as the list.
        const QString list = model.getQuery().section(';', 0, 0);
        QList<int> rows = ids(list);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.contains(5));
        // Either part may stand for the group, but exactly one must, hence the comparison of two
        // bools.
        QVERIFY(rows.contains(7) != rows.contains(8));
    }
};

QL_TEST_MAIN(TestRecordingLists)
#include "tst_recordinglists.moc"
