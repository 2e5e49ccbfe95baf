#include "button.h"
#include "cinternet.h"
#include "lineedit.h"
#include "proxysettings.h"
#include "settingsfixture.h"
#include "settingsinternet.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace SettingsFixture;

namespace
{
// An HTTP proxy on 127.0.0.1 that counts the requests it gets and answers only those that
// carry its credentials; others get 407 and the challenge.
class CountingProxy : public QObject
{
public:
    int requests = 0;
    int answered = 0;
    QByteArray credentials; // "user:password"

    bool start()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        return m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        int end;
        while ((end = buffer.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = buffer.left(end);
            buffer.remove(0, end + 4);
            ++requests;
            const QByteArray expected = "Proxy-Authorization: Basic " + credentials.toBase64();
            if (!credentials.isEmpty() && head.contains(expected)) {
                ++answered;
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
            } else {
                socket->write("HTTP/1.1 407 Proxy Authentication Required\r\n"
                              "Proxy-Authenticate: Basic realm=\"test\"\r\n"
                              "Content-Length: 0\r\n\r\n");
            }
        }
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// One download through a fresh service client; true when it succeeded.
bool download()
{
    auto* client = new cInternet;
    bool done = false;
    bool success = false;
    QObject::connect(client, &cInternet::RequestComplete, client, [&] {
        done = true;
        success = client->success();
    });
    client->Download(QStringLiteral("http://origin.test.invalid/file"), 1000);
    QTest::qWaitFor([&] { return done; }, 15000);
    client->deleteLater();
    return done && success;
}
} // namespace

class TestProxySettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUp(m_window));
        OptionsHost::setInstance(&m_host);
        QVERIFY(m_proxy.start());
        m_proxy.credentials = "ann:s3cret";
    }

    // What the page stores is what the next request uses: no proxy, the proxy without and with
    // credentials, and no proxy again.
    void nextRequestUsesThePageSettings()
    {
        forget({"CFG_Internet_use_proxy", "CFG_Internet_use_auth", "CFG_Internet_proxy_server",
                "CFG_Internet_proxy_port", "CFG_Internet_auth_user"});
        SettingsInternet page(&m_window);
        page.load();
        QCOMPARE(ProxySettings::current().type(), QNetworkProxy::NoProxy);

        // Switched on without a server it cannot be used: connections go direct.
        page.proxyCheck()->firePressedEvent();
        QCOMPARE(ProxySettings::current().type(), QNetworkProxy::NoProxy);
        page.serverField()->setText("127.0.0.1");
        QCOMPARE(ProxySettings::current().type(), QNetworkProxy::NoProxy); // no port yet
        page.portField()->setText(QString::number(m_proxy.port()));
        QVERIFY(!download());
        QVERIFY(m_proxy.requests >= 1);
        QCOMPARE(m_proxy.answered, 0);

        page.authCheck()->firePressedEvent();
        page.userField()->setText("ann");
        page.passwordField()->setText("s3cret");
        QTest::keyClick(page.passwordField(), Qt::Key_Return);
        QVERIFY(download());
        QCOMPARE(m_proxy.answered, 1);

        page.proxyCheck()->firePressedEvent();
        const int before = m_proxy.requests;
        download(); // the origin does not exist: it fails without the proxy
        QCOMPARE(m_proxy.requests, before);
    }

private:
    QWidget m_window;
    Host m_host;
    CountingProxy m_proxy;
};

QL_TEST_WIDGETS_MAIN(TestProxySettings)
#include "tst_proxysettings.moc"
