#include "searchclause.h"
#include "stationfixture.h"

#include <QtTest>

using StationFixture::ids;

namespace
{
// The condition of one word over a channel as the lists write it (word already escaped).
QString condition(const QString& w)
{
    const QString like = " like '%" + w + "%' escape '\\'";
    return "( rdb_channels.name" + like + " or rdb_stations.name" + like +
           " or rdb_stations.typ_id in ( select id from define_stationtyp where name" + like +
           " ) or rdb_stations.land_id in ( select id from define_land where name" + like +
           " ) or rdb_channels.id in ( select channel_id from relation_channel_sprachen where "
           "sprachen_id in ( select id from define_sprache where name" +
           like +
           " ) ) or rdb_channels.id in ( select channel_id from relation_channel_genre where "
           "genre_id in ( select id from define_genre where name" +
           like + " ) ) )";
}

QString joined(const QStringList& words)
{
    QStringList parts;
    for (const QString& w : words)
        parts.append(condition(w));
    return parts.join(" and ");
}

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

    void clause_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("plain");
        QTest::addColumn<QStringList>("turned"); // empty: no turned clause
        const auto u = [](const char* s) { return QString::fromUtf8(s); };
        QTest::newRow("empty") << "" << QStringList() << QStringList();
        QTest::newRow("blanks only") << "   " << QStringList() << QStringList();
        QTest::newRow("one word") << "Jazz" << QStringList{"Jazz"} << QStringList();
        QTest::newRow("two blanks between") << "a  b" << QStringList{"a", "b"} << QStringList();
        QTest::newRow("capital umlaut lowers the word")
            << u("MÜNCHEN") << QStringList{u("MÜNCHEN")} << QStringList{u("münchen")};
        QTest::newRow("small umlaut raises the word")
            << u("müller") << QStringList{u("müller")} << QStringList{u("MÜLLER")};
        QTest::newRow("each word turned on its own")
            << u("Öl ähnlich") << QStringList{u("Öl"), u("ähnlich")}
            << QStringList{u("öl"), u("ÄHNLICH")};
        QTest::newRow("unturned words keep their place")
            << u("rock  Österreich") << QStringList{"rock", u("Österreich")}
            << QStringList{"rock", u("österreich")};
        QTest::newRow("sharp s is no umlaut")
            << u("Straße") << QStringList{u("Straße")} << QStringList();
        QTest::newRow("tab stays inside a word") << "a\tb" << QStringList{"a\tb"} << QStringList();
        QTest::newRow("repeated words once, ignoring case")
            << "rock Jazz ROCK jazz rock" << QStringList{"rock", "Jazz"} << QStringList();
        QStringList first10;
        QString pasted;
        for (int i = 1; i <= 200; ++i) {
            pasted += QString("w%1 w%1 ").arg(i);
            if (i <= kMaxSearchWords)
                first10.append(QString("w%1").arg(i));
        }
        QTest::newRow("pasted text: the first ten words") << pasted << first10 << QStringList();
        QTest::newRow("quote doubled, wildcards and backslash escaped")
            << "it's 100%_\\" << QStringList{"it''s", "100\\%\\_\\\\"} << QStringList();
    }

    void clause()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, plain);
        QFETCH(QStringList, turned);
        QString expected = joined(plain);
        if (!turned.isEmpty())
            expected = "((" + expected + ") OR (" + joined(turned) + "))";
        QCOMPARE(buildSearchClause(text), expected);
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
        QTest::newRow("parts of words") << "ock ten" << QList<int>{10, 11};
        QTest::newRow("channel name") << "heavy" << QList<int>{11};
        QTest::newRow("station type") << "public" << QList<int>{30, 60, 70};
        QTest::newRow("country and language") << "deutsch" << QList<int>{10, 11, 30};
        QTest::newRow("language") << "english" << QList<int>{20, 40, 50, 60, 70, 80};
        QTest::newRow("genre") << "bebop" << QList<int>{20, 30, 60, 70};
        QTest::newRow("every word must hold") << "rock live" << QList<int>{10, 40};
        QTest::newRow("words from different names") << "punk hits usa" << QList<int>{50, 80};
        QTest::newRow("no word across two names") << "antenneheavy" << QList<int>();
        QTest::newRow("word order does not matter") << "live rock" << QList<int>{10, 40};
        QTest::newRow("small umlaut finds the capital one") << u("österreich") << QList<int>{40};
        QTest::newRow("capital umlaut") << u("ÖSTERREICH") << QList<int>{40};
        QTest::newRow("umlaut as written") << u("Österreich") << QList<int>{40};
        QTest::newRow("no umlaut spelt out") << "oesterreich" << QList<int>();
        QTest::newRow("quote") << "Rock'n" << QList<int>{40};
        QTest::newRow("lone quote") << "'" << QList<int>{40};
        QTest::newRow("quote that would close the literal") << "x' or '1'='1" << QList<int>();
        QTest::newRow("percent is no wildcard") << "100%" << QList<int>{50};
        QTest::newRow("lone percent") << "%" << QList<int>{50};
        QTest::newRow("underscore is no wildcard") << "My_" << QList<int>{60};
        QTest::newRow("lone underscore") << "_" << QList<int>{60};
        QTest::newRow("star is no wildcard") << "Rock*" << QList<int>();
        QTest::newRow("backslash") << "My\\" << QList<int>();
        QTest::newRow("tab inside a word") << "rock\tantenne" << QList<int>();
        QTest::newRow("semicolon") << "Rock;delete from rdb_channels" << QList<int>();
        QTest::newRow("repeated word") << "rock ROCK rock" << QList<int>{10, 11, 40};
        QTest::newRow("nothing found") << "xyz" << QList<int>();
    }

    void typedTextSearchesForItself()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, found);
        QCOMPARE(search(text), found);
        QCOMPARE(ids("select count(*) from rdb_channels"), QList<int>{9});
    }
};

QL_TEST_MAIN(TestSearchClause)
#include "tst_searchclause.moc"
