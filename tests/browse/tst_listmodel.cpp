/*
 * Feeds SQL statements to a ListModel and checks its rows, its signals and the values it gives for
 * its roles. A model is first tied to a group with setGroup(); setQuery() and imageLoaded() then
 * name a group too, and calls for another group have no effect. Stations come from the shared
 * fixture, while broadcasts and a podcast are inserted by the tests that need them. The database
 * lives across tests, so rows left in it are visible to later ones.
 */
#include "../lists/stationfixture.h"
#include "listmodel.h"

#include <QSignalSpy>
#include <QtTest>

using StationFixture::exec;

namespace
{
// Returns the new row's id, which callers put into their list queries. Date, length and status are
// fixed because the tests tell broadcasts apart by channel and name.
int broadcast(int channel, const QString& name)
{
    return exec("insert into pdb_sendungen (channel_id,sendung_name,datum,dauer,status) values "
                "(?,?,'2030-01-01T10:00:00',3600,1)",
                {channel, name})
        .lastInsertId()
        .toInt();
}

// An invalid value also turns into an empty list here, so tests that must tell the two apart read
// the role directly.
QVariantList related(const ListModel& model, int row)
{
    return model.index(row, 0).data(ListModel::RelatedIdsRole).toList();
}
} // namespace

class TestListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(StationFixture::open()); }

    void acceptsOnlyItsGroup_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("its group") << 1 << true;
        QTest::newRow("same list kind, other group") << 3 << false;
        QTest::newRow("other list kind") << 8 << false;
    }

    // A refused query must leave no trace: no count signal, no rows and no stored related query.
    // An accepted one lists the fixture's 9 channels.
    void acceptsOnlyItsGroup()
    {
        QFETCH(int, group);
        QFETCH(bool, accepted);
        ListModel model;
        model.setGroup(FilterManager::ChannelSearch);
        QSignalSpy counts(&model, &ListModel::newResultCount);
        model.setQuery("select id from rdb_channels", "select ?", FilterManager::Group(group));
        QCOMPARE(counts.size(), accepted ? 1 : 0);
        QCOMPARE(model.rowCount(), accepted ? 9 : 0);
        QCOMPARE(model.relatedQuery(), accepted ? QString("select ?") : QString());
    }

    void wholeResultAndCount()
    {
        ListModel model;
        model.setGroup(FilterManager::ChannelNew);
        QSignalSpy counts(&model, &ListModel::newResultCount);
        QSignalSpy empty(&model, &ListModel::emptyResult);
        // The recursion starts at 1 and adds a row while i is below 600, so 599 yields the last
        // one, 600. All rows must be counted straight after setQuery(), without a call to
        // fetchMore().
        model.setQuery("with recursive n(i) as (select 1 union all select i+1 from n where i < "
                       "600) select i from n",
                       QString(), FilterManager::ChannelNew);
        QCOMPARE(model.rowCount(), 600);
        // takeFirst() also empties the spy, so the loop below reads the signal of its own query
        // and not this one.
        QCOMPARE(counts.takeFirst().at(0).toInt(), 600);
        QCOMPARE(empty.size(), 0);
        // Nothing found and a statement the database refuses both report an empty list.
        for (const char* query : {"select id from rdb_channels where 0", "select from"}) {
            // The second statement is a syntax error. It must clear the previous rows just like a
            // valid query without matches.
            model.setQuery(query, QString(), FilterManager::ChannelNew);
            QCOMPARE(model.rowCount(), 0);
            QCOMPARE(counts.takeFirst().at(0).toInt(), 0);
            // The signal carries the group, so a receiver can tell which list came up empty.
            QCOMPARE(empty.takeFirst().at(0).value<FilterManager::Group>(),
                     FilterManager::ChannelNew);
        }
    }

    void relatedIdsOncePerRow()
    {
        const int first = broadcast(20, "Morning");
        const int second = broadcast(20, "Noon");
        const int other = broadcast(30, "Evening");
        ListModel model;
        model.setGroup(FilterManager::BroadcastMy);
        // Picks one broadcast of channel 20 and the one of channel 30, giving two rows. The row's
        // id is bound to the ? of the related query, which finds that row's channel and lists its
        // broadcasts: first and second for row 0, other alone for row 1.
        const QString list = QString("select id from pdb_sendungen where id in (%1,%2) order by id")
                                 .arg(first)
                                 .arg(other);
        // A ";" in the related query's data is part of the statement.
        const QString relatedQuery =
            "select id from pdb_sendungen where sendung_name <> 'a;b' and channel_id = ( select "
            "channel_id from pdb_sendungen where id = ? ) order by id";
        model.setQuery(list, relatedQuery, FilterManager::BroadcastMy);
        QCOMPARE(related(model, 0), (QVariantList{first, second}));
        QCOMPARE(related(model, 1), QVariantList{other});
        // Computed once: a later row of the same channel shows only with the next query.
        const int third = broadcast(20, "Night");
        QCOMPARE(related(model, 0), (QVariantList{first, second}));
        // Setting the same query again drops the remembered ids, so row 0 now includes third.
        model.setQuery(list, relatedQuery, FilterManager::BroadcastMy);
        QCOMPARE(related(model, 0), (QVariantList{first, second, third}));

        // Without a related query every row has an empty list.
        model.setQuery(list, QString(), FilterManager::BroadcastMy);
        // Compares the QVariant itself: an existing row gives a valid, empty list, whereas row 5
        // of this two-row result gives an invalid value.
        QCOMPARE(model.index(0, 0).data(ListModel::RelatedIdsRole), QVariant(QVariantList()));
        QVERIFY(!model.index(5, 0).data(ListModel::RelatedIdsRole).isValid());
        // A row whose value is no id has none.
        model.setQuery("select 'x'", relatedQuery, FilterManager::BroadcastMy);
        QVERIFY(!model.index(0, 0).data(ListModel::RelatedIdsRole).isValid());
        // Leaves the table empty, so these broadcasts do not reach the tests that follow.
        exec("delete from pdb_sendungen");
    }

    void spokenText_data()
    {
        exec("insert into pdb_podcasts (id,titel,podcast_status) values (5,'Talk',1)");
        // The data function runs once before its rows, so this broadcast exists for all of them
        // and its id can go into a query.
        const int news = broadcast(20, "News");
        exec("update pdb_sendungen set sendung_id = 7 where id = ?", {news});
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::newRow("station") << 1 << "select 10"
                                 << "TXT_SENDER Rock Antenne";
        // An id without a matching entry falls back to a general text for the kind of list: 999 in
        // group 5 is spoken as "Senderliste". The other "not found" rows check the same for
        // broadcasts, recordings and podcasts.
        QTest::newRow("station not in the catalogue") << 5 << "select 999"
                                                      << "Senderliste";
        QTest::newRow("broadcast")
            << 8 << QString("select %1").arg(news) << "TXT_SENDUNG Jazz Radio \"News\"";
        QTest::newRow("broadcast not found") << 10 << "select 999"
                                             << "Sendungen";
        QTest::newRow("recording not found") << 14 << "select 999"
                                             << "Aufnahmen";
        QTest::newRow("podcast") << 19 << "select 5"
                                 << "TXT_PODCAST Talk";
        QTest::newRow("podcast not found") << 17 << "select 999"
                                           << "Podcasts";
    }

    void spokenText()
    {
        QFETCH(int, group);
        QFETCH(QString, query);
        QFETCH(QString, text);
        ListModel model;
        model.setGroup(FilterManager::Group(group));
        model.setQuery(query, QString(), FilterManager::Group(group));
        QCOMPARE(model.index(0, 0).data(ListModel::SpokenTextRole).toString(), text);
        // The default role still shows the raw id. mid(7) cuts off "select " with its 7
        // characters, so "select 10" leaves "10".
        QCOMPARE(model.index(0, 0).data().toString(), query.mid(7));
    }

    void pictureRepaintsOnlyItsGroup()
    {
        ListModel model;
        model.setGroup(FilterManager::ChannelTop);
        model.setQuery("select id from rdb_channels", QString(), FilterManager::ChannelTop);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Calls the slot directly, so no download is needed. The group decides here: the same
        // address is ignored for ChannelSearch and repaints for ChannelTop.
        model.imageLoaded("http://127.0.0.1/logo.png", FilterManager::ChannelSearch);
        QCOMPARE(changed.size(), 0);
        model.imageLoaded("http://127.0.0.1/logo.png", FilterManager::ChannelTop);
        QCOMPARE(changed.size(), 1);
        // Argument 1 is the bottom right index. With 9 channels the last row is 8, so one signal
        // reaches the end of the list instead of one signal per row.
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 8);
    }
};

QL_TEST_MAIN(TestListModel)
#include "tst_listmodel.moc"
