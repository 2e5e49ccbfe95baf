// Hostile answers measured over a stretch of time:
// - "playlist": a channel whose stream address answers with a web page of 300 lines; prints the
//   connections the server counted in the time (default 30 s).
// - "header": a download from a server that sends header lines without end (about 1 MB/s);
//   prints the process's memory every 5 s and when the download ended.
// Usage: bench_hostileanswers playlist|header [seconds] [unlimited]
// "unlimited" sets the header and transfer limits out of reach, as downloads were without them.
#include "apppaths.h"
#include "cchannelplayer.h"
#include "cinternet.h"
#include "database.h"
#include "icyserver.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace
{
long rssKb()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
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
    else
        playlistConnections(seconds);
    return 0;
}
