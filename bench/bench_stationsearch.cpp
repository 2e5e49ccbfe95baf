// The station search on a catalogue of 65,000 channels: one keystroke (query and whole result in
// the list model) for typed texts of 1, 3, 20, 100 and 200 words, as when a text is pasted into
// the search field. Every word matches every channel.
#include "abstractfiltermodel.h"
#include "apppaths.h"
#include "database.h"
#include "filtermanager.h"
#include "listmodel.h"
#include "listregistration.h"
#include "testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTreeView>

#include <cstdio>

namespace
{
const int kStations = 40000;
const int kChannels = 65000;
const char* const kWords[] = {"Rock",   "Jazz",    "Pop",    "Klassik", "Schlager", "Dance",
                              "Techno", "Country", "Blues",  "Soul",    "Metal",    "News",
                              "Talk",   "Sport",   "Kinder", "Welle",   "Antenne",  "Funk",
                              "Oldies", "Chart",   "Hits",   "Lounge",  "Chill",    "Latin"};
const int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

void exec(QSqlQuery& query, const QString& statement, const QVariantList& binds)
{
    query.prepare(statement);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("%s", qPrintable(statement));
}

void fillCatalogue()
{
    QSqlDatabase db = Database::instance()->connection();
    db.transaction();
    QSqlQuery query(db);
    for (int i = 1; i <= 40; ++i)
        exec(query, "insert into define_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {100 + i, QString("%1 %2").arg(kWords[i % kWordCount]).arg(i), "", i});
    for (int i = 1; i <= 60; ++i)
        exec(query, "insert into define_land (id,name,name_en,sequence) values (?,?,?,?)",
             {100 + i, QString("Land %1").arg(i), "", i});
    for (int i = 1; i <= 12; ++i)
        exec(query, "insert into define_sprache (id,name,name_en,sequence) values (?,?,?,?)",
             {i, QString("Sprache %1").arg(i), "", i});
    for (int i = 1; i <= 7; ++i)
        exec(query, "insert into define_stationtyp (id,name,name_en) values (?,?,?)",
             {i, QString("Typ %1").arg(i), ""});
    for (int i = 1; i <= kStations; ++i)
        exec(query, "insert into rdb_stations (id,name,typ_id,land_id) values (?,?,?,?)",
             {i,
              QString("Radio %1 %2 %3")
                  .arg(kWords[i % kWordCount], kWords[(i / kWordCount) % kWordCount])
                  .arg(i),
              1 + i % 7, 101 + i % 60});
    for (int i = 1; i <= kChannels; ++i) {
        exec(query,
             "insert into rdb_channels (id,station_id,name,changetime,ratingsum,ratingcount) "
             "values (?,?,?,?,?,?)",
             {i, 1 + i % kStations, QString("Kanal %1 %2").arg(kWords[(i / 7) % kWordCount]).arg(i),
              "2024-06-01T00:00:00", i % 50, i % 10});
        exec(query, "insert into relation_channel_genre (channel_id,genre_id) values (?,?)",
             {i, 101 + i % 40});
        exec(query, "insert into relation_channel_sprachen (channel_id,sprachen_id) values (?,?)",
             {i, 1 + i % 12});
    }
    db.commit();
}

// A pasted text of count words that every channel matches (pieces of "Radio" and "Kanal", in
// turn), so that each word's condition is evaluated on every row.
QString pastedText(int count)
{
    QStringList pieces;
    for (const QString& name : {QStringLiteral("radio"), QStringLiteral("kanal")})
        for (int length = name.size(); length >= 1; --length)
            for (int at = 0; at + length <= name.size(); ++at)
                if (!pieces.contains(name.mid(at, length)))
                    pieces.append(name.mid(at, length));
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(pieces.at(i % pieces.size()));
    return words.join(' ');
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
        "benchplayer", "[service]\nhost=service.test.invalid\n"));
    if (!Database::instance()->isOpen())
        qFatal("no database");
    QElapsedTimer clock;
    clock.start();
    fillCatalogue();
    std::printf("catalogue of %d channels written in %.1f s\n", kChannels,
                double(clock.elapsed()) / 1000.0);

    registerListModels();
    QTreeView view;
    FilterManager* manager = FilterManager::instance();
    manager->setFilterView(&view);
    ListModel list;
    QObject::connect(manager, &FilterManager::selectChanged, &list, &ListModel::setQuery);
    QObject::connect(manager, &FilterManager::groupChanged, &list, &ListModel::setGroup);
    manager->setGroup(FilterManager::ChannelSearch);
    AbstractFilterModel* search = manager->model(FilterManager::ChannelSearch);

    // Words to time: from the command line, else the usual set.
    QList<int> counts{1, 3, 20, 100, 200};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.append(QString::fromLatin1(argv[i]).toInt());
    }
    for (int count : counts) {
        const QString text = pastedText(count);
        double best = -1;
        for (int run = 0; run < 3; ++run) {
            search->setSearchString(QString());
            clock.restart();
            search->setSearchString(text);
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            best = best < 0 ? ms : qMin(best, ms);
            if (ms > 10000)
                break; // one run of a slow search is enough
        }
        std::printf("%3d words: %9.1f ms  (%d rows)\n", count, best, list.rowCount());
        std::fflush(stdout);
    }
    return 0;
}
