// A full catalogue update run against the fake web service (on its own thread) serving a large
// catalogue (10,000 stations, 15,000 channels, 40,000 streams over several pages) into a fresh
// database. Prints the wall time to dbupdateReady(), the peak resident size of the process (the
// fake service's copy of the catalogue included) and the longest time the GUI thread's event
// loop was blocked.
#include "database.h"
#include "dbupdater.h"
#include "fakewebservice.h"
#include "requestresult.h"
#include "senderxmlhandler.h"
#include "servicecipher.h"
#include "testenv.h"
#include "xmlhandler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace
{
const int kStations = 10000;
const int kChannels = 15000;
const int kStreams = 40000;
// The 65,000 records make six pages: five full ones and a last one of 5,000.
const int kRecordsPerPage = 12000;

QByteArray record(int kind, int i)
{
    const QByteArray n = QByteArray::number(i);
    switch (kind) {
    case 0:
        return "<Se><Id>" + n + "</Id><N>Station " + n + "</N><T>" + QByteArray::number(i % 7) +
               "</T><L>" + QByteArray::number(i % 60) + "</L></Se>";
    case 1:
        // The modulo keeps each parent id between 1 and kStations, so every channel points to a
        // station that exists; streams refer to channels in the same way.
        return "<Ch><Id>" + n + "</Id><SId>" + QByteArray::number(1 + i % kStations) +
               "</SId><N>Channel " + n + "</N><G>" + QByteArray::number(1 + i % 40) + "," +
               QByteArray::number(41 + i % 20) + "</G><S>" + QByteArray::number(1 + i % 12) +
               "</S><TimeCreated>2024-01-01</TimeCreated></Ch>";
    default:
        return "<St><Id>" + n + "</Id><CId>" + QByteArray::number(1 + i % kChannels) +
               "</CId><U>http://stream" + n + ".example:8000/live</U><F>" +
               QByteArray::number(1 + i % 4) + "</F><Q>128</Q></St>";
    }
}

// The catalogue in pages: every page holds up to kRecordsPerPage records, grouped by kind.
QList<QByteArray> cataloguePages()
{
    const char* const sections[] = {"Stations", "Channels", "Streams"};
    const int counts[] = {kStations, kChannels, kStreams};
    QList<QByteArray> bodies;
    QByteArray body;
    int inPage = 0;
    for (int kind = 0; kind < 3; ++kind) {
        QByteArray section;
        for (int i = 1; i <= counts[kind]; ++i) {
            section += record(kind, i);
            // A section closes when the page is full or its kind runs out, so a kind can span
            // pages and a page can hold two kinds. The first page has all 10,000 stations and
            // channels 1 to 2,000.
            if (++inPage == kRecordsPerPage || i == counts[kind]) {
                body += "<" + QByteArray(sections[kind]) + ">" + section + "</" +
                        QByteArray(sections[kind]) + ">";
                section.clear();
            }
            // Checked apart from the section's end, because a kind that runs out before the page
            // is full leaves the page open for the next kind.
            if (inPage == kRecordsPerPage) {
                bodies << body;
                body.clear();
                inPage = 0;
            }
        }
    }
    // Picks up the last, partly filled page; when the records fill the pages exactly, nothing is
    // left here.
    if (!body.isEmpty())
        bodies << body;
    QList<QByteArray> pages;
    for (int p = 0; p < bodies.size(); ++p) {
        // The pages are wrapped only now because MorePages needs the final page count: it is 1 on
        // all but the last page. Page numbers start at 1.
        pages << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UpdateDBResp><Timestamp>T1"
                 "</Timestamp><MorePages>" +
                     QByteArray::number(p + 1 < bodies.size() ? 1 : 0) + "</MorePages><Page>" +
                     QByteArray::number(p + 1) + "</Page>" + bodies.at(p) + "</UpdateDBResp>";
    }
    return pages;
}

// A high-water mark that never falls, in kilobytes on Linux, so a later reading includes earlier
// peaks.
long peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Time the GUI thread spends reading one page of the catalogue reply: deciphering and parsing.
double pageReadMs(const QByteArray& page)
{
    // Enciphering is the service's share of the work, so it is done before the timer starts.
    const QByteArray cipher = ServiceCipher::encipher(page);
    QElapsedTimer timer;
    timer.start();
    const QByteArray xml = ServiceCipher::decipher(cipher);
    StationFeedResult result;
    SenderXMLHandler handler;
    result.bind(handler);
    XmlReader::parse(xml, handler);
    return timer.nsecsElapsed() / 1e6;
}

int count(const QString& table)
{
    QSqlQuery query(Database::instance()->connection());
    query.exec("select count(*) from " + table);
    // A query that yields no row gives -1, which tells a failed count from an empty table.
    return query.next() ? query.value(0).toInt() : -1;
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);

    QThread serviceThread;
    serviceThread.start();
    QObject anchor;
    // The anchor's thread decides where the functions passed with it run, so the service is
    // created and deleted on serviceThread.
    anchor.moveToThread(&serviceThread);
    FakeWebService* service = nullptr;
    bool started = false;
    int pageCount = 0;
    // The blocking call returns only after the function has run, so the captured locals stay valid
    // and service, started and pageCount are set before they are read below.
    QMetaObject::invokeMethod(
        &anchor,
        [&] {
            service = new FakeWebService;
            started = service->startAsService(60000);
            service->setRoute("/ping.html", FakeWebReply::ok("pong"));
            const QList<QByteArray> pages = cataloguePages();
            pageCount = pages.size();
            service->setServicePages("UpdateDB", pages, 1);
        },
        Qt::BlockingQueuedConnection);
    if (!started || !Database::instance()->isOpen()) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    // Index 3 is the fourth page, a full one that holds only streams, 11,001 to 23,000.
    std::printf("one page (%d records) deciphered and parsed in %.0f ms\n", kRecordsPerPage,
                pageReadMs(cataloguePages().value(3)));
    const long rssBefore = peakRssKb();

    // The longest gap between two ticks of a 1 ms timer is the longest block of the event loop.
    QElapsedTimer sinceTick;
    // A tick that comes 80 ms after the one before records 80; restart() returns the gap and
    // begins the next one in a single step.
    qint64 longestBlockMs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestBlockMs = qMax(longestBlockMs, sinceTick.restart()); });

    QElapsedTimer wall;
    QPointer<db_updater> updater = new db_updater;
    QObject::connect(updater.data(), &db_updater::dbupdateReady, &app, [&] {
        // The time is taken and the ticker stopped before the count queries, so that these add to
        // neither figure.
        const double seconds = wall.nsecsElapsed() / 1e9;
        ticker.stop();
        std::printf("catalogue update: %d stations, %d channels, %d streams in %d pages\n",
                    count("rdb_stations"), count("rdb_channels"), count("rdb_streams"), pageCount);
        std::printf("wall time to dbupdateReady: %.2f s\n", seconds);
        std::printf("peak RSS: %.1f MB (%.1f MB before the run, fake service included)\n",
                    peakRssKb() / 1024.0, rssBefore / 1024.0);
        std::printf("longest GUI-thread block: %lld ms\n", static_cast<long long>(longestBlockMs));
        // Quitting from the event loop lets the signal's handler and its emitter return first.
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    wall.start();
    // Started before updater->start(), so work done inside that call counts towards the gap up to
    // the first tick, which can only come once app.exec() runs.
    sinceTick.start();
    ticker.start();
    updater->start();
    const int code = app.exec();

    // The QPointer is null if the updater has already been deleted, and deleting null does
    // nothing.
    delete updater.data();
    // This has to come before quit(): the call needs the service thread's event loop, and without
    // it would wait forever.
    QMetaObject::invokeMethod(
        &anchor, [&] { delete service; }, Qt::BlockingQueuedConnection);
    serviceThread.quit();
    serviceThread.wait();
    return code;
}
