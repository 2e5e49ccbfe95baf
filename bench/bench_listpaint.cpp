// Station list painting on the large catalogue (10,000 stations, 15,000 channels, a logo stored
// for every station): offscreen with the default skin, it times the first paint of a list's
// visible rows (records, genre names and logos not loaded yet), the paint of one full viewport
// once they are, and the first paint after scrolling to rows not seen before, for the station
// search (all channels by name) and the top stations, and the same for the programme tips of a
// guide of 20,000 broadcasts (6,667 tips with genre, date, station and status). The podcast
// search list (500 podcasts, 10,000 episodes) is timed for its first paint, for expanding a
// podcast with 50 episodes, and for the GUI thread's CPU time while nine downloads report
// progress 10 times a second. Prints milliseconds, the CPU share and the peak RSS.

#include "apppaths.h"
#include "broadcastdelegate.h"
#include "broadcastview.h"
#include "channeldelegate.h"
#include "channelview.h"
#include "database.h"
#include "listmodel.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "podcastsdelegate.h"
#include "podcastsview.h"
#include "skinfixture.h"
#include "sqlhelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace
{

constexpr int kStations = 10000;
constexpr int kChannels = 15000;
constexpr int kGenres = 60;
constexpr int kChart = 100;
constexpr int kRepeats = 50;
constexpr int kPodcasts = 500;
constexpr int kEpisodes = 10000;
constexpr int kLongPodcast = 1; // the podcast with 50 episodes, first in the list
constexpr int kDownloads = 9;
const QString kLogoBase = QStringLiteral("http://logos.bench.invalid/");

double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

QByteArray logoPng(int i)
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool exec(const QString& statement, const QVariantList& binds)
{
    if (Sql::exec(statement, binds))
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(statement));
    return false;
}

bool writeCatalogue()
{
    Database::instance()->setSysVal("SenderLogoBaseUrl", kLogoBase, true);
    Sql::exec("begin immediate");
    bool ok = true;
    for (int g = 1; g <= kGenres && ok; ++g)
        ok = exec("insert into define_genre (id, name) values (?, ?)",
                  {g, QString("Genre %1").arg(g)});
    for (int i = 1; i <= kStations && ok; ++i) {
        const QString file = QString("logo%1.png").arg(i);
        ok = exec("insert into rdb_stations (id, name, logo60) values (?, ?, ?)",
                  {i, QString("Station %1").arg(i), file}) &&
             exec("insert into logos (url, logo) values (?, ?)", {kLogoBase + file, logoPng(i)});
    }
    for (int i = 1; i <= kChannels && ok; ++i) {
        ok = exec("insert into rdb_channels (id, station_id, name, changetime, ratingsum, "
                  "ratingcount) values (?, ?, ?, '2024-06-01T00:00:00', ?, ?)",
                  {i, 1 + i % kStations, QString("Channel %1").arg(i), i % 9, (i % 9) * 3}) &&
             exec("insert into relation_channel_genre (channel_id, genre_id) values (?, ?)",
                  {i, 1 + i % kGenres}) &&
             exec("insert into relation_channel_genre (channel_id, genre_id) values (?, ?)",
                  {i, 1 + (i * 7) % kGenres});
    }
    for (int place = 1; place <= kChart && ok; ++place) {
        const int channel = place * 131 % kChannels + 1;
        ok = exec("insert into rdb_topsender_platzierung (channel_id, main_genre_id, "
                  "platzierung) values (?, 0, ?)",
                  {channel, place}) &&
             (place % 5 == 0 ||
              exec("insert into rdb_topsender_last_entry_platzierung (channel_id, main_genre_id, "
                   "platzierung) values (?, 0, ?)",
                   {channel, (place * 3) % 120 + 1}));
    }
    Sql::exec(ok ? "commit" : "rollback");
    return ok;
}

constexpr int kBroadcasts = 20000;

bool writeGuide()
{
    Sql::exec("begin immediate");
    bool ok = true;
    for (int g = 1; g <= 8 && ok; ++g)
        ok = exec("insert into define_sendung_genre (id, name) values (?, ?)",
                  {g, QString("Sendungsgenre %1").arg(g)});
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (int i = 1; i <= kBroadcasts && ok; ++i)
        ok = exec("insert into pdb_sendungen (id, channel_id, sendung_id, genre, datum, dauer, "
                  "status, vorschau_istipp, sendung_name, schon_gehoert, geschuetzt) values (?, ?, "
                  "?, ?, ?, 1800, ?, ?, ?, 0, 0)",
                  {i, 1 + i % kChannels, 100000 + i, 1 + i % 8,
                   start.addSecs(60 * i).toString("yyyy-MM-ddTHH:mm:ss"), i % 10 == 0 ? 1 : 0,
                   i % 3 == 0 ? 1 : 0, QString("Sendung %1").arg(i)});
    Sql::exec(ok ? "commit" : "rollback");
    return ok;
}

struct Figures {
    double firstPaint = 0;
    double viewportMedian = 0;
    double viewportWorst = 0;
    double scrolledFirstPaint = 0;
};

double paintOnce(QWidget* viewport, QImage& target)
{
    QPainter painter(&target);
    QElapsedTimer clock;
    clock.start();
    viewport->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return double(clock.nsecsElapsed()) / 1e6;
}

// A result list of a group as the browse screen shows it, in a 600 x 900 window.
template <class View, class Delegate> struct PaintedList {
    ListModel model;
    QWidget window;
    View* view = nullptr;

    PaintedList(const QString& query, FilterManager::Group group)
    {
        model.setGroup(group);
        model.setQuery(query, QString(), group);
        window.resize(600, 900);
        view = new View(&window);
        auto* delegate = new Delegate(view);
        view->setItemDelegate(delegate);
        view->setModel(&model);
        view->setGeometry(window.rect());
        delegate->setGroup(group);
        window.show();
        view->doItemsLayout();
    }
};

template <class View = ChannelView, class Delegate = ChannelDelegate>
Figures measure(const QString& query, FilterManager::Group group)
{
    PaintedList<View, Delegate> list(query, group);
    View* view = list.view;
    QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    Figures figures;
    figures.firstPaint = paintOnce(view->viewport(), target);
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i)
        times.push_back(paintOnce(view->viewport(), target));
    std::sort(times.begin(), times.end());
    figures.viewportMedian = times[times.size() / 2];
    figures.viewportWorst = times.back();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    figures.scrolledFirstPaint = paintOnce(view->viewport(), target);
    return figures;
}

void print(const char* name, int rows, const Figures& f)
{
    std::printf("%-16s %6d rows  first paint %7.2f ms  viewport paint median %6.2f ms "
                "(worst %6.2f)  first paint after scrolling %7.2f ms\n",
                name, rows, f.firstPaint, f.viewportMedian, f.viewportWorst, f.scrolledFirstPaint);
}

bool writePodcasts()
{
    Sql::exec("begin immediate");
    bool ok = true;
    for (int i = 1; i <= kPodcasts && ok; ++i)
        ok = exec("insert into pdb_podcasts (id, titel, description, url, podcast_status, "
                  "creationtime, ratingsum, ratingcount) values (?, ?, '', ?, 1, "
                  "'2024-06-01T00:00:00', ?, ?)",
                  {i, QString("Podcast %1").arg(i, 4, 10, QChar('0')),
                   QString("http://127.0.0.1:9/feed%1").arg(i), i % 9, (i % 9) * 3});
    // 50 episodes for the first podcast, the rest spread over the others.
    for (int e = 0; e < kEpisodes && ok; ++e) {
        const int podcast = e < 50 ? kLongPodcast : 2 + (e - 50) % (kPodcasts - 1);
        ok = exec("insert into pdb_podcast_folgen (podcast_id, titel, description, enclosure_url, "
                  "datei_pfad, schon_gehoert, datum) values (?, ?, '', ?, '', ?, ?)",
                  {podcast, QString("Folge %1").arg(e),
                   QString("http://127.0.0.1:9/e%1.mp3").arg(e), e % 3 == 0 ? "false" : "true",
                   QDate(2024, 1, 1).addDays(e % 300).toString("yyyyMMdd")});
    }
    Sql::exec(ok ? "commit" : "rollback");
    return ok;
}

class BenchPodcastsView : public PodcastsView
{
public:
    using PodcastsView::PodcastsView;
    using PodcastsView::toggleExpanded;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void measurePodcasts()
{
    PaintedList<BenchPodcastsView, PodcastsDelegate> list(
        "select id from pdb_podcasts where 1  order by pdb_podcasts.titel",
        FilterManager::PodcastSearch);
    BenchPodcastsView* view = list.view;
    const ListModel& model = list.model;
    QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);

    QElapsedTimer clock;
    clock.start();
    view->doItemsLayout();
    const double first = paintOnce(view->viewport(), target) + double(clock.nsecsElapsed()) / 1e6;
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i)
        times.push_back(paintOnce(view->viewport(), target));
    std::sort(times.begin(), times.end());

    clock.restart();
    view->toggleExpanded(model.index(0, 0));
    const double expand = double(clock.nsecsElapsed()) / 1e6 + paintOnce(view->viewport(), target);
    view->toggleExpanded(model.index(0, 0));
    view->doItemsLayout();

    // Nine downloads on the visible rows report progress 10 times a second for two seconds.
    QList<cPodcastFolge*> downloads;
    for (int row = 0; downloads.size() < kDownloads; ++row) {
        cPodcast* podcast = Database::instance()->getPodcast(model.index(row, 0).data().toInt());
        podcast->loadFolgenIfNeeded();
        cPodcastFolge* folge = podcast->getFolgen().value(0);
        folge->setDownloadState(cPodcastFolge::Running);
        folge->setEnclosureSize(1000000);
        downloads.append(folge);
    }
    QCoreApplication::processEvents();
    const double cpuStart = threadCpuMs();
    clock.restart();
    for (int tick = 1; tick <= 20; ++tick) {
        for (cPodcastFolge* folge : downloads) {
            folge->setBytesReceived(tick * 40000);
            Q_EMIT qobject_cast<cPodcast*>(folge->parent())->folgeChanged(folge);
        }
        // The event loop sleeps until the next report; the repaints run in it.
        QEventLoop wait;
        QTimer::singleShot(qMax(qint64(0), tick * 100 - clock.elapsed()), &wait, &QEventLoop::quit);
        wait.exec();
    }
    const double cpu = threadCpuMs() - cpuStart;
    const double wall = double(clock.elapsed());
    std::printf("podcast search     %6d rows  first paint %7.2f ms  viewport paint median %6.2f ms "
                "(worst %6.2f)  expanding 50 episodes %7.2f ms\n",
                kPodcasts, first, times[times.size() / 2], times.back(), expand);
    std::printf("podcast downloads  %d downloads x 10 reports/s: GUI thread CPU %.2f %% of a core "
                "(%.1f ms in %.0f ms)\n",
                kDownloads, 100.0 * cpu / wall, cpu, wall);
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
        "benchplayer", "[service]\nhost=service.bench.invalid\n"));
    if (!Database::instance()->isOpen())
        return 1;
    SkinFixture::load(QStringLiteral("default"));

    QElapsedTimer clock;
    clock.start();
    if (!writeCatalogue())
        return 1;
    std::printf("catalogue written in %.1f s (%d stations, %d channels, %d logos)\n",
                double(clock.elapsed()) / 1000.0, kStations, kChannels, kStations);

    print("station search", kChannels,
          measure("select rdb_channels.id from rdb_channels order by rdb_channels.name",
                  FilterManager::ChannelSearch));
    print("top stations", kChart,
          measure("select channel_id from rdb_topsender_platzierung where main_genre_id = 0 "
                  "order by platzierung",
                  FilterManager::ChannelTop));
    clock.restart();
    if (!writePodcasts())
        return 1;
    std::printf("podcasts written in %.1f s (%d podcasts, %d episodes)\n",
                double(clock.elapsed()) / 1000.0, kPodcasts, kEpisodes);
    measurePodcasts();
    clock.restart();
    if (!writeGuide())
        return 1;
    std::printf("guide written in %.1f s (%d broadcasts)\n", double(clock.elapsed()) / 1000.0,
                kBroadcasts);
    print("programme tips", kBroadcasts / 3,
          measure<BroadcastView, BroadcastDelegate>(
              "select id from pdb_sendungen where vorschau_istipp = 1 and status in ( 0, 1, 3 ) "
              "order by datum",
              FilterManager::BroadcastProgramTip));
    std::printf("peak RSS %.1f MiB\n", peakRssMiB());
    std::printf("targets: first paint < 100 ms, viewport paint < 8 ms, download progress < 5 %% "
                "of a core\n");
    return 0;
}
