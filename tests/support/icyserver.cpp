/*
 * Serves prepared audio routes over HTTP or ICY to test clients, from a thread of its own. The
 * test and the server exchange data through mutex-guarded tables in IcyServer: routes go in,
 * requests and the connection count come out. On the server's thread a worker accepts sockets and
 * gives each one a connection object, which parses the request head, copies the matching route and
 * pumps the body into the socket. A generator mixes audio and metadata, and for a paced route the
 * clock, less the time spent stalled, decides how many bytes may go out.
 */
#include "icyserver.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace
{

// The body of one response: audio bytes with a metadata block after every interval.
class BodyGenerator
{
public:
    // With an interval of 0 the metadata test in next() would hold at every turn and no audio
    // would ever go out, so such a route counts as one without metadata.
    BodyGenerator(const IcyServer::Route& route, bool withMeta)
        : m_route(route), m_withMeta(withMeta && route.metaInterval > 0)
    {
    }

    // Up to max further bytes; empty at the end of the body.
    QByteArray next(qint64 max)
    {
        // Each turn adds one piece: the rest of a metadata block, a new block or a run of audio.
        // The position is kept in members, so a block cut off by max goes on in the next call.
        QByteArray out;
        const qint64 size = m_route.body.size();
        while (out.size() < max) {
            if (!m_pendingMeta.isEmpty()) {
                const qint64 take = qMin<qint64>(max - out.size(), m_pendingMeta.size());
                out += m_pendingMeta.left(take);
                m_pendingMeta.remove(0, take);
                continue;
            }
            // This comes before the end test, so a body that ends exactly on an interval still
            // gets its block: 8 audio bytes at interval 4 go out as 4, block, 4, block.
            if (m_withMeta && m_sinceMeta == m_route.metaInterval) {
                m_pendingMeta = metaBlock(m_blockIndex++);
                m_sinceMeta = 0;
                continue;
            }
            if (size == 0 || (!m_route.loop && m_audioPos >= size))
                break;
            // A run stops at the end of the body and at the next block's place. For a looped body
            // of 10 bytes with interval 8, the run after the first block takes 2 bytes, and the
            // next one takes 6 from the start of the body.
            qint64 take = qMin<qint64>(max - out.size(), size - m_audioPos % size);
            if (m_withMeta)
                take = qMin<qint64>(take, m_route.metaInterval - m_sinceMeta);
            out += m_route.body.mid(m_audioPos % size, take);
            m_audioPos += take;
            m_sinceMeta += take;
        }
        return out;
    }

private:
    QByteArray metaBlock(int index) const
    {
        QByteArray content;
        if (!m_route.metaBlocks.isEmpty())
            content = m_route.metaBlocks.at(index % m_route.metaBlocks.size());
        // Rounds up to a multiple of 16: 20 bytes become 35 / 16 * 16 = 32, with length byte 2.
        // The length byte ends at 255, so a block can hold at most 4080 bytes.
        const int padded = int((content.size() + 15) / 16 * 16);
        content.append(QByteArray(padded - content.size(), '\0'));
        return char(quint8(padded / 16)) + content;
    }

    const IcyServer::Route m_route;
    const bool m_withMeta;
    qint64 m_audioPos = 0;
    qint64 m_sinceMeta = 0;
    int m_blockIndex = 0;
    QByteArray m_pendingMeta;
};

// Milliseconds since the first call. Both threads share the one static timer, so a deadline stored
// by stallAll() can be compared in stallLeft().
qint64 steadyMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return clock.elapsed();
}

} // namespace

// One client connection: reads the request, answers it and feeds the body.
class IcyConnection : public QObject
{
public:
    IcyConnection(QTcpSocket* socket, IcyServer* server, QObject* parent)
        : QObject(parent), m_socket(socket), m_server(server)
    {
        // The socket came as a child of the listener; from here on it is deleted with this object.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, &IcyConnection::readRequest);
        // Drained socket bytes keep an unpaced body going. A paced one also needs the timer,
        // because nothing is written, and so nothing drains, while its allowance is used up.
        connect(socket, &QTcpSocket::bytesWritten, this, &IcyConnection::pump);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, &IcyConnection::pump);
        m_server->connectionCountChanged(1);
    }
    ~IcyConnection() override { m_server->connectionCountChanged(-1); }

private:
    void readRequest()
    {
        if (m_answered) {
            m_socket->readAll();
            return;
        }
        // The head may arrive in pieces, so it is gathered until the blank line is there.
        m_header += m_socket->readAll();
        const int end = m_header.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = m_header.left(end).split('\n');
        IcyServer::Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        QByteArray path = request.target;
        if (path.startsWith("http://")) {
            const int slash = path.indexOf('/', 7);
            path = slash < 0 ? QByteArray("/") : path.mid(slash);
        }
        request.path = path;
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        m_server->recordRequest(request);
        m_answered = true;
        // The longer of the two waits counts, not their sum. The route is read here only for its
        // delay; answer() looks it up again, so a route set meanwhile is the one served.
        IcyServer::Route route;
        const int delay = qMax(m_server->route(request.path, &route) ? route.answerDelayMs : 0,
                               m_server->stallLeft());
        if (delay > 0)
            QTimer::singleShot(delay, this, [this, request] { answer(request); });
        else
            answer(request);
    }

    void answer(const IcyServer::Request& request)
    {
        IcyServer::Route route;
        if (!m_server->route(request.path, &route)) {
            m_socket->write("HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
                            "<html><body>not here</body></html>");
            m_socket->disconnectFromHost();
            return;
        }
        QByteArray head = route.icyStatusLine ? QByteArray("ICY ") : QByteArray("HTTP/1.0 ");
        const QByteArray reason = route.status == 200  ? "OK"
                                  : route.status < 400 ? "Found"
                                                       : "Error";
        head += QByteArray::number(route.status) + ' ' + reason + "\r\n";
        if (!route.location.isEmpty()) {
            head += "Location: " + route.location + "\r\n\r\n";
            m_socket->write(head);
            m_socket->disconnectFromHost();
            return;
        }
        const bool withMeta = request.headers.value("icy-metadata") == "1";
        head += "Content-Type: " + route.contentType + "\r\n";
        if (!route.name.isEmpty())
            head += "icy-name: " + route.name + "\r\n";
        if (withMeta && route.metaInterval > 0)
            head += "icy-metaint: " + QByteArray::number(route.metaInterval) + "\r\n";
        // The route is a local copy, so cutting its body leaves the stored one whole. For N = 100
        // of 1000 bytes the range is 100-999/1000 and the length 900; N = 0 keeps the plain 200
        // answer.
        const qint64 from = route.acceptRanges ? rangeStart(request, route) : 0;
        if (route.acceptRanges) {
            head += "Accept-Ranges: bytes\r\n";
            if (from > 0) {
                head.replace("200 OK", "206 Partial Content");
                head += "Content-Range: bytes " + QByteArray::number(from) + '-' +
                        QByteArray::number(route.body.size() - 1) + '/' +
                        QByteArray::number(route.body.size()) + "\r\n";
                route.body = route.body.mid(from);
                route.contentLength = route.body.size();
            }
        }
        if (route.contentLength >= 0)
            head += "Content-Length: " + QByteArray::number(route.contentLength) + "\r\n";
        head += "\r\n";
        m_socket->write(head);
        if (route.status != 200) {
            m_socket->disconnectFromHost();
            return;
        }
        // pump() does nothing until m_body is set. The clock has to run before the first pump(),
        // which reads it and sends the burst.
        m_route = route;
        m_body = std::make_unique<BodyGenerator>(route, withMeta);
        m_clock.start();
        if (route.bytesPerSecond > 0)
            m_timer.start();
        pump();
    }

    // The first byte a "Range: bytes=N-" asks for; 0 without one or past the body.
    static qint64 rangeStart(const IcyServer::Request& request, const IcyServer::Route& route)
    {
        // "bytes=500-" gives 500. In "bytes=-500" nothing stands before the dash, which reads as
        // 0, as does text that is no number.
        const QByteArray range = request.headers.value("range");
        if (!range.startsWith("bytes="))
            return 0;
        const qint64 from = range.mid(6).split('-').value(0).toLongLong();
        return from > 0 && from < route.body.size() ? from : 0;
    }

    void pump()
    {
        // A stall of all ends when its timer has counted it: the server then sends at its rate,
        // not what it would have sent meanwhile.
        if (!m_body || m_finished || m_stalled || m_waking)
            return;
        // m_waking keeps timer ticks from starting a second wait, which would count the same time
        // twice. The pump() at the end looks again, so a stall prolonged meanwhile is waited out
        // too.
        if (const int left = m_server->stallLeft()) {
            m_waking = true;
            const qint64 since = m_clock.elapsed();
            QTimer::singleShot(left, Qt::PreciseTimer, this, [this, since] {
                m_waking = false;
                m_stallTime += m_clock.elapsed() - since;
                pump();
            });
            return;
        }
        // An unpaced body may send 1 MiB per call. A paced one gets what is due by now less what
        // was sent: at 16000 bytes per second, with a burst of 65536 already sent, 500 ms allow
        // 8000 more.
        qint64 allowed = 1 << 20;
        if (m_route.bytesPerSecond > 0)
            allowed = m_route.burstBytes +
                      m_route.bytesPerSecond * (m_clock.elapsed() - m_stallTime) / 1000 - m_sent;
        // The limit on unsent bytes keeps the buffer from growing when the client reads slowly;
        // bytesWritten resumes the loop.
        while (allowed > 0 && m_socket->bytesToWrite() < 128 * 1024) {
            qint64 take = qMin<qint64>(allowed, 16 * 1024);
            // The cap makes m_sent land exactly on stallAfter. As this is tested first, a stall at
            // the same byte as closeAfter comes before the close.
            if (m_route.stallAfter >= 0) {
                if (m_sent >= m_route.stallAfter) {
                    stall();
                    return;
                }
                take = qMin(take, m_route.stallAfter - m_sent);
            }
            if (m_route.closeAfter >= 0)
                take = qMin(take, m_route.closeAfter - m_sent);
            // At closeAfter take is 0, so a planned close and the end of the body leave by the
            // same branch. disconnectFromHost() still sends what is buffered.
            const QByteArray chunk = take > 0 ? m_body->next(take) : QByteArray();
            if (chunk.isEmpty()) {
                m_finished = true;
                m_timer.stop();
                m_socket->disconnectFromHost();
                return;
            }
            m_socket->write(chunk);
            m_sent += chunk.size();
            allowed -= chunk.size();
        }
    }

    void stall()
    {
        m_stalled = true;
        if (m_route.stallMs < 0)
            return;
        const qint64 since = m_clock.elapsed();
        QTimer::singleShot(m_route.stallMs, this, [this, since] {
            m_stalled = false;
            // Without this the next pump() would find m_sent still at the limit and stall again.
            m_route.stallAfter = -1;
            m_stallTime += m_clock.elapsed() - since;
            pump();
        });
    }

    QTcpSocket* m_socket;
    IcyServer* m_server;
    QByteArray m_header;
    bool m_answered = false;
    IcyServer::Route m_route;
    std::unique_ptr<BodyGenerator> m_body;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_stallTime = 0;
    qint64 m_sent = 0;
    bool m_stalled = false;
    bool m_waking = false; // a stall of the whole server is being waited out
    bool m_finished = false;
};

// Lives on the server's thread: accepts connections.
class IcyServerWorker : public QObject
{
public:
    explicit IcyServerWorker(IcyServer* server) : m_server(server) {}

    quint16 listen()
    {
        // Created here and not in the constructor, so that it belongs to the server's thread.
        m_listener = new QTcpServer(this);
        connect(m_listener, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_listener->nextPendingConnection())
                new IcyConnection(socket, m_server, this);
        });
        if (!m_listener->listen(QHostAddress::LocalHost, 0))
            qFatal("IcyServer: cannot listen on 127.0.0.1");
        return m_listener->serverPort();
    }

    void shutdown()
    {
        // Has to run on the server's thread, which owns the sockets. The list is copied because
        // each deleted child removes itself from the original.
        const QList<QObject*> children = this->children();
        qDeleteAll(children);
    }

private:
    IcyServer* m_server;
    QTcpServer* m_listener = nullptr;
};

IcyServer::IcyServer() : m_thread(new QThread), m_worker(new IcyServerWorker(this))
{
    m_thread->setObjectName(QStringLiteral("IcyServer"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // Needs the event loop started above. Blocking makes m_port final before the constructor
    // returns, so port() reads it without a lock.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

IcyServer::~IcyServer()
{
    // The connections are deleted while their event loop runs and while the lock and counter,
    // which their destructors use, still exist. The worker goes only after its thread has ended.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->shutdown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

QString IcyServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

void IcyServer::setRoute(const QByteArray& path, const Route& route)
{
    QMutexLocker locker(&m_lock);
    m_routes.insert(path, route);
}

bool IcyServer::route(const QByteArray& path, Route* route) const
{
    QMutexLocker locker(&m_lock);
    // The exact path wins, so one query can have a route of its own; otherwise "/live?x=1" falls
    // back to "/live".
    auto it = m_routes.constFind(path);
    if (it == m_routes.constEnd()) {
        const int query = path.indexOf('?');
        if (query >= 0)
            it = m_routes.constFind(path.left(query));
    }
    if (it == m_routes.constEnd())
        return false;
    *route = it.value();
    return true;
}

void IcyServer::stallAll(int ms)
{
    QMutexLocker locker(&m_lock);
    // A new deadline replaces the old one instead of adding to it.
    m_stallUntil = steadyMs() + ms;
}

int IcyServer::stallLeft() const
{
    QMutexLocker locker(&m_lock);
    return int(qMax<qint64>(0, m_stallUntil - steadyMs()));
}

QList<IcyServer::Request> IcyServer::requests() const
{
    QMutexLocker locker(&m_lock);
    return m_requests;
}

void IcyServer::recordRequest(const Request& request)
{
    QMutexLocker locker(&m_lock);
    m_requests.append(request);
}

int IcyServer::openConnections() const
{
    // A connection counts until its object is deleted on the server's thread, so the number falls
    // slightly after the disconnect.
    QMutexLocker locker(&m_lock);
    return m_connections;
}

void IcyServer::connectionCountChanged(int delta)
{
    QMutexLocker locker(&m_lock);
    m_connections += delta;
}

QByteArray IcyServer::interleave(const Route& route, qint64 bytes)
{
    // Uses the same generator as the connections, so a test can compare received bytes directly.
    // Pace, stalls and closeAfter play no part, and a body that does not loop may give fewer
    // bytes.
    BodyGenerator generator(route, true);
    return generator.next(bytes);
}

IcyServer::Route IcyServer::liveRoute(const QByteArray& body, int burstBytes)
{
    Route route;
    route.body = body;
    route.loop = true;
    route.bytesPerSecond = 16000;
    route.burstBytes = burstBytes;
    return route;
}

QByteArray IcyServer::streamTitle(const QByteArray& title)
{
    return "StreamTitle='" + title + "';";
}
