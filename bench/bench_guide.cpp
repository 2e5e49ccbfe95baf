// Merges a generated two-week programme guide of 20,000 broadcasts into a database that already
// holds a catalogue (10,000 stations, 15,000 channels, 40,000 streams) through the real guide
// writer, first as new broadcasts, then delivered again (every one matched and updated), then
// again as the search of a series order (matched and linked), and prints broadcasts per second.
#include "apppaths.h"
#include "database.h"
#include "dbtransaction.h"
#include "sendung.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{
// Times the database's writeSendungen() on one generated guide in three passes that build on each
// other. fillCatalogue() first gives the tables a realistic size, then makeGuide() creates the
// broadcasts and report() times each pass. The order of the passes matters: the second and third
// match the rows that the first has inserted. The broadcasts belong to the vector from
// makeGuide(), while the writer gets a list of plain pointers to them.
const int kStations = 10000;
const int kChannels = 15000;
const int kStreams = 40000;
const int kBroadcasts = 20000;
const int kGuideDays = 14;

// Binds by position from 0, in the order of the question marks. A prepared query can be run again
// this way, as the new values replace the old ones.
bool exec(QSqlQuery& query, const QVariantList& binds)
{
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, binds.at(i));
    return query.exec();
}

bool fillCatalogue()
{
    // One transaction around all 65,000 rows spares a commit for each of them. The commit is
    // reached only if no insert has failed.
    DbTransaction transaction;
    QSqlDatabase db = Database::instance()->connection();
    QSqlQuery station(db);
    QSqlQuery channel(db);
    QSqlQuery stream(db);
    if (!station.prepare("insert into rdb_stations (id,name,homepage,typ_id,land_id,logo60) "
                         "values (?,?,?,?,?,?)") ||
        !channel.prepare("insert into rdb_channels (id,station_id,name,description,changetime,"
                         "ratingsum,ratingcount) values (?,?,?,?,?,0,0)") ||
        !stream.prepare("insert into rdb_streams (id,channel_id,url,format_id,quality) values "
                        "(?,?,?,?,?)"))
        return false;
    for (int i = 1; i <= kStations; ++i) {
        if (!exec(station, {i, QString("Station %1").arg(i), "http://example.test/", i % 7, i % 40,
                            QString("s%1.png").arg(i)}))
            return false;
    }
    for (int i = 1; i <= kChannels; ++i) {
        // The remainder spreads the channels over the stations and keeps the id between 1 and
        // 10,000: channel 12,000 belongs to station 2001. The streams below are spread over the
        // channels in the same way.
        if (!exec(channel, {i, 1 + i % kStations, QString("Channel %1").arg(i),
                            "A channel of the generated catalogue", "2030-01-01T00:00:00"}))
            return false;
    }
    for (int i = 1; i <= kStreams; ++i) {
        if (!exec(stream,
                  {i, 1 + i % kChannels, QString("http://stream.test/%1").arg(i), i % 5, i % 4}))
            return false;
    }
    return transaction.commit();
}

// A guide of kBroadcasts broadcasts spread over kGuideDays days on a few hundred channels.
std::vector<std::unique_ptr<cSendung>> makeGuide(const QDateTime& start)
{
    std::vector<std::unique_ptr<cSendung>> guide;
    guide.reserve(kBroadcasts);
    // 20,000 / 400 gives 50 broadcasts for each of 400 channels.
    const int perChannel = kBroadcasts / 400;
    // 14 days are 1,209,600 s, so the 50 broadcasts of a channel start 24,192 s apart, or 6 h 43
    // min 12 s.
    const int step = kGuideDays * 24 * 3600 / perChannel;
    for (int i = 0; i < kBroadcasts; ++i) {
        auto sendung = std::make_unique<cSendung>();
        // The first 50 broadcasts go to channel 1, the next 50 to channel 2, and so on up to 400,
        // all of which exist in the catalogue. Number 51 is the second one on channel 2 and starts
        // one step after the guide does.
        const int channel = 1 + i / perChannel;
        const QDateTime begin = start.addSecs(qint64(i % perChannel) * step);
        sendung->setChannelId(channel);
        // The number differs for each broadcast and stays the same between passes, because the
        // objects are reused.
        sendung->setSendungId(100000 + i);
        sendung->setOrig("feed");
        sendung->setVorschauId(i);
        sendung->setGenre(i % 30);
        sendung->setDatum(begin.toString("yyyy-MM-ddTHH:mm:ss"));
        // Each broadcast lasts exactly one step, so those of a channel follow each other without
        // gap or overlap.
        sendung->setDauer(step);
        sendung->setSendungName(QString("Sendung %1").arg(i));
        sendung->setSendungBeschreibung("Eine Sendung des erzeugten Programms mit etwas Text.");
        sendung->setInhaltHeadline(QString("Folge %1").arg(i % 50));
        sendung->setInhaltBeschreibung("Inhalt der Folge, einige Worte lang.");
        sendung->setBild(QString("b%1.jpg").arg(i));
        sendung->setWiederholungTage({i % 7});
        guide.push_back(std::move(sendung));
    }
    return guide;
}

void report(const char* what, const QList<cSendung*>& list, int entryType, int orderId)
{
    QElapsedTimer timer;
    timer.start();
    // Only this call is timed. The line is printed even when it fails, with a mark, since the rate
    // then says nothing about a full merge.
    const bool ok = Database::instance()->writeSendungen(list, entryType, orderId);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%-40s %6d broadcasts in %7.3f s: %9.0f broadcasts/s%s\n", what, int(list.size()),
                seconds, list.size() / seconds, ok ? "" : " (FAILED)");
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    // The folder is set before the first call of Database::instance(), so the database is not
    // asked for until the program's place is known.
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("benchplayer"));
    if (!Database::instance()->isOpen() || !fillCatalogue()) {
        std::fprintf(stderr, "database not ready: %s\n",
                     qPrintable(Database::instance()->lastError()));
        return 1;
    }

    // Owns the broadcasts and has to live as long as the list of plain pointers made from it,
    // through all three passes.
    const std::vector<std::unique_ptr<cSendung>> guide =
        makeGuide(QDateTime(QDate(2030, 1, 7), QTime(6, 0)));
    QList<cSendung*> list;
    for (const auto& sendung : guide)
        list.append(sendung.get());
    std::printf("catalogue: %d stations, %d channels, %d streams; guide of %d days\n", kStations,
                kChannels, kStreams, kGuideDays);

    QSqlQuery statement(Database::instance()->connection());
    report("new broadcasts (insert)", list, 0, 0);
    report("delivered again (match and update)", list, 0, 0);
    // The series order has to exist before the third pass, which links broadcasts to it by the id
    // of this new row. The insert stands outside report() and is not timed. Its entry type 1 is
    // the same as the one handed to the writer.
    statement.exec("insert into pdb_periodical_recording (sendungen_id,eintrag_typ,sendung_id,"
                   "anzahl_teil,stichwort,genre_id) values (0,1,0,0,'',0)");
    report("series search (match, update and link)", list, 1, statement.lastInsertId().toInt());
    return 0;
}
