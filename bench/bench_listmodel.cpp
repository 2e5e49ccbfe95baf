// The station lists on a large catalogue (10,000 stations, 15,000 channels): choosing the station
// search (filter model, query and the whole result in the list model), one search keystroke
// after the typing delay (two, four and nine characters, the last two ordered by relevance),
// opening the genre category, the favourites with a search, and the peak memory. Then the
// programme guide (20,000 broadcasts over two weeks, 6,667 tips, 3,333 wish-list hits): the
// tips chosen, a keystroke in them, a day chosen, and my broadcasts and wish lists chosen.
#include "abstractfiltermodel.h"
#include "apppaths.h"
#include "database.h"
#include "filtermanager.h"
#include "listmodel.h"
#include "listregistration.h"
#include "testenv.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{
const int kStations = 10000;
const int kChannels = 15000;
const int kRuns = 7;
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
    for (int i = 1; i <= 8; ++i) {
        exec(query, "insert into define_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {i, kWords[i], kWords[i], i});
    }
    for (int i = 1; i <= 40; ++i) {
        const QString name = QString("%1 %2").arg(kWords[i % kWordCount]).arg(i);
        exec(query, "insert into define_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {100 + i, name, name, 10 + i});
        exec(query, "insert into relation_genre_genre (id,main_id) values (?,?)",
             {100 + i, 1 + i % 8});
    }
    for (int i = 1; i <= 6; ++i) {
        exec(query, "insert into define_land (id,name,name_en,sequence) values (?,?,?,?)",
             {i, QString("Region %1").arg(i), QString("Region %1").arg(i), i});
    }
    for (int i = 1; i <= 60; ++i) {
        exec(query, "insert into define_land (id,name,name_en,sequence) values (?,?,?,?)",
             {100 + i, QString("Land %1").arg(i), QString("Land %1").arg(i), 10 + i});
        exec(query, "insert into relation_land_land (id,main_id) values (?,?)",
             {100 + i, 1 + i % 6});
    }
    for (int i = 1; i <= 12; ++i) {
        exec(query, "insert into define_sprache (id,name,name_en,sequence) values (?,?,?,?)",
             {i, QString("Sprache %1").arg(i), QString("Language %1").arg(i), i});
    }
    for (int i = 1; i <= 7; ++i) {
        exec(query, "insert into define_stationtyp (id,name,name_en) values (?,?,?)",
             {i, QString("Typ %1").arg(i), QString("Type %1").arg(i)});
    }
    for (int i = 1; i <= kStations; ++i) {
        exec(query, "insert into rdb_stations (id,name,typ_id,land_id) values (?,?,?,?)",
             {i,
              QString("Radio %1 %2 %3")
                  .arg(kWords[i % kWordCount], kWords[(i / kWordCount) % kWordCount])
                  .arg(i),
              1 + i % 7, 101 + i % 60});
    }
    for (int i = 1; i <= kChannels; ++i) {
        exec(query,
             "insert into rdb_channels (id,station_id,name,changetime,ratingsum,ratingcount) "
             "values (?,?,?,?,?,?)",
             {i, 1 + i % kStations, i <= kStations ? QString("Live") : QString("Kanal %1").arg(i),
              QString("2024-06-01T00:%1:00").arg(i % 60, 2, 10, QChar('0')), i % 50, i % 10});
        exec(query, "insert into relation_channel_genre (channel_id,genre_id) values (?,?)",
             {i, 101 + i % 40});
        exec(query, "insert into relation_channel_genre (channel_id,genre_id) values (?,?)",
             {i, 101 + (i / 40) % 40});
        exec(query, "insert into relation_channel_sprachen (channel_id,sprachen_id) values (?,?)",
             {i, 1 + i % 12});
    }
    for (int i = 0; i < 200; ++i)
        exec(query, "insert into rdb_favoriten (id) values (?)", {1 + i * 73});
    db.commit();
}

const int kBroadcasts = 20000;

void fillGuide()
{
    QSqlDatabase db = Database::instance()->connection();
    db.transaction();
    QSqlQuery query(db);
    for (int i = 1; i <= 8; ++i) {
        exec(query, "insert into define_sendung_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {i, kWords[i], kWords[i], i});
    }
    for (int i = 1; i <= 40; ++i) {
        const QString name = QString("%1 %2").arg(kWords[(i + 3) % kWordCount]).arg(i);
        exec(query, "insert into define_sendung_genre (id,name,name_en,sequence) values (?,?,?,?)",
             {100 + i, name, name, 10 + i});
        exec(query, "insert into relation_sendung_genre_genre (id,main_id) values (?,?)",
             {100 + i, 1 + i % 8});
    }
    for (int i = 1; i <= 5; ++i)
        exec(query,
             "insert into pdb_periodical_recording (id,eintrag_typ,stichwort) values (?,3,?)",
             {i, kWords[i * 3]});
    // One broadcast a minute from yesterday on; every third a tip, every tenth planned (in
    // regular recordings of up to 100), every sixth a wish-list hit.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (int i = 1; i <= kBroadcasts; ++i) {
        exec(query,
             "insert into pdb_sendungen (id,channel_id,sendung_id,genre,datum,dauer,status,"
             "vorschau_istipp,sendung_name,vorschau_headline,schon_gehoert,geschuetzt) values "
             "(?,?,?,?,?,?,?,?,?,?,0,0)",
             {i, 1 + i % kChannels, 100000 + i, 101 + i % 40,
              start.addSecs(60 * i).toString("yyyy-MM-ddTHH:mm:ss"), 1800, i % 10 == 0 ? 1 : 0,
              i % 3 == 0 ? 1 : 0, QString("%1 am Abend %2").arg(kWords[i % kWordCount]).arg(i),
              QString("Tipp %1").arg(kWords[(i / 7) % kWordCount])});
        if (i % 10 == 0)
            exec(query,
                 "insert into pdb_group_recording (periodical_recording_id,sendungen_id) values "
                 "(?,?)",
                 {100 + (i / 10) % 20, i});
        if (i % 6 == 0)
            exec(query,
                 "insert into relation_sendung_wishlist (pdb_periodical_recording_id,sendungen_id) "
                 "values (?,?)",
                 {1 + i % 5, i});
    }
    db.commit();
}

// Median and largest time of the runs in milliseconds.
void report(const char* what, const std::function<void()>& prepare,
            const std::function<void()>& work, const std::function<int()>& rows)
{
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-52s median %7.2f ms  max %7.2f ms  (%d rows)\n", what, times[kRuns / 2],
                times.back(), rows());
}

long peakRssKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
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
    QElapsedTimer fill;
    fill.start();
    fillCatalogue();
    std::printf("catalogue written in %.1f s\n", double(fill.elapsed()) / 1000.0);

    registerListModels();
    QTreeView view;
    FilterManager* manager = FilterManager::instance();
    manager->setFilterView(&view);
    ListModel list;
    QObject::connect(manager, &FilterManager::selectChanged, &list, &ListModel::setQuery);
    QObject::connect(manager, &FilterManager::groupChanged, &list, &ListModel::setGroup);

    report(
        "group 1 chosen: query and whole result", [&] { manager->setGroup(7); },
        [&] { manager->setGroup(FilterManager::ChannelSearch); }, [&] { return list.rowCount(); });
    AbstractFilterModel* search = manager->model(FilterManager::ChannelSearch);
    for (const char* text : {"ro", "rock", "rock welle"}) {
        report(
            qPrintable(QString("search keystroke to \"%1\"").arg(text)),
            [&] { search->setSearchString(QString(text).chopped(1)); },
            [&] { search->setSearchString(text); }, [&] { return list.rowCount(); });
    }
    search->setSearchString("");
    report(
        "genre category opened (tree query and list)",
        [&] {
            search->selectIndex(search->index(0, 0));
            search->selectIndex(search->index(0, 0));
        },
        [&] { search->selectIndex(search->index(0, 0)); },
        [&] { return search->rowCount(search->index(0, 0)); });
    manager->setGroup(FilterManager::ChannelFavorite);
    AbstractFilterModel* favourites = manager->model(FilterManager::ChannelFavorite);
    report(
        "favourites: search keystroke to \"rock\" (tree too)",
        [&] { favourites->setSearchString("roc"); }, [&] { favourites->setSearchString("rock"); },
        [&] { return list.rowCount(); });

    fill.restart();
    fillGuide();
    std::printf("guide written in %.1f s\n", double(fill.elapsed()) / 1000.0);
    report(
        "group 12 chosen: tips query and whole result", [&] { manager->setGroup(8); },
        [&] { manager->setGroup(FilterManager::BroadcastProgramTip); },
        [&] { return list.rowCount(); });
    AbstractFilterModel* tips = manager->model(FilterManager::BroadcastProgramTip);
    report(
        "tips: search keystroke to \"abend\"", [&] { tips->setSearchString("aben"); },
        [&] { tips->setSearchString("abend"); }, [&] { return list.rowCount(); });
    tips->setSearchString("");
    const auto dayBranch = [&] { return tips->index(1, 0); };
    report(
        "tips: a day chosen",
        [&] {
            // Back to the day branch with its rows.
            if (tips->index(1, 1).data().isValid())
                tips->selectIndex(tips->index(1, 1));
            else
                tips->selectIndex(dayBranch());
        },
        [&] { tips->selectIndex(tips->index(1, 0, dayBranch())); },
        [&] { return list.rowCount(); });
    report(
        "group 8 chosen: my broadcasts, one row per group", [&] { manager->setGroup(12); },
        [&] { manager->setGroup(FilterManager::BroadcastMy); }, [&] { return list.rowCount(); });
    report(
        "group 11 chosen: wish-list hits and tree", [&] { manager->setGroup(12); },
        [&] { manager->setGroup(FilterManager::BroadcastWishList); },
        [&] { return list.rowCount(); });
    std::printf("peak RSS %ld kB\n", peakRssKb());
    return 0;
}
