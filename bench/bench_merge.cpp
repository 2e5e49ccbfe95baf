// Merges a generated station catalogue (10,000 stations, 15,000 channels, 40,000 streams) into
// a fresh database through the catalogue writers, then the same catalogue again (every row
// stored already, so each one goes through the update), and prints records per second.
#include "apppaths.h"
#include "channel.h"
#include "database.h"
#include "feedrecords.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>
#include <functional>

namespace
{
const int kStations = 10000;
const int kChannels = 15000;
const int kStreams = 40000;

// The generated catalogue; the records are freed with it.
struct Catalogue {
    QList<StationRecord*> stations;
    QList<cChannel*> channels;
    QList<StreamRecord*> streams;

    Catalogue()
    {
        for (int i = 1; i <= kStations; ++i) {
            auto* station = new StationRecord;
            station->id = i;
            station->setName(QString("Station %1").arg(i));
            station->setHomepage(QString("http://station%1.example/").arg(i));
            station->setLogo(QString("logo%1.png").arg(i));
            station->typeId = i % 7;
            station->countryId = i % 60;
            stations.append(station);
        }
        for (int i = 1; i <= kChannels; ++i) {
            auto* channel = new cChannel;
            channel->setId(i);
            channel->setStationId(1 + i % kStations);
            channel->setName(QString("Channel %1").arg(i));
            channel->setDescription(
                QString("Music and talk around the clock on channel %1").arg(i));
            channel->setDescriptionEn(QString("Channel %1 in English").arg(i));
            channel->setMetaUrl(QString("http://meta.example/%1").arg(i));
            channel->setCreationTime("2024-01-01 00:00:00");
            channel->setChangeTime("2024-06-01 00:00:00");
            channel->setOnAirAnytime("1");
            channel->setGenreIds(QString("%1,%2").arg(1 + i % 40).arg(41 + i % 20));
            channel->setSprachenIds(QString::number(1 + i % 12));
            channels.append(channel);
        }
        for (int i = 1; i <= kStreams; ++i) {
            auto* stream = new StreamRecord;
            stream->id = i;
            stream->channelId = 1 + i % kChannels;
            stream->setUrl(QString("http://stream%1.example:8000/live").arg(i));
            stream->formatId = 1 + i % 4;
            stream->quality = 32 << (i % 3);
            streams.append(stream);
        }
    }
    ~Catalogue()
    {
        qDeleteAll(stations);
        qDeleteAll(channels);
        qDeleteAll(streams);
    }
};

double timed(const std::function<bool()>& work, bool* ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = work() && *ok;
    return double(timer.nsecsElapsed()) / 1e9;
}

bool mergeCatalogue(const char* label, const Catalogue& catalogue)
{
    Database* db = Database::instance();
    bool ok = true;
    const double stations = timed([&] { return db->writeStations(catalogue.stations, {}); }, &ok);
    const double channels = timed([&] { return db->writeChannels(catalogue.channels, {}); }, &ok);
    const double streams = timed([&] { return db->writeStreams(catalogue.streams, {}); }, &ok);
    const double total = stations + channels + streams;
    const int records = kStations + kChannels + kStreams;
    std::printf("%s\n", label);
    std::printf("  stations  %6d in %6.3f s  %9.0f records/s\n", kStations, stations,
                kStations / stations);
    std::printf("  channels  %6d in %6.3f s  %9.0f records/s (with genre and language links)\n",
                kChannels, channels, kChannels / channels);
    std::printf("  streams   %6d in %6.3f s  %9.0f records/s\n", kStreams, streams,
                kStreams / streams);
    std::printf("  catalogue %6d in %6.3f s  %9.0f records/s%s\n", records, total, records / total,
                ok ? "" : "  (A WRITER FAILED)");
    return ok;
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("benchplayer"));
    if (!Database::instance()->isOpen()) {
        std::fprintf(stderr, "database not open: %s\n",
                     qPrintable(Database::instance()->lastError()));
        return 1;
    }

    QElapsedTimer build;
    build.start();
    const Catalogue catalogue;
    std::printf("generated %d stations, %d channels, %d streams in %.3f s\n", kStations, kChannels,
                kStreams, double(build.nsecsElapsed()) / 1e9);

    bool ok = mergeCatalogue("fresh database (every row inserted):", catalogue);
    ok = mergeCatalogue("same catalogue again (every row updated):", catalogue) && ok;

    QSqlQuery check(Database::instance()->connection());
    check.exec("select (select count(*) from rdb_stations), (select count(*) from rdb_channels), "
               "(select count(*) from rdb_streams), (select count(*) from relation_channel_genre)");
    if (check.next())
        std::printf("stored: %d stations, %d channels, %d streams, %d genre links\n",
                    check.value(0).toInt(), check.value(1).toInt(), check.value(2).toInt(),
                    check.value(3).toInt());
    return ok ? 0 : 1;
}
