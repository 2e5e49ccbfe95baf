/*
 * Sends one GET over a TCP or TLS socket and decodes the answer into m_body, from which readData()
 * serves the caller. start() connects; socketReadable() collects bytes until takeHeader() finds
 * the end of the header and picks the framing, after which takeBody() takes the rest. The transfer
 * ends in fail() or complete(), which set m_done before they emit anything. Slots of the caller
 * may abort the reply in the middle of decoding, so m_done is checked again after signals.
 */
#include "plainhttpreply.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <cstring>

namespace
{
// Qt's own default, sent when the request names none.
const char* const kDefaultUserAgent = "Mozilla/5.0";

bool isSecure(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// The two enums number their errors differently: a refused connection is 0 for a socket, which a
// plain cast would turn into NoError.
QNetworkReply::NetworkError replyErrorOf(QAbstractSocket::SocketError code)
{
    switch (code) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::ProxyConnectionRefusedError:
        return QNetworkReply::ProxyConnectionRefusedError;
    case QAbstractSocket::ProxyConnectionClosedError:
        return QNetworkReply::ProxyConnectionClosedError;
    case QAbstractSocket::ProxyNotFoundError:
        return QNetworkReply::ProxyNotFoundError;
    case QAbstractSocket::ProxyConnectionTimeoutError:
        return QNetworkReply::ProxyTimeoutError;
    case QAbstractSocket::ProxyAuthenticationRequiredError:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}
} // namespace

PlainHttpReply::PlainHttpReply(const QNetworkRequest& request, const QNetworkProxy& proxy,
                               QObject* parent)
    : QNetworkReply(parent), m_proxy(proxy)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    // Unbuffered, since the bytes already wait in m_body.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // The caller connects to the reply after it was made: nothing happens before.
    QMetaObject::invokeMethod(this, &PlainHttpReply::start, Qt::QueuedConnection);
}

// closeSocket() cuts the signals first, so that no slot runs on a reply being destroyed.
PlainHttpReply::~PlainHttpReply()
{
    closeSocket();
}

void PlainHttpReply::start()
{
    // abort() may have come between the constructor and this queued call; the reply has then
    // finished already.
    if (m_done)
        return;
    const QUrl address = url();
    const bool secure = isSecure(address);
    // compare() gives 0 for equal texts, so the second part is true for a scheme other than http
    // or https. An address without a host is refused here too.
    if (address.host().isEmpty() ||
        (!secure && address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive))) {
        fail(ProtocolUnknownError, tr("Protocol \"%1\" is unknown").arg(address.scheme()));
        return;
    }
    m_socket = secure ? new QSslSocket(this) : new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &PlainHttpReply::socketReadable);
    connect(m_socket, &QTcpSocket::disconnected, this, &PlainHttpReply::socketClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &PlainHttpReply::socketFailed);

    // Measures silence and not the whole transfer, as each arrival restarts it. It starts before
    // connecting, so a host that never answers is covered as well. With 0 there is no limit.
    const int idleMs = request().transferTimeout();
    if (idleMs > 0) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        m_idle->setInterval(idleMs);
        connect(m_idle, &QTimer::timeout, this,
                [this] { fail(TimeoutError, tr("Transfer timed out")); });
        m_idle->start();
    }

    const quint16 port = quint16(address.port(secure ? 443 : 80));
    // Any other proxy type leads to a direct connection.
    const bool viaProxy = m_proxy.type() == QNetworkProxy::HttpProxy;
    if (viaProxy && !secure) {
        // A plain request through an HTTP proxy names the whole address.
        m_socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        // Captured by value, because the lambda runs after start() has returned.
        const QByteArray text = requestText(true);
        connect(m_socket, &QTcpSocket::connected, this, [this, text] { m_socket->write(text); });
        // The proxy is the peer itself here, which is why the socket's own proxy setting was
        // turned off above.
        m_socket->connectToHost(m_proxy.hostName(), m_proxy.port());
        return;
    }
    // An encrypted request goes through the proxy's tunnel, when there is one.
    m_socket->setProxy(viaProxy ? m_proxy : QNetworkProxy(QNetworkProxy::NoProxy));
    const QByteArray text = requestText(false);
    if (secure) {
        static_cast<QSslSocket*>(m_socket)->connectToHostEncrypted(address.host(), port);
        m_socket->write(text); // kept until the connection is encrypted
    } else {
        connect(m_socket, &QTcpSocket::connected, this, [this, text] { m_socket->write(text); });
        m_socket->connectToHost(address.host(), port);
    }
}

// The path "/a b" with the query "x=1" gives the target "/a%20b?x=1"; the absolute form puts
// scheme and host in front. User info and fragment are sent in neither.
QByteArray PlainHttpReply::requestText(bool absoluteTarget) const
{
    const QUrl address = url();
    QByteArray target;
    if (absoluteTarget) {
        target = address.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    } else {
        target = address.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (address.hasQuery())
            target += '?' + address.query(QUrl::FullyEncoded).toLatin1();
    }
    // The authority keeps a port that the address names, so Host carries it too.
    QByteArray text =
        "GET " + target + " HTTP/1.1\r\nHost: " +
        address.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    const QNetworkRequest& asked = request();
    if (!asked.hasRawHeader("User-Agent"))
        text += QByteArray("User-Agent: ") + kDefaultUserAgent + "\r\n";
    for (const QByteArray& name : asked.rawHeaderList())
        text += name + ": " + asked.rawHeader(name) + "\r\n";
    // The body is not decompressed here, so only the identity encoding is asked for. "Connection:
    // close" makes the server close after its answer, which marks the end of a body without length
    // or chunks.
    text += "Accept: */*\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    // Only for the plain request; in a tunnel the socket logs in with the m_proxy it was given.
    if (absoluteTarget && !m_proxy.user().isEmpty())
        text += "Proxy-Authorization: Basic " +
                (m_proxy.user() + QLatin1Char(':') + m_proxy.password()).toUtf8().toBase64() +
                "\r\n";
    return text + "\r\n";
}

void PlainHttpReply::socketReadable()
{
    if (m_done || !m_socket)
        return;
    if (m_idle)
        m_idle->start();
    const QByteArray data = m_socket->readAll();
    if (m_headerDone) {
        takeBody(data);
        return;
    }
    m_header += data;
    takeHeader();
}

// Called again with every arrival until the blank line is there. For "HTTP/1.1 200 OK", "A: 1" and
// the body "hi", with CRLF line ends, end is 21 and separator 4, so rest starts at 25 with "hi".
// True also means that the header is still incomplete; m_headerDone tells the difference.
bool PlainHttpReply::takeHeader()
{
    int end = m_header.indexOf("\r\n\r\n");
    int separator = 4;
    // Bare LF line ends are accepted too; whichever blank line comes first ends the header.
    const int bare = m_header.indexOf("\n\n");
    if (bare >= 0 && (end < 0 || bare < end)) {
        end = bare;
        separator = 2;
    }
    // An end beyond the limit means the buffer is beyond it as well, so that case fails below;
    // only a header without an end, still within the limit, waits for more.
    if (end < 0 || end > kMaxHeaderBytes) {
        if (m_header.size() > kMaxHeaderBytes) {
            fail(ProtocolFailure,
                 tr("The answer's header is longer than %1 bytes").arg(kMaxHeaderBytes));
            return false;
        }
        return true; // more to come
    }
    const QByteArray rest = m_header.mid(end + separator);
    const QByteArray header = m_header.left(end);
    m_header.clear();
    if (!parseHeader(header))
        return false;
    const int status = attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The real header may have come in the same read, so rest is parsed at once and not left until
    // the next arrival, which might never come.
    if (status >= 100 && status < 200) { // an interim answer: the real one follows
        m_header = rest;
        return rest.isEmpty() || takeHeader();
    }
    m_headerDone = true;
    const QByteArray length = rawHeader("Content-Length").trimmed();
    bool lengthOk = false;
    // An unreadable length gives 0, just like a real 0, so lengthOk decides whether the value
    // counts.
    m_remaining = length.toLongLong(&lengthOk);
    // Chunked wins over a Content-Length; without a usable length the body runs until the
    // connection closes.
    if (rawHeader("Transfer-Encoding").toLower().contains("chunked"))
        m_framing = Framing::Chunked;
    else if (lengthOk && m_remaining >= 0)
        m_framing = Framing::Length;
    else
        m_framing = Framing::Close;
    // These answers have no body, even if a 304 names a Content-Length; waiting for those bytes
    // would end in an error.
    if (status == 204 || status == 304) {
        m_framing = Framing::Length;
        m_remaining = 0;
    }
    Q_EMIT metaDataChanged();
    // A slot of metaDataChanged() may have aborted the reply.
    if (m_done)
        return false;
    // Completed here because takeBody() returns at once for empty data and would never notice the
    // end.
    if (m_framing == Framing::Length && m_remaining == 0) {
        complete();
        return true;
    }
    return takeBody(rest);
}

// In "HTTP/1.1 404 Not Found" the space is at 8, the status is the three characters from 9 and the
// reason starts at 13, which is space + 5. Lines are split at LF; trimming removes the CR left
// behind.
bool PlainHttpReply::parseHeader(const QByteArray& header)
{
    const QList<QByteArray> lines = header.split('\n');
    const QByteArray statusLine = lines.first().trimmed();
    const int space = statusLine.indexOf(' ');
    bool statusOk = false;
    const int status = statusLine.mid(space + 1, 3).toInt(&statusOk);
    if (!statusLine.startsWith("HTTP/") || space < 0 || !statusOk || status < 100 || status > 999) {
        fail(ProtocolFailure, tr("The server's answer is no HTTP answer"));
        return false;
    }
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute,
                 QString::fromLatin1(statusLine.mid(space + 5).trimmed()));
    QByteArray name;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines.at(i);
        if (!name.isEmpty() && (line.startsWith(' ') || line.startsWith('\t'))) {
            setRawHeader(name, rawHeader(name) + ' ' + line.trimmed()); // a folded line
            continue;
        }
        const int colon = line.indexOf(':');
        // A line without a colon, or without a name before it, is skipped and does not fail the
        // answer.
        if (colon <= 0)
            continue;
        name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // setRawHeader() replaces the old value, so repeated fields are joined by hand: "a" and
        // "b" become "a, b".
        setRawHeader(name, hasRawHeader(name) ? rawHeader(name) + ", " + value : value);
    }
    return true;
}

bool PlainHttpReply::takeBody(const QByteArray& data)
{
    if (data.isEmpty())
        return true;
    const qint64 before = m_body.size();
    if (m_framing == Framing::Chunked) {
        if (!takeChunked(data))
            return false;
    } else if (m_framing == Framing::Length) {
        // Bytes beyond the announced length are dropped: with 5 remaining and 8 arriving, 5 are
        // taken.
        const qint64 taken = qMin<qint64>(m_remaining, data.size());
        m_body += data.left(taken);
        m_remaining -= taken;
    } else {
        m_body += data;
    }
    // An arrival with nothing but a chunk-size line adds no body bytes and stays silent.
    if (m_body.size() > before)
        Q_EMIT readyRead();
    // The readyRead() slot may have aborted, hence m_done first. In the Trailer state m_chunkLeft
    // is 0 while trailer lines are awaited and -1 once takeChunked() has seen the last one.
    if (!m_done &&
        ((m_framing == Framing::Length && m_remaining == 0) ||
         (m_framing == Framing::Chunked && m_chunkState == ChunkState::Trailer && m_chunkLeft < 0)))
        complete();
    // A completed reply is done as well, but with NoError, and still counts as success.
    return !m_done || error() == NoError;
}

// Without a complete line m_pendingAt stays put, so the next arrival tries the same line again.
bool PlainHttpReply::takeLine(QByteArray* line)
{
    const qsizetype end = m_pending.indexOf('\n', m_pendingAt);
    if (end < 0)
        return false;
    *line = m_pending.mid(m_pendingAt, end - m_pendingAt);
    if (line->endsWith('\r'))
        line->chop(1);
    m_pendingAt = end + 1;
    return true;
}

// Goes through size line, data, line end and back to size. A line "5", "hello", a line "0" and an
// empty line give Size, Data, DataEnd, Size and Trailer, and leave "hello" in m_body. The state
// lives in members, so an arrival may break off anywhere.
bool PlainHttpReply::takeChunked(const QByteArray& data)
{
    m_pending += data;
    QByteArray line;
    bool last = false;
    while (!last) {
        if (m_chunkState == ChunkState::Data) {
            const qint64 taken = qMin<qint64>(m_chunkLeft, m_pending.size() - m_pendingAt);
            m_body.append(m_pending.constData() + m_pendingAt, taken);
            m_pendingAt += taken;
            m_chunkLeft -= taken;
            // The chunk goes on in the next arrival; everything pending has been used.
            if (m_chunkLeft > 0)
                break;
            m_chunkState = ChunkState::DataEnd;
            continue;
        }
        if (!takeLine(&line))
            break;
        if (m_chunkState == ChunkState::DataEnd) {
            m_chunkState = ChunkState::Size;
        } else if (m_chunkState == ChunkState::Trailer) {
            last = line.isEmpty(); // the last chunk and its trailer are complete
        } else {
            bool ok = false;
            const qsizetype extension = line.indexOf(';');
            // The size is hexadecimal and anything after a semicolon is ignored: "1a;x=y" gives
            // 26. A number too large for 64 bits clears ok and fails below.
            m_chunkLeft =
                (extension < 0 ? line : line.left(extension)).trimmed().toLongLong(&ok, 16);
            if (!ok || m_chunkLeft < 0) {
                fail(ProtocolFailure, tr("The server sent a broken chunk"));
                return false;
            }
            m_chunkState = m_chunkLeft == 0 ? ChunkState::Trailer : ChunkState::Data;
        }
    }
    // Once per arrival, so that many small chunks cost no more than a few large ones.
    m_pending.remove(0, m_pendingAt);
    m_pendingAt = 0;
    if (last) {
        // Tells takeBody() that the body is complete; bytes after it are discarded.
        m_chunkLeft = -1;
        m_pending.clear();
    } else if (m_pending.size() > kMaxHeaderBytes && m_chunkState != ChunkState::Data) {
        // Stops a size or trailer line without an end from filling the memory.
        fail(ProtocolFailure, tr("The server sent a broken chunk"));
        return false;
    }
    return true;
}

// Bytes may still lie in the socket when it closes, so they are decoded before the outcome is
// judged. If they finish the body, complete() has already run and m_done ends this call.
void PlainHttpReply::socketClosed()
{
    if (m_done || !m_socket)
        return;
    const QByteArray rest = m_socket->readAll();
    if (!m_headerDone) {
        m_header += rest;
        if (!takeHeader() || m_done)
            return;
        // takeHeader() succeeded but is still waiting for the end of the header, which cannot come
        // any more.
        if (!m_headerDone) {
            fail(RemoteHostClosedError, tr("The server closed the connection before it answered"));
            return;
        }
    } else if (!takeBody(rest) || m_done) {
        return;
    }
    // Only here is the close the regular end. The other framings would have completed by now, so 7
    // bytes of an announced 10 are an error.
    if (m_framing == Framing::Close)
        complete();
    else
        fail(RemoteHostClosedError, tr("The server closed the connection before the whole body"));
}

void PlainHttpReply::socketFailed(QAbstractSocket::SocketError code)
{
    if (m_done || !m_socket)
        return;
    if (code == QAbstractSocket::RemoteHostClosedError)
        return; // disconnected() follows and tells whether the body was complete
    // The error text is fetched before fail() gives up the socket.
    fail(replyErrorOf(code), m_socket->errorString());
}

void PlainHttpReply::abort()
{
    if (m_done)
        return;
    fail(OperationCanceledError, tr("Operation canceled"));
}

// The order matters: m_done stops nested calls, and the error and finished state are set before
// the signals, so that slots see them. The object is still used after its signals, so slots must
// call deleteLater() and not delete it.
void PlainHttpReply::fail(NetworkError code, const QString& text)
{
    if (m_done)
        return;
    m_done = true;
    closeSocket();
    setError(code, text);
    if (code == OperationCanceledError)
        QNetworkReply::close(); // as Qt's replies: an aborted body is not read
    setFinished(true);
    Q_EMIT errorOccurred(code);
    Q_EMIT finished();
}

// The device stays open, so the caller can still read the body after finished().
void PlainHttpReply::complete()
{
    if (m_done)
        return;
    m_done = true;
    closeSocket();
    setFinished(true);
    Q_EMIT readChannelFinished();
    Q_EMIT finished();
}

void PlainHttpReply::closeSocket()
{
    if (m_idle)
        m_idle->stop();
    if (!m_socket)
        return;
    // m_socket is cleared first, so a nested call finds nothing to close. The signals are cut
    // before abort(), whose disconnected() would otherwise enter socketClosed(). As this may run
    // inside one of the socket's own signals, the socket is deleted later.
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

qint64 PlainHttpReply::bytesAvailable() const
{
    return m_body.size() - m_bodyRead + QNetworkReply::bytesAvailable();
}

qint64 PlainHttpReply::readData(char* data, qint64 maxSize)
{
    const qint64 count = qMin<qint64>(maxSize, m_body.size() - m_bodyRead);
    // 0 and not -1: nothing to read at the moment is no error.
    if (count <= 0)
        return 0;
    std::memcpy(data, m_body.constData() + m_bodyRead, size_t(count));
    m_bodyRead += count;
    // The bytes read are dropped once they are the larger part: reading stays linear.
    if (m_bodyRead == m_body.size()) {
        m_body.clear();
        m_bodyRead = 0;
    } else if (m_bodyRead * 2 > m_body.size()) {
        // With 100 bytes held, 40 read stay in place, while 60 read are removed and 40 remain.
        m_body.remove(0, m_bodyRead);
        m_bodyRead = 0;
    }
    return count;
}

// A GET sends no body, so writing is refused.
qint64 PlainHttpReply::writeData(const char*, qint64)
{
    return -1;
}
