// The station lists on a large catalogue (10,000 stations, 15,000 channels): choosing the station
// search (filter model, query and the whole result in the list model), one search keystroke
// after the typing delay (two, four and nine characters, the last two ordered by relevance),
// opening the genre category, the favourites with a search, and the peak memory. Then the
// programme guide (20,000 broadcasts over two weeks, 6,667 tips, 3,333 wish-list hits): the
// tips chosen, a keystroke in them, a day chosen, and my broadcasts and wish lists chosen.
#include "abstractfiltermodel.h"
#include "benchcatalogue.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>

#include <cstdio>

using namespace BenchCatalogue;

namespace
{
const int kStations = 10000;
const int kChannels = 15000;
const int kRuns = 7;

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

// Median and largest time of the runs in milliseconds: how long the change kept the GUI thread
// and when the whole result was in the list model.
void report(ListModel& list, const char* what, const std::function<void()>& prepare,
            const std::function<void()>& change)
{
    std::vector<double> calls, wholes;
    int rows = 0;
    for (int run = 0; run < kRuns; ++run) {
        timeListChange(list, prepare);
        const ListTiming timing = timeListChange(list, change);
        calls.push_back(timing.call);
        wholes.push_back(timing.whole);
        rows = timing.rows;
    }
    const Spread call = spreadOf(calls);
    const Spread whole = spreadOf(wholes);
    std::printf("%-50s GUI median %7.2f max %7.2f  whole median %7.2f max %7.2f ms  (%d rows)\n",
                what, call.median, call.max, whole.median, whole.max, rows);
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
    openDatabase();
    QElapsedTimer clock;
    clock.start();
    fill(kStations, kChannels);
    std::printf("catalogue written in %.1f s\n", double(clock.elapsed()) / 1000.0);

    Pipeline pipeline;
    FilterManager* manager = pipeline.manager;
    ListModel& list = pipeline.list;

    report(
        list, "group 1 chosen: query and whole result", [&] { manager->setGroup(7); },
        [&] { manager->setGroup(FilterManager::ChannelSearch); });
    AbstractFilterModel* search = manager->model(FilterManager::ChannelSearch);
    for (const char* text : {"ro", "rock", "rock welle"}) {
        report(
            list, qPrintable(QString("search keystroke to \"%1\"").arg(text)),
            [&] { search->setSearchString(QString(text).chopped(1)); },
            [&] { search->setSearchString(text); });
    }
    search->setSearchString("");
    report(
        list, "genre category opened (tree query and list)",
        [&] {
            search->selectIndex(search->index(0, 0));
            search->selectIndex(search->index(0, 0));
        },
        [&] { search->selectIndex(search->index(0, 0)); });
    manager->setGroup(FilterManager::ChannelFavorite);
    AbstractFilterModel* favourites = manager->model(FilterManager::ChannelFavorite);
    report(
        list, "favourites: search keystroke to \"rock\" (tree too)",
        [&] { favourites->setSearchString("roc"); }, [&] { favourites->setSearchString("rock"); });

    clock.restart();
    fillGuide();
    std::printf("guide written in %.1f s\n", double(clock.elapsed()) / 1000.0);
    report(
        list, "group 12 chosen: tips query and whole result", [&] { manager->setGroup(8); },
        [&] { manager->setGroup(FilterManager::BroadcastProgramTip); });
    AbstractFilterModel* tips = manager->model(FilterManager::BroadcastProgramTip);
    report(
        list, "tips: search keystroke to \"abend\"", [&] { tips->setSearchString("aben"); },
        [&] { tips->setSearchString("abend"); });
    tips->setSearchString("");
    const auto dayBranch = [&] { return tips->index(1, 0); };
    report(
        list, "tips: a day chosen",
        [&] {
            // Back to the day branch with its rows.
            if (tips->index(1, 1).data().isValid())
                tips->selectIndex(tips->index(1, 1));
            else
                tips->selectIndex(dayBranch());
        },
        [&] { tips->selectIndex(tips->index(1, 0, dayBranch())); });
    report(
        list, "group 8 chosen: my broadcasts, one row per group", [&] { manager->setGroup(12); },
        [&] { manager->setGroup(FilterManager::BroadcastMy); });
    report(
        list, "group 11 chosen: wish-list hits and tree", [&] { manager->setGroup(12); },
        [&] { manager->setGroup(FilterManager::BroadcastWishList); });
    std::printf("peak RSS %ld kB\n", peakRssKb());
    return 0;
}
