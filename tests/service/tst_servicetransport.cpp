/*
 * Drives the web client cInternet against two fake servers, one acting as the service and one as
 * the proxy, and checks which way each request goes and how it ends. Before each test both servers
 * are emptied, the proxy is switched off and the program folder is pointed at the service, so a
 * test changes only what it is about. The proxy settings lie in the shared Database and the host,
 * port and time-out in the program folder, and the tests set them before they create a client. The
 * outcome is then awaited through a spy on RequestComplete.
 */
#include "apppaths.h"
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "proxypassword.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

// How requests travel: directly or through a proxy, and how failures of the transfer end.
class TestServiceTransport : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    // The proxy is played by the same class as the service; a request that arrived in proxy form
    // is recognised by its viaProxy flag.
    FakeWebService m_proxy;

    // Makes a new program folder whose settings name the service to call. transportFailures lowers
    // the time-out to 700 ms so that its hanging rows end soon.
    void pointAt(const QString& host, quint16 port, int timeoutMs = 5000)
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
            "testplayer", QString("[service]\nhost=%1\nport=%2\ntransfer_timeout_ms=%3\n")
                              .arg(host)
                              .arg(port)
                              .arg(timeoutMs)));
    }

    // Address, port and user name are stored even when the proxy is off, so that
    // proxyOffGoesDirect can show that the switch alone decides the route.
    void useProxy(bool on, bool withAuth)
    {
        Database* db = Database::instance();
        db->setSysValBool("CFG_Internet_use_proxy", on);
        db->setSysVal("CFG_Internet_proxy_server", "127.0.0.1", true);
        db->setSysVal("CFG_Internet_proxy_port", QString::number(m_proxy.port()), true);
        db->setSysValBool("CFG_Internet_use_auth", withAuth);
        db->setSysVal("CFG_Internet_auth_user", "hoerer", true);
        // The password itself contains a colon. In Basic credentials only the first colon
        // separates user from password, so the rest must arrive unchanged.
        ProxyPassword::set("geh:eim");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        QVERIFY(m_proxy.start());
        QVERIFY(Database::instance()->isOpen());
        // Set once for the whole run; init does not touch it.
        QVERIFY(Database::instance()->setSysVal("PlayerId", "P-9", true));
    }

    // Qt Test calls this before each test function and each data row, so no row inherits routes,
    // recorded requests or proxy settings from the one before.
    void init()
    {
        m_service.reset();
        m_proxy.reset();
        useProxy(false, false);
        pointAt("127.0.0.1", m_service.port());
    }

    // With the proxy on, requests for a host that does not resolve reach the proxy in absolute
    // form, with Basic credentials when authentication is set; without it none are sent.
    void throughProxy_data()
    {
        // The first column is what the proxy demands, the second what the client is set up with.
        // Only in the third row do they clash, and there both requests must fail.
        QTest::addColumn<bool>("proxyWantsAuth");
        QTest::addColumn<bool>("clientAuth");
        QTest::addColumn<bool>("success");
        QTest::newRow("open proxy, no credentials") << false << false << true;
        QTest::newRow("proxy demands, credentials set") << true << true << true;
        QTest::newRow("proxy demands, none set") << true << false << false;
    }

    void throughProxy()
    {
        QFETCH(bool, proxyWantsAuth);
        QFETCH(bool, clientAuth);
        QFETCH(bool, success);
        const LogCapture log;
        // The top-level domain .invalid is reserved and never resolves, so a client that went
        // round the proxy could not reach anything.
        pointAt("service.invalid", 8123);
        useProxy(true, clientAuth);
        if (proxyWantsAuth)
            m_proxy.requireProxyCredentials("hoerer", "geh:eim");
        // The proxy answers both requests itself instead of passing them on, which is why
        // m_service must have seen nothing at the end.
        m_proxy.setServiceReply("NewsletterAbo", "<Resp>1</Resp>");
        m_proxy.setRoute("/file.txt", FakeWebReply::ok("via proxy"));

        cInternet form;
        QSignalSpy formDone(&form, &cInternet::RequestComplete);
        form.SendNewsletterAbo("a@b.example", 0, 0, 0, 0, 0, 1);
        // QTRY_COMPARE keeps the event loop running while it waits; a plain comparison would look
        // before the answer could arrive.
        QTRY_COMPARE(formDone.count(), 1);
        QCOMPARE(form.success(), success);

        cInternet download;
        QSignalSpy downloadDone(&download, &cInternet::RequestComplete);
        download.Download("http://files.invalid/file.txt", -1);
        QTRY_COMPARE(downloadDone.count(), 1);
        QCOMPARE(download.success(), success);
        if (success)
            QCOMPARE(download.getData(), QByteArray("via proxy"));
        else
            QCOMPARE(download.getResponseHeader().statusCode(), 407);

        // Credentials go out only as the answer to the proxy's challenge.
        const QByteArray credentials = "Basic " + QByteArray("hoerer:geh:eim").toBase64();
        // Holds each attempt, including those the proxy turned away, so one client call can appear
        // twice.
        const QList<FakeWebRequest> seen = m_proxy.requests();
        QVERIFY(!seen.isEmpty());
        for (const FakeWebRequest& request : seen) {
            QVERIFY(request.viaProxy);
            QVERIFY(request.host == "service.invalid" || request.host == "files.invalid");
            const QByteArray sent = request.header("Proxy-Authorization");
            // The conditional binds last: without credentials the request must have met a 407 or
            // an open proxy, with them they must be configured and match exactly. In the second
            // row the attempt without a header got 407 and the repeated one carries the header.
            QVERIFY(sent.isEmpty() ? request.answeredStatus == 407 || !proxyWantsAuth
                                   : clientAuth && sent == credentials);
        }
        QCOMPARE(m_proxy.serviceRequests().last().target,
                 QByteArray("http://service.invalid:8123/services/playerInterface/interface.php"));
        // The last attempt is the one made after any challenge, so it has the header exactly when
        // the client has credentials.
        QCOMPARE(m_proxy.serviceRequests().last().header("Proxy-Authorization").isEmpty(),
                 !clientAuth);
        QCOMPARE(m_proxy.requestsTo("/file.txt").last().header("Proxy-Authorization").isEmpty(),
                 !clientAuth);
        // The form finished before the download began; its count must still be 1 after the events
        // of the second transfer.
        QTRY_COMPARE(formDone.count(), 1);
        QTRY_COMPARE(downloadDone.count(), 1);
        QVERIFY(m_service.requests().isEmpty());
        QVERIFY(!log.contains("geh:eim")); // the password is never logged
    }

    void proxyOffGoesDirect()
    {
        // Authentication stays on here, so stored credentials must not leak into a direct request
        // either.
        useProxy(false, true);
        m_service.setRoute("/direct", FakeWebReply::ok("direct"));
        cInternet client;
        QSignalSpy done(&client, &cInternet::RequestComplete);
        client.Download(m_service.url("/direct").toString(), -1);
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(client.success());
        QCOMPARE(m_service.requests().size(), 1);
        QVERIFY(!m_service.requests().first().viaProxy);
        QVERIFY(m_service.requests().first().header("Proxy-Authorization").isEmpty());
        QVERIFY(m_proxy.requests().isEmpty());
    }

    // Each failure ends the request with success false and exactly one RequestComplete.
    void transportFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("service");
        // Four kinds of failure for two types of request give eight rows, such as "download
        // refused".
        for (const bool service : {true, false}) {
            const QByteArray prefix = service ? "service " : "download ";
            QTest::newRow(prefix + "refused") << "refused" << service;
            QTest::newRow(prefix + "reset mid-body") << "reset" << service;
            QTest::newRow(prefix + "hang past the time-out") << "hang" << service;
            QTest::newRow(prefix + "500") << "500" << service;
        }
    }

    void transportFailures()
    {
        QFETCH(QString, kind);
        QFETCH(bool, service);
        quint16 port = m_service.port();
        if (kind == "refused") {
            // Port 0 lets the system choose a free port. The server is destroyed at the end of
            // this block, so nothing listens there any more and the connection is refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            port = closed.serverPort();
        }
        pointAt("127.0.0.1", port, 700);

        // Pieces of 1000 bytes and a reset after 1500 break the connection before the 3000 bytes
        // are through. The hanging and 500 kinds replace this answer altogether.
        FakeWebReply answer = FakeWebService::serviceAnswer(QByteArray(3000, 'x'));
        answer.pieceSize = 1000;
        if (kind == "reset")
            answer.resetAfterBytes = 1500;
        if (kind == "hang")
            answer = FakeWebReply::hanging();
        if (kind == "500")
            answer = FakeWebReply::withStatus(500, "<html>down</html>");
        m_service.setServiceAnswer("NewsletterAbo", answer);
        m_service.setRoute("/data", answer);

        // The QPointer turns null if anything deletes the client, which the check after the wait
        // relies on.
        QPointer<cInternet> client = new cInternet;
        QSignalSpy done(client.data(), &cInternet::RequestComplete);
        QElapsedTimer clock;
        clock.start();
        if (service)
            client->SendNewsletterAbo("a@b.example", 0, 0, 0, 0, 0, 0);
        else
            client->Download(QString("http://127.0.0.1:%1/data").arg(port), -1);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
        // The signal's first argument tells the requests apart: 14 for the newsletter form, 10 for
        // a download.
        QCOMPARE(done.first().first().toInt(), service ? 14 : 10);
        QVERIFY(!client->success());
        // A time-out counts as a failure too, not as an abort.
        QVERIFY(!client->aborted());
        // The lower bound allows 100 ms of timer tolerance below the configured 700 ms; the upper
        // one shows that no much longer wait ended the request.
        if (kind == "hang")
            QVERIFY2(clock.elapsed() >= 600 && clock.elapsed() < 4000,
                     qPrintable(QString::number(clock.elapsed())));
        // An HTTP error is a failure, yet its status and body stay readable.
        if (kind == "500") {
            QCOMPARE(client->getResponseHeader().statusCode(), 500);
            QCOMPARE(client->getData(), QByteArray("<html>down</html>"));
        }
        QTest::qWait(300); // nothing happens: no second outcome, no deletion
        QCOMPARE(done.count(), 1);
        QVERIFY(!client.isNull()); // after a failure the creator deletes the client
        delete client.data();
    }

    // The end of a request is a signal; a refused one completes later, never inside the call.
    void completionIsSignalled()
    {
        // The delay keeps the request under way long enough for isBusy to be seen as true.
        FakeWebReply slow = FakeWebReply::ok("late");
        slow.delayMs = 200;
        m_service.setRoute("/late", slow);
        cInternet client;
        QSignalSpy done(&client, &cInternet::RequestComplete);
        client.Download(m_service.url("/late").toString(), -1);
        QVERIFY(client.isBusy());
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(!client.isBusy());
        QCOMPARE(client.getData(), QByteArray("late"));

        // The same client is used again, so the spy already stands at 1. It must still read 1
        // right after the call and reach 2 only once the event loop has run.
        client.Download("gopher://127.0.0.1/", -1);
        QCOMPARE(done.count(), 1);
        QTRY_COMPARE(done.count(), 2);
        QVERIFY(!client.success());
    }
};

QL_TEST_MAIN(TestServiceTransport)
#include "tst_servicetransport.moc"
