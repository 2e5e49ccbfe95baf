#include "apppaths.h"
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(FakeWebReply::Framing)

// A server on 127.0.0.1 that answers every connection with its own script and counts the
// connections still open.
class HostileServer : public QTcpServer
{
public:
    explicit HostileServer(std::function<void(QTcpSocket*)> answer) : m_answer(std::move(answer))
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                ++m_open;
                connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    --m_open;
                    socket->deleteLater();
                });
                m_answer(socket);
            }
        });
    }
    QString url() const { return QString("http://127.0.0.1:%1/x").arg(serverPort()); }
    bool allClosed() const { return m_open == 0; }

    // Writes piece to the socket again and again, only as fast as the client takes it; sent
    // counts the pieces.
    static void pump(QTcpSocket* socket, const QByteArray& piece, qint64* sent = nullptr)
    {
        auto* timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [socket, piece, sent] {
            for (int i = 0; i < 64 && socket->state() == QAbstractSocket::ConnectedState &&
                            socket->bytesToWrite() < 1024 * 1024;
                 ++i) {
                socket->write(piece);
                if (sent)
                    ++*sent;
            }
        });
        timer->start(0);
    }

private:
    std::function<void(QTcpSocket*)> m_answer;
    int m_open = 0;
};

// The process's peak resident memory, measured from the moment it is made. Under
// AddressSanitizer the freed memory it holds back counts too: there it measures nothing of the
// program's own.
class PeakMemory
{
public:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool kMeaningful = false;
#else
    static constexpr bool kMeaningful = true;
#endif

    PeakMemory()
    {
        QFile reset("/proc/self/clear_refs");
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5"); // the peak starts again at the present size
        m_start = peakKib();
    }
    // Growth of the peak since the start, in KiB.
    long growthKib() const
    {
        return peakKib() - m_start;
    }

private:
    static long peakKib()
    {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLong();
        }
        return 0;
    }
    long m_start = 0;
};

// Plain downloads and the scanner report against the fake service.
class TestDownloads : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

    struct Run {
        std::unique_ptr<cInternet> client = std::make_unique<cInternet>();
        QSignalSpy complete{client.get(), &cInternet::RequestComplete};
        QSignalSpy progress{client.get(), &cInternet::DownloadingProgress};
    };

    // Downloads url and waits for its single completion.
    std::unique_ptr<Run> download(const QString& url, qint64 limit)
    {
        auto run = std::make_unique<Run>();
        run->client->Download(url, limit);
        [&] { QTRY_COMPARE(run->complete.count(), 1); }();
        QTest::qWait(20); // nothing happens: no second completion
        [&] {
            QCOMPARE(run->complete.count(), 1);
            QCOMPARE(run->complete.first().first().toInt(), 10);
            QVERIFY(!run->client->isBusy());
        }();
        return run;
    }

    QString url(const QByteArray& path) const { return m_service.url(path).toString(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(3000));
        QVERIFY(Database::instance()->isOpen());
    }

    void init() { m_service.reset(); }

    void byteLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<FakeWebReply::Framing>("framing");
        QTest::addColumn<bool>("passes");
        const auto sized = FakeWebReply::Framing::ContentLength;
        const auto chunked = FakeWebReply::Framing::Chunked;
        const auto closed = FakeWebReply::Framing::CloseDelimited;
        QTest::newRow("200000 within 200000") << qint64(200000) << qint64(200000) << sized << true;
        QTest::newRow("200001 over 200000") << qint64(200001) << qint64(200000) << sized << false;
        QTest::newRow("no limit") << qint64(300000) << qint64(-1) << sized << true;
        QTest::newRow("limit 0, empty body") << qint64(0) << qint64(0) << sized << true;
        QTest::newRow("chunked 200000") << qint64(200000) << qint64(200000) << chunked << true;
        QTest::newRow("chunked 200001") << qint64(200001) << qint64(200000) << chunked << false;
        QTest::newRow("until close 200000") << qint64(200000) << qint64(200000) << closed << true;
        QTest::newRow("until close 200001") << qint64(200001) << qint64(200000) << closed << false;
    }

    void byteLimit()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, limit);
        QFETCH(FakeWebReply::Framing, framing);
        QFETCH(bool, passes);
        // A Location on a cut-off answer is kept for the creator, not followed.
        FakeWebReply reply = FakeWebReply::ok(FakeWebService::sizedBody(size));
        if (!passes)
            reply.header("Location", "/elsewhere");
        reply.framing = framing;
        reply.pieceSize = 20000;
        m_service.setRoute("/file.bin", reply);
        const auto run = download(url("/file.bin"), limit);
        QCOMPARE(run->client->success(), passes);
        QCOMPARE(run->client->aborted(), !passes);
        // The header stays readable also after the cut.
        QCOMPARE(run->client->getResponseHeader().statusCode(), 200);
        QCOMPARE(run->client->getResponseHeader().value("Location"),
                 passes ? QString() : QString("/elsewhere"));
        QVERIFY(m_service.requestsTo("/elsewhere").isEmpty());
        if (passes)
            QCOMPARE(run->client->getData(), FakeWebService::sizedBody(size));
        if (framing == FakeWebReply::Framing::ContentLength)
            QCOMPARE(run->client->getResponseHeader().contentLength(), size);
        // Progress rises and never reports more than the limit allows.
        qint64 last = 0;
        for (const QList<QVariant>& signal : run->progress) {
            const qint64 bytes = signal.first().toLongLong();
            QVERIFY(bytes >= last);
            QVERIFY(limit < 0 || bytes <= limit);
            last = bytes;
        }
        if (size > 0 && passes)
            QCOMPARE(last, size);
    }

    void redirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<bool>("passes");
        QTest::newRow("10 absolute") << 10 << false << true;
        QTest::newRow("11 absolute") << 11 << false << false;
        QTest::newRow("3 relative") << 3 << true << true;
    }

    void redirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, relative);
        QFETCH(bool, passes);
        m_service.setRoute("/final", FakeWebReply::ok("the end"));
        m_service.setRedirectChain("/hop", hops, "/final", relative);
        const auto run = download(url("/hop"), 200000);
        QCOMPARE(run->client->success(), passes);
        QCOMPARE(run->client->redirectCount(), passes ? hops : 11);
        // A failed chain keeps the body of the last redirect answer.
        QCOMPARE(run->client->getData(), passes ? QByteArray("the end") : QByteArray("moved"));
        QCOMPARE(m_service.requestsTo("/final").size(), passes ? 1 : 0);
    }

    void locationOnSuccessIsFollowed()
    {
        m_service.setRoute("/final", FakeWebReply::ok("the end"));
        m_service.setRoute("/moved", FakeWebReply::ok("first").header("Location", "/final"));
        const auto run = download(url("/moved"), -1);
        QVERIFY(run->client->success());
        QCOMPARE(run->client->getData(), QByteArray("the end"));
    }

    // A final status outside 2xx fails, with body and header kept for the creator.
    void errorStatusKeepsBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("204") << 204;
    }

    void errorStatusKeepsBody()
    {
        QFETCH(int, status);
        const QByteArray body = status == 204 ? QByteArray() : QByteArray("<html>oops</html>");
        m_service.setRoute("/page", FakeWebReply::withStatus(status, body));
        const auto run = download(url("/page"), 200000);
        QCOMPARE(run->client->success(), status == 204);
        QCOMPARE(run->client->aborted(), false);
        QCOMPARE(run->client->getData(), body);
        QCOMPARE(run->client->getResponseHeader().statusCode(), status);
        QCOMPARE(run->client->getResponseHeader().value("content-type"), QString("text/html"));
    }

    void requestTarget_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QByteArray>("target");
        const QString base = QString("http://127.0.0.1:%1").arg(m_service.port());
        QTest::newRow("blanks, path and query") << "  " + base + "/dir/a%20b.pls?x=1&y=%C3%A4 \n"
                                                << QByteArray("/dir/a%20b.pls?x=1&y=%C3%A4");
        QTest::newRow("no query") << base + "/plain" << QByteArray("/plain");
        QTest::newRow("root") << base << QByteArray("/");
    }

    void requestTarget()
    {
        QFETCH(QString, given);
        QFETCH(QByteArray, target);
        const auto run = download(given, 200000);
        QCOMPARE(m_service.requests().size(), 1);
        QCOMPARE(m_service.requests().first().method, QByteArray("GET"));
        QCOMPARE(m_service.requests().first().target, target);
        QCOMPARE(m_service.requests().first().header("Host"),
                 QString("127.0.0.1:%1").arg(m_service.port()).toLatin1());
    }

    // Only http and https are fetched; https is never downgraded to plain HTTP.
    void refusedUrls_data()
    {
        QTest::addColumn<QString>("given");
        QTest::newRow("ftp") << QString("ftp://127.0.0.1:%1/x").arg(m_service.port());
        QTest::newRow("file") << QString("file:///etc/hostname");
        QTest::newRow("data") << QString("data:text/plain,hello");
        QTest::newRow("empty") << QString();
        QTest::newRow("no host") << QString("http:///path");
        QTest::newRow("https to a plain server")
            << QString("https://127.0.0.1:%1/secure").arg(m_service.port());
    }

    void refusedUrls()
    {
        QFETCH(QString, given);
        m_service.setRoute("/secure", FakeWebReply::ok("plain"));
        const auto run = download(given, 200000);
        QVERIFY(!run->client->success());
        QVERIFY(run->client->getData().isEmpty());
        QVERIFY(m_service.requestsTo("/secure").isEmpty());
        QVERIFY(m_service.requestsTo("/x").isEmpty());
    }

    void redirectToOtherSchemeFails()
    {
        m_service.setRoute("/to-file", FakeWebReply::redirect("file:///etc/hostname"));
        const auto run = download(url("/to-file"), -1);
        QVERIFY(!run->client->success());
        QCOMPARE(run->client->getData(), QByteArray("moved"));
    }

    void abortByCreator()
    {
        FakeWebReply slow = FakeWebReply::ok(FakeWebService::sizedBody(50000));
        slow.pieceSize = 1000;
        slow.pieceDelayMs = 20;
        m_service.setRoute("/slow", slow);
        cInternet client;
        QSignalSpy complete(&client, &cInternet::RequestComplete);
        qint64 announced = -1;
        connect(&client, &cInternet::DownloadingProgress, this, [&](qint64) {
            if (announced < 0) {
                // The header of the answer under way is readable while it arrives.
                announced = client.lastResponse().contentLength();
                client.DownloadAbbrechen();
            }
        });
        client.Download(url("/slow"), -1);
        QTRY_COMPARE(complete.count(), 1);
        QCOMPARE(announced, qint64(50000));
        QVERIFY(!client.success());
        QVERIFY(!client.aborted());
        QVERIFY(client.lastResponse().statusCode() == 0);
        QTest::qWait(100); // nothing happens: no second completion
        QCOMPARE(complete.count(), 1);
    }

    // One client serves a further download; the second replaces a first still under way.
    void clientIsReusable()
    {
        m_service.setRoute("/a", FakeWebReply::ok("first"));
        m_service.setRoute("/b", FakeWebReply::ok("second"));
        m_service.setRoute("/hang", FakeWebReply::hanging());
        cInternet client;
        QSignalSpy complete(&client, &cInternet::RequestComplete);
        client.Download(url("/a"), 100);
        QTRY_COMPARE(complete.count(), 1);
        QCOMPARE(client.getData(), QByteArray("first"));
        client.Download(url("/hang"), 100);
        client.Download(url("/b"), 100);
        QTRY_COMPARE(complete.count(), 2);
        QVERIFY(client.success());
        QCOMPARE(client.getData(), QByteArray("second"));
        QTest::qWait(100); // nothing happens: no third completion
        QCOMPARE(complete.count(), 2);
    }

    // The header and the whole transfer have limits of their own (here 1 s and 3 s): a server
    // that stops within its header, or trickles its body, cannot hold a download.
    void overdueAnswersEnd()
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
            "testplayer",
            m_service.serviceIni(5000) + "header_timeout_ms=1000\ntransfer_deadline_s=3\n"));
        HostileServer stalled([](QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nX-Filler: a\r\n"); // and nothing more
        });
        FakeWebReply trickle = FakeWebReply::ok(FakeWebService::sizedBody(1000));
        trickle.pieceSize = 10;
        trickle.pieceDelayMs = 200; // 20 s for the body, never idle for long
        m_service.setRoute("/trickle", trickle);

        for (const QString& address : {stalled.url(), url("/trickle")}) {
            QElapsedTimer clock;
            clock.start();
            const auto run = download(address, 200000);
            QVERIFY(!run->client->success());
            QVERIFY(run->client->overdue());
            QVERIFY2(clock.elapsed() < 8000, qPrintable(address));
            // The abort closed the connection while the client lives on.
            QTRY_VERIFY_WITH_TIMEOUT(stalled.allClosed(), 3000);
        }
        AppPaths::setProgramFolder(
            TestEnvironment::makeProgramFolder("testplayer", m_service.serviceIni(3000)));
    }

    // A server that sends header lines without end, as fast as they are read: the download
    // fails and its connection is closed at once, while the client lives on; nothing goes on
    // reading the server's lines behind the failed download.
    void endlessHeaderClosesTheConnection()
    {
        qint64 sent = 0;
        HostileServer endless([&sent](QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\n");
            HostileServer::pump(socket, ("X-Filler: " + QByteArray(100, 'a') + "\r\n").repeated(64),
                                &sent);
        });
        QElapsedTimer clock;
        clock.start();
        const auto run = download(endless.url(), 200000);
        QVERIFY(!run->client->success());
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(endless.allClosed(), 3000);
        const qint64 sentAtClose = sent;
        QTest::qWait(200); // nothing happens: the server has no reader left
        QCOMPARE(sent, sentAtClose);
        QVERIFY(run->client->getData().isEmpty());
    }

    // Interim answers (1xx) before the real one are skipped; their header bytes count against
    // the one bound of the answer's header, so that a server repeating them gets nowhere.
    void interimAnswers_data()
    {
        QTest::addColumn<QByteArray>("interim");
        QTest::addColumn<bool>("passes");
        QTest::newRow("a few") << QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(100) << true;
        QTest::newRow("256 KiB of them")
            << QByteArray("HTTP/1.1 100\r\n\r\n").repeated(256 * 1024 / 18) << false;
    }

    void interimAnswers()
    {
        QFETCH(QByteArray, interim);
        QFETCH(bool, passes);
        HostileServer server([interim](QTcpSocket* socket) {
            socket->write(interim + "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        });
        const LogCapture log;
        const PeakMemory memory;
        QElapsedTimer clock;
        clock.start();
        const auto run = download(server.url(), 200000);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        if (PeakMemory::kMeaningful)
            QVERIFY2(memory.growthKib() < 64 * 1024,
                     qPrintable(QString::number(memory.growthKib())));
        QCOMPARE(run->client->success(), passes);
        QCOMPARE(run->client->getData(), passes ? QByteArray("hello") : QByteArray());
        if (!passes)
            QVERIFY(log.contains("header is longer than"));
    }

    // A body that is not kept (an error page, a redirect's page) costs no memory: a few KiB of
    // it stay for the creator, the rest is not read or is dropped as it arrives.
    void unkeptBodyIsDropped_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("toFile");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("cutOff");
        const QByteArray notFound = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n";
        const QByteArray moved = "HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n";
        const qint64 episodeLimit = qint64(2048) * 1024 * 1024;
        QTest::newRow("endless error page, no limit")
            << notFound << qint64(-1) << false << 404 << false;
        QTest::newRow("endless error page, episode")
            << notFound << episodeLimit << true << 404 << false;
        QTest::newRow("endless redirect page, to itself")
            << moved << episodeLimit << true << 302 << false;
        // A body with a Location counts against the limit: the cut keeps the Location for the
        // creator.
        QTest::newRow("endless page with a Location, cut off")
            << QByteArray("HTTP/1.1 200 OK\r\nLocation: /elsewhere\r\n\r\n")
            << qint64(64 * 1024 * 1024) << false << 200 << true;
    }

    void unkeptBodyIsDropped()
    {
        QFETCH(QByteArray, head);
        QFETCH(qint64, limit);
        QFETCH(bool, toFile);
        QFETCH(int, status);
        QFETCH(bool, cutOff);
        HostileServer endless([head](QTcpSocket* socket) {
            socket->write(head);
            HostileServer::pump(socket, QByteArray(64 * 1024, 'x'));
        });
        QTemporaryDir folder;
        QFile file(folder.filePath("episode.mp3.part"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const PeakMemory memory;
        auto run = std::make_unique<Run>();
        run->client->Download(endless.url(), limit, toFile ? &file : nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(run->complete.count(), 1, 60000);
        // The reply holds none of the body, the client its first few KiB.
        QCOMPARE(run->client->replyBufferPeak(), qint64(0));
        QVERIFY(run->client->getData().size() <= 16 * 1024);
        if (PeakMemory::kMeaningful)
            QVERIFY2(memory.growthKib() < 32 * 1024,
                     qPrintable(QString::number(memory.growthKib())));
        QVERIFY(!run->client->success());
        QCOMPARE(run->client->aborted(), cutOff);
        QCOMPARE(run->client->getResponseHeader().statusCode(), status);
        QCOMPARE(file.size(), qint64(0));
        QTRY_VERIFY_WITH_TIMEOUT(endless.allClosed(), 5000);
    }

    // A body goes to its place as it arrives, never through a buffer of the reply: every byte
    // reported has been written to the file, whatever the framing.
    void bodyGoesStraightToItsPlace_data()
    {
        QTest::addColumn<FakeWebReply::Framing>("framing");
        QTest::addColumn<bool>("toFile");
        QTest::newRow("file, sized") << FakeWebReply::Framing::ContentLength << true;
        QTest::newRow("file, chunked") << FakeWebReply::Framing::Chunked << true;
        QTest::newRow("file, until close") << FakeWebReply::Framing::CloseDelimited << true;
        QTest::newRow("kept, chunked") << FakeWebReply::Framing::Chunked << false;
    }

    void bodyGoesStraightToItsPlace()
    {
        QFETCH(FakeWebReply::Framing, framing);
        QFETCH(bool, toFile);
        const QByteArray body = FakeWebService::sizedBody(8 * 1024 * 1024 + 123);
        FakeWebReply reply = FakeWebReply::ok(body, "audio/mpeg");
        reply.framing = framing;
        reply.pieceSize = 256 * 1024;
        m_service.setRoute("/episode.mp3", reply);
        QTemporaryDir folder;
        QFile file(folder.filePath("episode.mp3.part"));
        QVERIFY(file.open(QIODevice::WriteOnly));

        cInternet client;
        QSignalSpy complete(&client, &cInternet::RequestComplete);
        qint64 behind = 0; // the most bytes reported but not yet in their place
        int reports = 0;
        connect(&client, &cInternet::DownloadingProgress, this, [&](qint64 bytes) {
            ++reports;
            if (toFile)
                behind = qMax(behind, bytes - file.pos());
        });
        client.Download(url("/episode.mp3"), -1, toFile ? &file : nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, 60000);
        QVERIFY(client.success());
        QVERIFY(reports > 1);
        QCOMPARE(behind, qint64(0));
        QCOMPARE(client.replyBufferPeak(), qint64(0));
        if (!toFile) {
            QCOMPARE(client.getData(), body);
            return;
        }
        QVERIFY(client.getData().isEmpty());
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
    }

    // A transfer slower than the floor (here 1 KiB/s over 2 s) fails, however steadily it
    // trickles.
    void slowTransferFails()
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
            "testplayer", m_service.serviceIni(5000) + "low_speed_bytes=1024\nlow_speed_s=2\n"));
        HostileServer trickle([](QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(100);
        });
        QElapsedTimer clock;
        clock.start();
        auto run = std::make_unique<Run>();
        run->client->Download(trickle.url(), -1);
        QTRY_COMPARE_WITH_TIMEOUT(run->complete.count(), 1, 30000);
        QVERIFY(!run->client->success());
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(trickle.allClosed(), 5000);
        AppPaths::setProgramFolder(
            TestEnvironment::makeProgramFolder("testplayer", m_service.serviceIni(3000)));
    }

    // The answer's framing is read as HTTP/1.1 defines it.
    void answerFraming_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QByteArray>("body");
        const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        QTest::newRow("last chunk, then the close")
            << chunked + "5\r\nhello\r\n6\r\n world\r\n0\r\n"
            << true << QByteArray("hello world");
        QTest::newRow("last chunk and a trailer, then the close")
            << chunked + "5\r\nhello\r\n0\r\nX-Sum: 1\r\n"
            << true << QByteArray("hello");
        QTest::newRow("chunk with an extension") << chunked + "5;name=v\r\nhello\r\n0\r\n\r\n"
                                                 << true << QByteArray("hello");
        QTest::newRow("closed before the last chunk") << chunked + "5\r\nhello\r\n"
                                                      << false << QByteArray();
        QTest::newRow("status of seven digits")
            << QByteArray("HTTP/1.1 2000000 OK\r\nContent-Length: 5\r\n\r\nhello") << false
            << QByteArray();
        QTest::newRow("two different lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 10\r\n\r\n"
                          "hello world")
            << false << QByteArray();
        QTest::newRow("a list of different lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5, 10\r\n\r\nhello world") << false
            << QByteArray();
        QTest::newRow("the same length twice")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\n"
                          "hello world")
            << true << QByteArray("hello");
    }

    void answerFraming()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, passes);
        QFETCH(QByteArray, body);
        HostileServer server([answer](QTcpSocket* socket) {
            // Closed only after the request arrived: a request that met a closed socket would
            // reset the connection.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, answer] {
                socket->readAll();
                if (socket->state() != QAbstractSocket::ConnectedState)
                    return;
                socket->write(answer);
                socket->disconnectFromHost();
            });
        });
        const auto run = download(server.url(), 200000);
        QCOMPARE(run->client->success(), passes);
        if (!passes)
            return;
        QCOMPARE(run->client->getData(), body);
        QCOMPARE(run->client->getResponseHeader().statusCode(), 200);
        if (run->client->getResponseHeader().hasContentLength())
            QCOMPARE(run->client->getResponseHeader().contentLength(), qint64(body.size()));
    }

    // A file's answer that announces more than the limit is cut off before its body.
    void fileAnnouncedOverTheLimit()
    {
        m_service.setRoute("/big.mp3", FakeWebReply::ok(FakeWebService::sizedBody(300000)));
        QTemporaryDir folder;
        QFile file(folder.filePath("big.mp3.part"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        cInternet client;
        QSignalSpy done(&client, &cInternet::RequestComplete);
        client.Download(url("/big.mp3"), 100000, &file);
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(!client.success());
        QVERIFY(client.aborted());
        QCOMPARE(file.size(), qint64(0));
    }

    void fullDiskIsNamedInTheLog()
    {
        m_service.setRoute("/big", FakeWebReply::ok(FakeWebService::sizedBody(300000)));
        QFile full("/dev/full");
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        LogCapture log;
        cInternet client;
        QSignalSpy done(&client, &cInternet::RequestComplete);
        client.Download(url("/big"), -1, &full);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QVERIFY(!client.success());
        QVERIFY(client.diskFull());
        QVERIFY(log.contains("Datenträger ist voll"));
        QVERIFY(!log.contains("Unknown error"));
    }

    void refusedAddressesAreLoggedWithoutSecrets()
    {
        LogCapture log;
        download("ftp://hoerer:geheim@127.0.0.1/x?token=t0k3n", -1);
        m_service.setRoute("/to-file", FakeWebReply::redirect("file:///etc/x?token=t0k3n"));
        download(url("/to-file"), -1);
        QVERIFY(log.contains("Download abgelehnt"));
        QVERIFY(log.contains("Weiterleitung nicht gefolgt"));
        for (const char* secret : {"geheim", "t0k3n"})
            QVERIFY2(!log.contains(secret), secret);
    }

    // The scanner report goes out as plain text up to its first zero character, never through
    // the proxy.
    void scannerReport()
    {
        FakeWebService proxy;
        QVERIFY(proxy.start());
        Database* db = Database::instance();
        db->setSysValBool("CFG_Internet_use_proxy", true);
        db->setSysVal("CFG_Internet_proxy_server", "127.0.0.1", true);
        db->setSysVal("CFG_Internet_proxy_port", QString::number(proxy.port()), true);

        cInternet client;
        QSignalSpy complete(&client, &cInternet::RequestComplete);
        client.SendScannerReport(QString("stream 1 ok\nstream 2 tot") + QChar(0) + "rest");
        QTRY_COMPARE(complete.count(), 1);
        db->setSysValBool("CFG_Internet_use_proxy", false);

        QCOMPARE(complete.first().first().toInt(), 10);
        QVERIFY(client.success());
        const QList<FakeWebRequest> received = m_service.requestsTo(FakeWebService::kScannerPath);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().method, QByteArray("POST"));
        QCOMPARE(received.first().body, QByteArray("stream 1 ok\nstream 2 tot"));
        QVERIFY(!received.first().viaProxy);
        QVERIFY(proxy.requests().isEmpty());
    }
};

QL_TEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
