/*
 * Checks how typed text becomes search words and an SQL condition, and what that condition finds
 * in the fixture's channels. The first two tests work from data tables: one looks at the words
 * alone, the other runs the clause through search. The last test changes the catalogue and looks
 * again, both from this thread and from others, so it has to stay behind the tests that expect the
 * fixture's original names.
 */
#include "channel.h"
#include "searchclause.h"
#include "stationfixture.h"

#include <QThread>
#include <QtTest>

#include <functional>

using StationFixture::ids;

namespace
{
// Runs work on a thread of its own (with its own connection) and waits for it.
void elsewhere(const std::function<void()>& work)
{
    // QThread::create leaves the thread to the caller. Waiting before the delete is required: a
    // QThread must not be destroyed while it runs, and work may hold references to the caller's
    // locals.
    QThread* thread = QThread::create(work);
    thread->start();
    thread->wait();
    delete thread;
}

// The join is needed because the clause also looks at names reached through the station. The text
// must hold at least one word: an empty clause would leave "where" directly before "order by",
// which is no valid statement.
QList<int> search(const QString& text)
{
    return ids("select rdb_channels.id from rdb_channels join rdb_stations on rdb_stations.id = "
               "rdb_channels.station_id where " +
               buildSearchClause(text) + " order by rdb_channels.id");
}
} // namespace

class TestSearchClause : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(StationFixture::open()); }

    // The words taken from a text; a text without one gives no condition.
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blanks only") << "   " << QStringList();
        QTest::newRow("one word") << "Jazz" << QStringList{"Jazz"};
        QTest::newRow("two blanks between") << "a  b" << QStringList{"a", "b"};
        QTest::newRow("umlauts kept") << u("Öl ähnlich") << QStringList{u("Öl"), u("ähnlich")};
        QTest::newRow("tab stays inside a word") << "a\tb" << QStringList{"a\tb"};
        // The first spelling and the first position win: ROCK and jazz are dropped as repeats of
        // rock and Jazz.
        QTest::newRow("repeated words once, ignoring case")
            << "rock Jazz ROCK jazz rock" << QStringList{"rock", "Jazz"};
        QStringList first10;
        QString pasted;
        // The text holds 400 words, each one twice in a row. Repeats must not use up the limit:
        // ten words counted before dropping them would leave only w1 to w5, where w1 to w10 are
        // expected.
        for (int i = 1; i <= 200; ++i) {
            pasted += QString("w%1 w%1 ").arg(i);
            if (i <= kMaxSearchWords)
                first10.append(QString("w%1").arg(i));
        }
        QTest::newRow("pasted text: the first ten words") << pasted << first10;
        QTest::newRow("quote, wildcards and backslash as typed")
            << "it's 100%_\\" << QStringList{"it's", "100%_\\"};
    }

    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(searchWords(text), words);
        // The clause is empty exactly when no word was found, so a caller can use that to leave
        // out its "where".
        QCOMPARE(buildSearchClause(text).isEmpty(), words.isEmpty());
    }

    // The channels a typed text finds: every word in one of the searched names (channel,
    // station, station type, country, language, genre) as a part, ASCII letters and umlauts in
    // any case; any typed text searches for itself and never breaks the statement.
    void typedTextSearchesForItself_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("found");
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        QTest::newRow("station and genre name") << "rock" << QList<int>{10, 11, 40};
        QTest::newRow("case of ASCII letters") << "rOCK" << QList<int>{10, 11, 40};
        // ock lies inside Rock and ten inside Antenne, so a word need not start or end where a
        // name does.
        QTest::newRow("parts of words") << "ock ten" << QList<int>{10, 11};
        QTest::newRow("channel name") << "heavy" << QList<int>{11};
        QTest::newRow("station type") << "public" << QList<int>{30, 60, 70};
        QTest::newRow("country and language") << "deutsch" << QList<int>{10, 11, 30};
        QTest::newRow("language") << "english" << QList<int>{20, 40, 50, 60, 70, 80};
        QTest::newRow("genre") << "bebop" << QList<int>{20, 30, 60, 70};
        QTest::newRow("every word must hold") << "rock live" << QList<int>{10, 40};
        QTest::newRow("words from different names") << "punk hits usa" << QList<int>{50, 80};
        // Each name is searched for itself. If the names were simply joined together, the end of
        // one and the start of the next could form a match that stands in no name.
        QTest::newRow("no word across two names") << "antenneheavy" << QList<int>();
        QTest::newRow("word order does not matter") << "live rock" << QList<int>{10, 40};
        QTest::newRow("small umlaut finds the capital one") << u("österreich") << QList<int>{40};
        QTest::newRow("capital umlaut") << u("ÖSTERREICH") << QList<int>{40};
        QTest::newRow("umlaut as written") << u("Österreich") << QList<int>{40};
        QTest::newRow("no umlaut spelt out") << "oesterreich" << QList<int>();
        QTest::newRow("quote") << "Rock'n" << QList<int>{40};
        QTest::newRow("lone quote") << "'" << QList<int>{40};
        QTest::newRow("quote that would close the literal") << "x' or '1'='1" << QList<int>();
        // Channel 50 has a percent sign in a searched name. As a wildcard, "100%" would match
        // anything containing 100.
        QTest::newRow("percent is no wildcard") << "100%" << QList<int>{50};
        QTest::newRow("lone percent") << "%" << QList<int>{50};
        QTest::newRow("underscore is no wildcard") << "My_" << QList<int>{60};
        QTest::newRow("lone underscore") << "_" << QList<int>{60};
        QTest::newRow("star is no wildcard") << "Rock*" << QList<int>();
        QTest::newRow("backslash") << "My\\" << QList<int>();
        QTest::newRow("tab inside a word") << "rock\tantenne" << QList<int>();
        // The words are Rock;delete, from and rdb_channels, which no channel holds together. That
        // the channels survive is checked by the count in the test function.
        QTest::newRow("semicolon") << "Rock;delete from rdb_channels" << QList<int>();
        QTest::newRow("repeated word") << "rock ROCK rock" << QList<int>{10, 11, 40};
        QTest::newRow("nothing found") << "xyz" << QList<int>();
    }

    void typedTextSearchesForItself()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        QCOMPARE(search(text), found);
        // The count comes back as a one-element list; all nine channels must still be there after
        // each typed text.
        QCOMPARE(ids("select count(*) from rdb_channels"), QList<int>{9});
    }

    // The search follows the catalogue writers and every committed change on any connection; a
    // change rolled back leaves it as it was. Last: it changes the catalogue.
    void searchFollowsCatalogueChanges()
    {
        QCOMPARE(search("heavy"), QList<int>{11});
        // Only the name of channel 11 is meant to change; station, genre and language are filled
        // in because the whole record is handed to writeChannels.
        cChannel renamed;
        renamed.setId(11);
        renamed.setStationId(1);
        renamed.setName("Sunrise");
        renamed.setChangeTime("2024-06-01 00:00:00");
        renamed.setGenreIds("11");
        renamed.setSprachenIds("1");
        // One call renames channel 11 and removes channel 70. The removal shows again below, where
        // the renamed genre finds 20, 30 and 60, while "bebop" found 70 as well in the earlier
        // table.
        QVERIFY(Database::instance()->writeChannels({&renamed}, "70"));
        QCOMPARE(search("heavy"), QList<int>());
        QCOMPARE(search("sunrise"), QList<int>{11});
        QCOMPARE(search("myxstation"), QList<int>()); // removed
        QList<int> found;
        // The result is compared outside the lambda, because a failing QCOMPARE returns only from
        // the function it stands in and would not end the test from in there.
        elsewhere([&] { found = search("sunrise"); });
        QCOMPARE(found, QList<int>{11});

        // This is the opposite direction: another thread commits the change and this one has to
        // notice it.
        elsewhere([] { StationFixture::exec("update define_genre set name='Swing' where id=21"); });
        QCOMPARE(search("swing"), (QList<int>{20, 30, 60}));
        QCOMPARE(search("bebop"), QList<int>());

        QSqlDatabase db = Database::instance()->connection();
        // The update must run on this same connection, or the rollback would not undo it.
        QVERIFY(db.transaction());
        StationFixture::exec("update rdb_channels set name='Dusk' where id=11");
        QVERIFY(db.rollback());
        // Both checks are needed: the old name must be found again, and the name from the
        // transaction must not linger in the search.
        QCOMPARE(search("sunrise"), QList<int>{11});
        QCOMPARE(search("dusk"), QList<int>());
    }
};

QL_TEST_MAIN(TestSearchClause)
#include "tst_searchclause.moc"
