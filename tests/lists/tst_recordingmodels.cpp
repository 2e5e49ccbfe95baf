/*
 * Checks the three recording lists (all, new and planned) against broadcasts that initTestCase
 * writes once with fixed dates. Each test builds its own model, chooses rows and compares the row
 * names and the ids the statement lists. Categories, group rows and broadcasts are shared by the
 * whole class, so a test that deletes or adds some restores them at its end.
 */
#include "recordingfiltermodels.h"
#include "stationfixture.h"

#include <QSignalSpy>
#include <QtTest>

using StationFixture::exec;
using StationFixture::ids;

// Recordings on top of the station fixture:
//
// main genres 1 Musik (11 Jazz, 12 Rock), 2 Wort (21 Hoerspiel), 3 Sport (31 Fussball);
// user categories 1 Abend, 2 Morgen (channel 10 is filed under Abend).
// id  status channel genre heard category  time
// 1   2      10      11    0     Abend     2030-01-01 20:00
// 2   3      20      21    0     Morgen    2030-01-02 20:00
// 3   2      30      31    1               2030-01-03 20:00
// planned (status 1), genre 12 unless noted:
// 11  20:00-21:00 and 12 20:30-21:30 on 2030-02-01 (overlap)
// 13  20:00-21:00 and 14 21:00-22:00 on 2030-02-02 (adjacent, genre 31)
// 15  2030-01-02 20:30 for an hour: overlaps recording 2
class TestRecordingModels : public QObject
{
    Q_OBJECT

    static void broadcast(int id, int status, int channel, int genre, int heard,
                          const QString& datum, int dauer = 3600)
    {
        // The bound values follow the column list, where status comes last although it is the
        // second parameter. dauer is in seconds: the default 3600 makes a broadcast at 20:00 end
        // at 21:00.
        exec("insert into pdb_sendungen (id,channel_id,genre,schon_gehoert,sendung_name,datum,"
             "dauer,status) values (?,?,?,?,?,?,?,?)",
             {id, channel, genre, heard, QString("Sendung %1").arg(id), datum, dauer, status});
    }

    static QStringList names(const AbstractFilterModel& model)
    {
        QStringList result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.append(model.index(row, 0).data().toString());
        return result;
    }

    // Sorts the ids, so these tests check which recordings are listed and not in what order.
    static QList<int> listed(AbstractFilterModel& model)
    {
        QList<int> rows = ids(model.getQuery());
        std::sort(rows.begin(), rows.end());
        return rows;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(StationFixture::open());
        // The id is passed as the sequence too, so the genres sort by id.
        for (auto [id, name] : {std::pair{1, "Musik"},
                                {2, "Wort"},
                                {3, "Sport"},
                                {11, "Jazz"},
                                {12, "Rock"},
                                {21, "Hoerspiel"},
                                {31, "Fussball"}})
            StationFixture::define("define_sendung_genre", id, name, id);
        for (auto [id, main] : {std::pair{11, 1}, {12, 1}, {21, 2}, {31, 3}})
            StationFixture::relate("relation_sendung_genre_genre", id, main);
        exec("insert into define_user_genre (id,name) values (1,'Abend'),(2,'Morgen')");
        exec("insert into relation_channel_user_genre (channel_id,genre_id) values (10,1)");
        broadcast(1, 2, 10, 11, 0, "2030-01-01T20:00:00");
        broadcast(2, 3, 20, 21, 0, "2030-01-02T20:00:00");
        broadcast(3, 2, 30, 31, 1, "2030-01-03T20:00:00");
        // These categories belong to single recordings, whereas the one above belongs to channel
        // 10. The list of all recordings is checked against the first kind, the list of new ones
        // against the second.
        exec("insert into relation_sendung_user_genre (sendung_id,genre_id) values (1,1),(2,2)");
        broadcast(11, 1, 10, 12, 0, "2030-02-01T20:00:00");
        broadcast(12, 1, 20, 12, 0, "2030-02-01T20:30:00");
        broadcast(13, 1, 10, 31, 0, "2030-02-02T20:00:00");
        broadcast(14, 1, 20, 31, 0, "2030-02-02T21:00:00");
        broadcast(15, 1, 30, 12, 0, "2030-01-02T20:30:00");
    }

    void allRecordingsByCategoryAndGenre()
    {
        RecordingMyFilterModel model;
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_RECORD_ALL", "Abend", "Morgen", "Musik",
                                            "Wort", "Sport"}));
        // One list per row, in the order of the names above. Recording 3 has no category and turns
        // up only under the first row and Sport.
        const QList<QList<int>> expected = {{1, 2, 3}, {1}, {2}, {1}, {2}, {3}};
        for (int row = 0; row < expected.size(); ++row) {
            model.selectIndex(model.index(row, 0));
            QCOMPARE(listed(model), expected.at(row));
        }
        // Every selection re-runs the list, also an unchanged one.
        QSignalSpy queries(&model, &AbstractFilterModel::selectChanged);
        model.selectIndex(model.index(2, 0));
        model.selectIndex(model.index(2, 0));
        QCOMPARE(queries.count(), 2);

        // The search narrows rows and list.
        model.selectIndex(model.index(0, 0));
        model.setSearchString("sendung 2");
        // Sendung 12 holds both words of the search too, but it has status 1 and is not part of
        // this list.
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_RECORD_ALL", "Morgen", "Wort"}));
        QCOMPARE(listed(model), QList<int>{2});
        model.setSearchString(QString());
    }

    void newRecordingsByChannelCategory()
    {
        RecordingNewFilterModel model;
        // Recording 3 is marked as heard, so Sport has no row. Morgen is missing because no
        // channel is filed under it, although recording 2 itself carries that category.
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_RECORD_ALL", "Abend", "Musik", "Wort"}));
        QCOMPARE(listed(model), (QList<int>{1, 2}));
        model.selectIndex(model.index(1, 0));
        QCOMPARE(listed(model), QList<int>{1});
        model.selectIndex(model.index(3, 0));
        QCOMPARE(listed(model), QList<int>{2});
    }

    void plannedListFindsOverlaps()
    {
        RecordingPlannedFilterModel model;
        // No planned broadcast has a genre under Wort, so that main genre gets no row.
        QCOMPARE(names(model), (QStringList{"TEXT_FILTER_RECORD_ALL", "Musik", "Sport",
                                            "TEXT_FILTER_INTERSECT"}));
        QCOMPARE(listed(model), (QList<int>{11, 12, 13, 14, 15}));
        // Broadcast 12 starts at 20:30 while 11 runs until 21:00, so both count. 14 starts at
        // 21:00, exactly when 13 ends, so neither does. 15 starts at 20:30 during recording 2,
        // which runs from 20:00 to 21:00 but is not planned itself and so is not listed.
        model.selectIndex(model.index(3, 0));
        // Adjacent recordings (one ends when the next starts) do not collide; a running one
        // counts.
        QCOMPARE(listed(model), (QList<int>{11, 12, 15}));
        QVERIFY(!model.getRelatedQuery().isEmpty());

        // A search keeps the genre rows that match.
        model.selectIndex(model.index(0, 0));
        model.setSearchString("sendung 13");
        // The overlap row stays although Sendung 13 collides with nothing; only the genre rows
        // follow the search.
        QCOMPARE(names(model),
                 (QStringList{"TEXT_FILTER_RECORD_ALL", "Sport", "TEXT_FILTER_INTERSECT"}));
        QCOMPARE(listed(model), QList<int>{13});
    }

    void refreshKeepsTheRowOfTheSameIdAndKind()
    {
        RecordingMyFilterModel model;
        // Row 4 is the genre Wort (id 2); row 2 the category Morgen has id 2 too.
        model.selectIndex(model.index(4, 0));
        model.forceUpdate();
        // Looking for id 2 alone would stop at Morgen in row 2. The list check below could not
        // reveal that, since Morgen and Wort both list recording 2, so the row number is what
        // tells them apart.
        QCOMPARE(model.currentRow(), 4);
        QCOMPARE(listed(model), QList<int>{2});
        // A category that is gone leaves the row number as it is.
        model.selectIndex(model.index(1, 0));
        exec("delete from relation_sendung_user_genre where genre_id = 1");
        model.forceUpdate();
        // With Abend gone, Morgen moves up into row 1. The selection keeps its number and so now
        // means Morgen.
        QCOMPARE(model.currentRow(), 1);
        QCOMPARE(model.index(1, 0).data().toString(), QString("Morgen"));
        // The category link is written back because the database outlives this test function.
        exec("insert into relation_sendung_user_genre (sendung_id,genre_id) values (1,1)");
    }

    void regularRecordingIsOneRowWithItsPartsRelated()
    {
        exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) values "
             "(1,13),(1,14)");
        RecordingPlannedFilterModel model;
        const QList<int> rows = listed(model);
        // Five planned broadcasts give four rows: 11, 12, 15 and one for the group of 13 and 14.
        QCOMPARE(rows.size(), 4);
        QVERIFY(rows.contains(13) != rows.contains(14));
        const QString related = model.getRelatedQuery();
        QSqlQuery query(Database::instance()->connection());
        QVERIFY(query.prepare(related));
        // The related statement has a placeholder for a broadcast id. Given 13, it must return all
        // parts of that broadcast's group, 13 itself included.
        query.addBindValue(13);
        QVERIFY(query.exec());
        QList<int> parts;
        while (query.next())
            parts.append(query.value(0).toInt());
        QCOMPARE(parts, (QList<int>{13, 14}));
        // The other tests expect 13 and 14 as separate rows, so the group is dissolved again.
        exec("delete from pdb_group_recording");
    }
};

QL_TEST_MAIN(TestRecordingModels)
#include "tst_recordingmodels.moc"
