/*
 * Answers HTTP requests on the loopback address from scripted replies and keeps a record of them.
 * Bytes from a socket collect in that connection's session; processBuffer takes one complete
 * request out, reads the enciphered XML if it went to the interface path, chooses a reply and
 * passes it to startAnswer, writeBody and finishAnswer, which turns back to the buffer. The
 * session's busy flag holds back a following request until the current answer is out. Timers and
 * flushes can outlast a connection, so these steps look the session up again by socket instead of
 * keeping a reference.
 */
#include "fakewebservice.h"

#include "apppaths.h"
#include "blowfish.h"
#include "testenv.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <sys/socket.h>

const char* const FakeWebService::kInterfacePath = "/services/playerInterface/interface.php";
const char* const FakeWebService::kScannerPath = "/services/playerInterface/interface-scanner.php";

namespace
{
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 500:
        return "Internal Server Error";
    default:
        // A status without its own phrase still gets a complete status line; clients go by the
        // number.
        return "Status";
    }
}

// Header names compare without regard to case, and the first of several equal names wins. A
// missing header gives an empty value, which takeRequest reads as a Content-Length of 0.
QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name)
{
    const QByteArray wanted = name.toLower();
    for (const auto& field : headers) {
        if (field.first.toLower() == wanted)
            return field.second;
    }
    return QByteArray();
}

// Both directions pad the input with zeros to whole 8-byte blocks. Empty input, or a cipher that
// is not valid, gives back the padded input unchanged.
QByteArray blockCipher(const QByteArray& input, bool encipher)
{
    const cBlowfish cipher(cBlowfish::serviceKey());
    QByteArray buffer = input;
    // 13 bytes get 3 zeros; the outer remainder keeps 16 bytes at 16 instead of adding a whole
    // block.
    buffer.append(QByteArray((8 - buffer.size() % 8) % 8, '\0'));
    if (buffer.isEmpty() || !cipher.isValid())
        return buffer;
    // data() detaches the buffer from the caller's array, which shares its bytes until then, so
    // working in place leaves the input as it was.
    auto* bytes = reinterpret_cast<quint8*>(buffer.data());
    if (encipher)
        cipher.encryptInPlace(bytes, unsigned(buffer.size()), 0);
    else
        cipher.decryptInPlace(bytes, unsigned(buffer.size()), 0);
    return buffer;
}

// Closes with a reset instead of an orderly shutdown.
void resetConnection(QTcpSocket* socket)
{
    // abort() drops what is still in Qt's write buffer, so the bytes meant to arrive before the
    // reset are handed to the system first.
    socket->flush();
    // Lingering switched on with a time of zero makes the close send a reset.
    const struct linger hard = {1, 0};
    ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // This emits disconnected(), whose handler removes the session: references to it are invalid
    // afterwards.
    socket->abort();
}
} // namespace

QByteArray FakeWebRequest::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

// The first child with this name wins. A missing element and one without text both compare equal
// to an empty string.
QString FakeWebRequest::element(const QString& name) const
{
    for (const auto& element : elements) {
        if (element.first == name)
            return element.second;
    }
    return QString();
}

FakeWebReply FakeWebReply::ok(const QByteArray& body, const QByteArray& contentType)
{
    FakeWebReply reply;
    reply.body = body;
    reply.header("Content-Type", contentType);
    return reply;
}

FakeWebReply FakeWebReply::withStatus(int status, const QByteArray& body)
{
    FakeWebReply reply;
    reply.status = status;
    reply.body = body;
    reply.header("Content-Type", "text/html");
    return reply;
}

// The location is sent as given, so it may be an absolute URL or a path.
FakeWebReply FakeWebReply::redirect(const QByteArray& location, int status)
{
    FakeWebReply reply;
    reply.status = status;
    reply.header("Location", location);
    reply.body = "moved";
    return reply;
}

FakeWebReply FakeWebReply::hanging()
{
    FakeWebReply reply;
    reply.hang = true;
    return reply;
}

// Adds a line and never replaces one: a second Content-Type on a reply from ok() is sent along
// with the first. Returning the reply lets calls be chained.
FakeWebReply& FakeWebReply::header(const QByteArray& name, const QByteArray& value)
{
    headers.append(qMakePair(name, value));
    return *this;
}

FakeWebService::FakeWebService(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeWebService::onNewConnection);
}

// The sockets are children of m_server, which is destroyed after m_sessions. Their signals are cut
// off first, so that no disconnected handler reaches a hash that is already gone.
FakeWebService::~FakeWebService()
{
    const auto sockets = m_sessions.keys();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        socket->abort();
    }
}

bool FakeWebService::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeWebService::port() const
{
    return m_server.serverPort();
}

// Needs a successful start(), since the port is not known before. The path is filled in last, so a
// percent escape in it, such as %20, is not mistaken for a place marker.
QUrl FakeWebService::url(const QByteArray& pathAndQuery) const
{
    return QUrl(
        QString("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(pathAndQuery)));
}

QString FakeWebService::serviceIni(int transferTimeoutMs) const
{
    QString ini = QString("[service]\nhost=127.0.0.1\nport=%1\n").arg(port());
    if (transferTimeoutMs > 0)
        ini += QString("transfer_timeout_ms=%1\n").arg(transferTimeoutMs);
    return ini;
}

// Listening comes first because the ini text holds the port. If it fails, the program folder stays
// as it was.
bool FakeWebService::startAsService(int transferTimeoutMs)
{
    if (!start())
        return false;
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", serviceIni(transferTimeoutMs)));
    return true;
}

void FakeWebService::setServiceReply(const QString& root, const QByteArray& xml)
{
    m_standingService.insert(root, serviceAnswer(xml));
}

void FakeWebService::setServiceAnswer(const QString& root, const FakeWebReply& reply)
{
    m_standingService.insert(root, reply);
}

void FakeWebService::queueServiceAnswer(const QString& root, const FakeWebReply& reply)
{
    m_queuedService[root].append(reply);
}

void FakeWebService::setServicePages(const QString& root, const QList<QByteArray>& pages,
                                     int firstPage)
{
    m_pages.insert(root, qMakePair(firstPage, pages));
}

// The XML is enciphered when the reply is built, so a reply from here can be queued or set as a
// standing answer as it is.
FakeWebReply FakeWebService::serviceAnswer(const QByteArray& xml)
{
    return FakeWebReply::ok(encipher(xml), "application/octet-stream");
}

void FakeWebService::setRoute(const QByteArray& path, const FakeWebReply& reply)
{
    m_routes.insert(path, reply);
}

// With the default piece size, 40000 bytes go out as 16384, 16384 and 7232.
void FakeWebService::setSizedRoute(const QByteArray& path, qint64 size, int pieceSize)
{
    FakeWebReply reply = FakeWebReply::ok(sizedBody(size), "application/octet-stream");
    reply.pieceSize = pieceSize;
    setRoute(path, reply);
}

void FakeWebService::setRedirectChain(const QByteArray& path, int hops, const QByteArray& target,
                                      bool relative)
{
    // Three hops from "/a" give "/a" to "/a/1", "/a/1" to "/a/2" and "/a/2" to the target. With no
    // hops, no route is set.
    for (int hop = 0; hop < hops; ++hop) {
        const QByteArray from = hop == 0 ? path : path + "/" + QByteArray::number(hop);
        const QByteArray to = hop + 1 == hops ? target : path + "/" + QByteArray::number(hop + 1);
        // Absolute locations hold the port of this moment, so the server must be listening by now.
        setRoute(from, FakeWebReply::redirect(relative ? to : url(to).toEncoded()));
    }
}

// The letters a to z over and over: byte 27 is 'b'. A lost or shifted piece shows up in a
// comparison unless the shift is a multiple of 26.
QByteArray FakeWebService::sizedBody(qint64 size)
{
    QByteArray body(size, '\0');
    for (qint64 i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

// Kept as the complete header value, because processBuffer compares it with the received one byte
// for byte.
void FakeWebService::requireProxyCredentials(const QString& user, const QString& password)
{
    m_proxyCredentials =
        user.isEmpty() ? QByteArray() : "Basic " + (user + ":" + password).toUtf8().toBase64();
}

// Open connections, the connection count and the listening port stay. An answer already waiting on
// a timer holds its own copy of the reply and still goes out.
void FakeWebService::reset()
{
    m_requests.clear();
    m_queuedService.clear();
    m_standingService.clear();
    m_pages.clear();
    m_routes.clear();
    m_proxyCredentials.clear();
}

QList<FakeWebRequest> FakeWebService::requestsTo(const QByteArray& pathOnly) const
{
    QList<FakeWebRequest> found;
    for (const FakeWebRequest& request : m_requests) {
        if (request.pathOnly() == pathOnly)
            found.append(request);
    }
    return found;
}

// A request whose body could not be read has an empty root, so it is found under an empty name
// alone.
QList<FakeWebRequest> FakeWebService::serviceRequests(const QString& root) const
{
    QList<FakeWebRequest> found;
    for (const FakeWebRequest& request : serviceRequests()) {
        if (request.root == root)
            found.append(request);
    }
    return found;
}

// The result can be up to 7 bytes longer than the text. decipher() leaves those zeros in place;
// readServiceRequest strips them.
QByteArray FakeWebService::encipher(const QByteArray& plain)
{
    return blockCipher(plain, true);
}

QByteArray FakeWebService::decipher(const QByteArray& cipher)
{
    return blockCipher(cipher, false);
}

void FakeWebService::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Counts connections, not requests, so two requests over one kept connection add 1.
        ++m_connectionCount;
        m_sessions.insert(socket, Session());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const auto session = m_sessions.find(socket);
            if (session == m_sessions.end())
                return;
            // A request may arrive in several parts. Each arrival adds to the buffer and tries
            // again to take a whole request from it.
            session->buffer += socket->readAll();
            processBuffer(socket);
        });
        // The signal can come from inside a flush or an abort of this very socket, so deletion
        // waits for the event loop. Timers that have the socket as their context end with it.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sessions.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeWebService::processBuffer(QTcpSocket* socket)
{
    // A socket that has disconnected (in the middle of a write, too) is gone from the sessions
    // and deleted later: it must not come back as a new session.
    const auto found = m_sessions.find(socket);
    if (found == m_sessions.end())
        return;
    Session& session = *found;
    FakeWebRequest request;
    // While an answer is under way the buffer is left alone; finishAnswer comes back for what has
    // gathered there.
    if (session.busy || !takeRequest(session.buffer, &request))
        return;
    session.busy = true;
    session.closeAfter = request.header("Connection").toLower() == "close";
    // Must come before the choice of an answer, which depends on the root and the Page element.
    if (request.pathOnly() == kInterfacePath)
        readServiceRequest(&request);

    FakeWebReply reply;
    // Only requests with an absolute target are asked for credentials. A refused one never reaches
    // chooseAnswer, so it uses up no queued answer.
    if (request.viaProxy && !m_proxyCredentials.isEmpty() &&
        request.header("Proxy-Authorization") != m_proxyCredentials) {
        reply = FakeWebReply::withStatus(407, "proxy credentials needed");
        reply.header("Proxy-Authenticate", "Basic realm=\"fake proxy\"");
    } else {
        reply = chooseAnswer(request);
    }
    // The status is set when the answer is chosen, so a delayed answer is recorded with its status
    // before it is sent.
    request.answeredStatus = reply.hang ? 0 : reply.status;
    m_requests.append(request);
    Q_EMIT requestReceived(request.path);

    // The session stays busy, so later requests on this connection get no answer either.
    if (reply.hang)
        return;
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket,
                           [this, socket, reply] { startAnswer(socket, reply); });
    else
        startAnswer(socket, reply);
}

// Takes one request off the front of the buffer. On false, both the buffer and the request are
// untouched, so the call can be repeated when more bytes are in.
bool FakeWebService::takeRequest(QByteArray& buffer, FakeWebRequest* request) const
{
    const int headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;
    QList<QPair<QByteArray, QByteArray>> headers;
    for (int i = 1; i < lines.size(); ++i) {
        // Only the first colon divides name from value, which keeps a Host value with a port
        // whole.
        const int colon = lines.at(i).indexOf(':');
        if (colon > 0)
            headers.append(
                qMakePair(lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()));
    }
    const int length = findHeader(headers, "Content-Length").toInt();
    // A head of 100 bytes with a Content-Length of 20 needs 124 bytes, the blank line's 4
    // included.
    if (buffer.size() < headEnd + 4 + length)
        return false;

    request->method = requestLine.at(0);
    request->target = requestLine.at(1);
    request->headers = headers;
    request->body = buffer.mid(headEnd + 4, length);
    buffer.remove(0, headEnd + 4 + length);

    request->viaProxy =
        request->target.startsWith("http://") || request->target.startsWith("https://");
    if (request->viaProxy) {
        const QUrl target = QUrl::fromEncoded(request->target);
        request->host = target.host();
        request->path = target.path(QUrl::FullyEncoded).toLatin1();
        if (target.hasQuery())
            request->path += "?" + target.query(QUrl::FullyEncoded).toLatin1();
    } else {
        request->path = request->target;
        request->host = QString::fromLatin1(request->header("Host").split(':').first());
    }
    return true;
}

// A body that is not whole blocks cannot be deciphered: the text, root and elements then stay
// empty and wellFormed stays false.
void FakeWebService::readServiceRequest(FakeWebRequest* request) const
{
    request->blockAligned = request->body.size() % 8 == 0;
    if (!request->blockAligned)
        return;
    QByteArray plain = decipher(request->body);
    while (plain.endsWith('\0'))
        plain.chop(1);
    request->text = QString::fromUtf8(plain);

    QXmlStreamReader reader(plain);
    // The root is at depth 1 and its children at depth 2. Text from deeper levels joins the child
    // around it: <r><a>x<b>y</b></a></r> gives root "r" and the pair ("a", "xy").
    int depth = 0;
    QString childName;
    QString childText;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 1)
                request->root = reader.name().toString();
            if (depth == 2) {
                childName = reader.name().toString();
                childText.clear();
            }
        } else if (reader.isCharacters() && depth >= 2) {
            childText += reader.text();
        } else if (reader.isEndElement()) {
            if (depth == 2)
                request->elements.append(qMakePair(childName, childText));
            --depth;
        }
    }
    // Children completed before a parse error stay in the record, so check wellFormed before
    // relying on them.
    request->wellFormed = !reader.hasError() && !request->root.isEmpty();
}

FakeWebReply FakeWebService::chooseAnswer(const FakeWebRequest& request)
{
    if (request.pathOnly() == kInterfacePath) {
        QList<FakeWebReply>& queued = m_queuedService[request.root];
        if (!queued.isEmpty())
            return queued.takeFirst();
        const auto pages = m_pages.constFind(request.root);
        if (pages != m_pages.constEnd()) {
            // With firstPage 1, Page 3 takes entry 2. A missing Page reads as 0, which gives -1
            // here and so the empty answer.
            const int index = request.element("Page").toInt() - pages->first;
            if (index >= 0 && index < pages->second.size())
                return serviceAnswer(pages->second.at(index));
            return FakeWebReply::ok(QByteArray(), "application/octet-stream");
        }
        return m_standingService.value(request.root, FakeWebReply::ok(QByteArray()));
    }
    const auto exact = m_routes.constFind(request.path);
    if (exact != m_routes.constEnd())
        return *exact;
    const auto byPath = m_routes.constFind(request.pathOnly());
    if (byPath != m_routes.constEnd())
        return *byPath;
    // Comes after the routes, so a route set for the scanner path replaces this answer.
    if (request.pathOnly() == kScannerPath)
        return FakeWebReply::ok("OK");
    return FakeWebReply::withStatus(404, "<html><body>not found</body></html>");
}

void FakeWebService::startAnswer(QTcpSocket* socket, const FakeWebReply& reply)
{
    const auto found = m_sessions.find(socket);
    if (found == m_sessions.end())
        return;
    Session& session = *found;
    // A body without a length or chunks ends only where the connection does, so such a reply
    // forces the close.
    session.closeAfter =
        session.closeAfter || reply.framing == FakeWebReply::Framing::CloseDelimited;

    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    for (const auto& field : reply.headers)
        head += field.first + ": " + field.second + "\r\n";
    if (reply.framing == FakeWebReply::Framing::ContentLength)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    else if (reply.framing == FakeWebReply::Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    head += session.closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    socket->write(head);
    writeBody(socket, reply, 0);
}

// Sends one piece and schedules the next, with sent counting the body bytes already written.
void FakeWebService::writeBody(QTcpSocket* socket, const FakeWebReply& reply, qint64 sent)
{
    if (!m_sessions.contains(socket))
        return;
    const qint64 total = reply.body.size();
    qint64 piece = reply.pieceSize > 0 ? qMin<qint64>(reply.pieceSize, total - sent) : total - sent;
    // With a 100-byte body, pieces of 40 and a reset after 50, the first call sends 40 and the
    // second 10 before the reset. At 0, just the head goes out; a value beyond the body never
    // takes effect.
    const bool reset = reply.resetAfterBytes >= 0 && sent + piece >= reply.resetAfterBytes;
    if (reset)
        piece = qMax<qint64>(0, reply.resetAfterBytes - sent);
    // An empty chunk would mark the end of a chunked body, so nothing is written for an empty
    // piece. Chunk sizes are hexadecimal: 16384 goes out as 4000.
    if (piece > 0) {
        const QByteArray data = reply.body.mid(sent, piece);
        if (reply.framing == FakeWebReply::Framing::Chunked)
            socket->write(QByteArray::number(piece, 16) + "\r\n" + data + "\r\n");
        else
            socket->write(data);
        sent += piece;
    }
    socket->flush();
    if (reset) {
        resetConnection(socket);
        return;
    }
    // Even a delay of 0 goes through the event loop, so a client on the same thread can read
    // between pieces.
    if (sent < total) {
        QTimer::singleShot(reply.pieceDelayMs, socket,
                           [this, socket, reply, sent] { writeBody(socket, reply, sent); });
        return;
    }
    if (reply.framing == FakeWebReply::Framing::Chunked)
        socket->write("0\r\n\r\n");
    finishAnswer(socket);
}

void FakeWebService::finishAnswer(QTcpSocket* socket)
{
    const auto found = m_sessions.find(socket);
    if (found == m_sessions.end())
        return; // the flush of the last piece found the connection closed
    Session& session = *found;
    if (session.closeAfter) {
        // Bytes still waiting are written before the connection closes. The session stays busy, so
        // nothing more is read from its buffer.
        socket->disconnectFromHost();
        return;
    }
    // The next request may already be in the buffer, with no further readyRead to announce it. The
    // flag has to fall first, or processBuffer would turn back at once.
    session.busy = false;
    processBuffer(socket);
}
