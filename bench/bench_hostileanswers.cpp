// Hostile answers measured over a stretch of time:
// - "playlist": a channel whose stream address answers with a web page of 300 lines; prints the
//   connections the server counted in the time (default 30 s).
// - "header": a download from a server that sends header lines without end (about 1 MB/s);
//   prints the process's memory every 5 s and when the download ended.
// - "interim": a download whose answer comes after interim answers ("HTTP/1.1 100") of the
//   given KiB (default 256); prints its time and the growth of the process's peak memory.
// - "endless": two episode downloads at once from a server whose error pages (404) and
//   redirect pages (302 to themselves) have no end; prints their time and the peak's growth.
// Usage: bench_hostileanswers playlist|header|interim|endless [seconds|KiB] [unlimited]
// "unlimited" sets the header and transfer limits out of reach, as downloads were without them.
#include "apppaths.h"
#include "cchannelplayer.h"
#include "cinternet.h"
#include "database.h"
#include "icyserver.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace
{
long statusKb(const QByteArray& field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return -1;
}

long rssKb()
{
    return statusKb("VmRSS:");
}

// The peak memory starts again at the present size.
void resetPeak()
{
    QFile reset("/proc/self/clear_refs");
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}

// Runs the downloads of urls at once, each to a file with the episode limit, and prints how each
// ended, its time and the growth of the peak memory.
void timedDownloads(const QStringList& urls, int seconds)
{
    resetPeak();
    const long peakBefore = statusKb("VmHWM:");
    QElapsedTimer clock;
    clock.start();
    QList<QFile*> files;
    int open = 0;
    for (const QString& url : urls) {
        auto* file = new QFile(QDir::temp().filePath(
            QString("bench-hostile-%1-%2.part").arg(QCoreApplication::applicationPid()).arg(open)));
        file->open(QIODevice::WriteOnly);
        files.append(file);
        auto* client = new cInternet(file);
        ++open;
        QObject::connect(client, &cInternet::RequestComplete, [&open, &clock, client, url] {
            --open;
            std::printf("%s: ended after %.2f s, success %d, status %d, redirects %d, %lld bytes "
                        "kept\n",
                        qPrintable(url), double(clock.elapsed()) / 1000, int(client->success()),
                        client->getResponseHeader().statusCode(), client->redirectCount(),
                        qint64(client->getData().size()));
        });
        client->Download(url, qint64(2048) * 1024 * 1024, file);
    }
    while (open > 0 && clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    std::printf("%s after %.2f s: peak memory +%ld kB\n", open ? "stopped" : "all ended",
                double(clock.elapsed()) / 1000, statusKb("VmHWM:") - peakBefore);
    for (QFile* file : files) {
        file->remove();
        delete file;
    }
}

void interimAnswers(int kib)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const QByteArray answer = QByteArray("HTTP/1.1 100\r\n\r\n").repeated(kib * 1024 / 18) +
                              "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    QObject::connect(&server, &QTcpServer::newConnection,
                     [&] { server.nextPendingConnection()->write(answer); });
    std::printf("%d KiB of interim answers\n", kib);
    timedDownloads({QString("http://127.0.0.1:%1/file").arg(server.serverPort())}, 120);
}

void endlessPages(int seconds)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    QTimer pump;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            const QByteArray request = socket->readAll();
            socket->write(request.startsWith("GET /moved")
                              ? "HTTP/1.1 302 Found\r\nLocation: /moved\r\n\r\n"
                              : "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n");
            socket->setProperty("answering", true);
        });
        QObject::connect(&pump, &QTimer::timeout, socket, [socket] {
            // Only as fast as the client takes it: the memory counted is the client's.
            if (socket->property("answering").toBool() && socket->bytesToWrite() < 1024 * 1024)
                socket->write(QByteArray(256 * 1024, 'x'));
        });
    });
    pump.start(0);
    const QString base = QString("http://127.0.0.1:%1").arg(server.serverPort());
    std::printf("two endless error pages\n");
    timedDownloads({base + "/missing1", base + "/missing2"}, seconds);
    std::printf("two endless redirect pages\n");
    timedDownloads({base + "/moved", base + "/moved"}, seconds);
}

void exec(const QString& statement, const QVariantList& binds)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(statement);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("%s", qPrintable(statement));
}

int playlistConnections(int seconds)
{
    IcyServer server;
    QByteArray page = "<!DOCTYPE html>\n<html><head><title>Radio</title></head>\n<body>\n";
    for (int i = 0; i < 300; ++i)
        page += "<p>Zeile " + QByteArray::number(i) + " <a href=\"/seite" + QByteArray::number(i) +
                "\">Seite</a></p>\n";
    page += "</body></html>\n";
    IcyServer::Route route;
    route.body = page;
    route.contentType = "text/html";
    server.setRoute("/radio", route);
    exec("insert into rdb_stations (id,name) values (1,'Station')", {});
    exec("insert into rdb_channels (id,station_id,name,changetime) values (1,1,'Kanal','')", {});
    exec("insert into rdb_streams (id,channel_id,url,format_id,quality) values (1,1,?,3,100)",
         {server.url("/radio")});
    cChannelPlayer player;
    player.startThread();
    player.PlayChannel(Database::instance()->getChannel(1));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    const int count = int(server.requests().size());
    std::printf("web page as stream address: %d connections in %d s\n", count, seconds);
    player.Stop();
    return count;
}

void endlessHeader(int seconds)
{
    QTcpServer endless;
    endless.listen(QHostAddress::LocalHost);
    qint64 sent = 0;
    QTimer pump;
    QObject::connect(&endless, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = endless.nextPendingConnection();
        socket->write("HTTP/1.1 200 OK\r\n");
        QObject::connect(&pump, &QTimer::timeout, socket, [&sent, socket] {
            // Only as fast as the client takes it: the memory counted is the client's.
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0)
                return;
            QByteArray lines;
            while (lines.size() < 100 * 1024)
                lines +=
                    "X-Filler-" + QByteArray::number(sent++) + ": " + QByteArray(100, 'a') + "\r\n";
            socket->write(lines);
        });
        pump.start(100); // about 1 MB/s
    });
    const long before = rssKb();
    cInternet client;
    bool done = false;
    QElapsedTimer clock;
    QObject::connect(&client, &cInternet::RequestComplete, [&] {
        done = true;
        std::printf("download ended after %.1f s (overdue %d), memory +%ld kB\n",
                    double(clock.elapsed()) / 1000, int(client.overdue()), rssKb() - before);
    });
    clock.start();
    // QL_ENDLESS_PORT names a server of another process, so that only the client is counted.
    const QByteArray port = qgetenv("QL_ENDLESS_PORT");
    client.Download(QString("http://127.0.0.1:%1/file")
                        .arg(port.isEmpty() ? QString::number(endless.serverPort()) : port),
                    200000);
    qint64 next = 5000;
    while (clock.elapsed() < seconds * 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (clock.elapsed() >= next) {
            std::printf("%3lld s: memory +%ld kB%s\n", next / 1000, rssKb() - before,
                        done ? " (ended)" : "");
            std::fflush(stdout);
            next += 5000;
        }
    }
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    const bool unlimited = argc > 3 && QByteArray(argv[3]) == "unlimited";
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
        "benchplayer",
        QString("[service]\nhost=service.test.invalid\n") +
            (unlimited ? "header_timeout_ms=2000000000\ntransfer_deadline_s=2000000\n" : "")));
    if (!Database::instance()->isOpen())
        qFatal("no database");
    const QString what = argc > 1 ? QString::fromLatin1(argv[1]) : QString("playlist");
    const int seconds = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 30;
    if (what == "header")
        endlessHeader(seconds);
    else if (what == "interim")
        interimAnswers(argc > 2 ? seconds : 256);
    else if (what == "endless")
        endlessPages(seconds);
    else
        playlistConnections(seconds);
    return 0;
}
