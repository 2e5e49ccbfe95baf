#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// One request as the fake web service received it.
struct FakeWebRequest {
    QByteArray method;
    QByteArray target;     // as sent: "/path?query", or "http://host:port/path?query" to a proxy
    QByteArray path;       // path and query
    QString host;          // of an absolute target, else of the Host header (without port)
    bool viaProxy = false; // the target was absolute, as a client sends it to a proxy
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int answeredStatus = 0; // status the fake answered with; 0 while unanswered

    // Requests to the enciphered interface: the deciphered text without its padding zeros,
    // whether the body length was a multiple of 8, and the document's root with its direct
    // children (name, text) in order; wellFormed tells whether the text parsed as XML.
    QString text;
    bool blockAligned = false;
    bool wellFormed = false;
    QString root;
    QList<QPair<QString, QString>> elements;

    QByteArray header(const QByteArray& name) const;
    QString element(const QString& name) const;
    QByteArray pathOnly() const
    {
        return path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?'));
    }
};

// A scripted answer.
struct FakeWebReply {
    enum class Framing { ContentLength, Chunked, CloseDelimited };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Framing framing = Framing::ContentLength;
    int pieceSize = 0;        // > 0: the body goes out in pieces of this many bytes
    int pieceDelayMs = 0;     // pause before each further piece
    int delayMs = 0;          // pause before the answer starts
    bool hang = false;        // the request is never answered
    int resetAfterBytes = -1; // >= 0: the connection is reset after this many body bytes

    static FakeWebReply ok(const QByteArray& body, const QByteArray& contentType = "text/plain");
    static FakeWebReply withStatus(int status, const QByteArray& body = QByteArray());
    static FakeWebReply redirect(const QByteArray& location, int status = 302);
    static FakeWebReply hanging();
    FakeWebReply& header(const QByteArray& name, const QByteArray& value);
};
Q_DECLARE_METATYPE(FakeWebReply)

// An HTTP/1.1 server on 127.0.0.1 that stands in for the web service in tests: the enciphered
// interface (requests deciphered and recorded, scripted answers per request root, paged answers
// chosen by the request's Page element), the scanner endpoint, plain routes for downloads
// (sized bodies, redirect chains, error statuses, slow, hanging and reset answers), and a proxy
// mode: requests with an absolute target are served as a proxy would, and with credentials set
// only when they carry them as Basic authentication.
//
// It runs on the thread that creates it; tests keep that thread's event loop running (QSignalSpy
// waits, QTRY_ macros) while a client talks to it.
class FakeWebService : public QObject
{
    Q_OBJECT

public:
    static const char* const kInterfacePath;
    static const char* const kScannerPath;

    explicit FakeWebService(QObject* parent = nullptr);
    ~FakeWebService() override;

    // Listens on 127.0.0.1 at a free port.
    bool start();
    quint16 port() const;
    QUrl url(const QByteArray& pathAndQuery) const;
    // quillmere.ini text that points the service client at this server.
    QString serviceIni(int transferTimeoutMs = 0) const;
    // Starts and points the service client of this process at this server: a fresh program
    // folder (player "testplayer") whose ini holds serviceIni().
    bool startAsService(int transferTimeoutMs = 5000);

    // Answers of the interface by request root. The order of choice: queued answers (each used
    // once), then pages, then the standing answer; without any, an empty 200 answer.
    void setServiceReply(const QString& root, const QByteArray& xml);      // enciphered, status 200
    void setServiceAnswer(const QString& root, const FakeWebReply& reply); // sent as it is
    void queueServiceAnswer(const QString& root, const FakeWebReply& reply);
    // Page n of the request (its Page element) gets pages[n - firstPage], enciphered; a page
    // outside the list gets an empty answer.
    void setServicePages(const QString& root, const QList<QByteArray>& pages, int firstPage);
    // An enciphered 200 answer with the given XML.
    static FakeWebReply serviceAnswer(const QByteArray& xml);

    // Plain routes, matched by path and query, then by path alone; unknown paths get 404.
    void setRoute(const QByteArray& path, const FakeWebReply& reply);
    // A 200 answer of size bytes, written in pieces.
    void setSizedRoute(const QByteArray& path, qint64 size, int pieceSize = 16384);
    // hops redirect answers: path, path + "/1", ..., each leading to the next and the last one
    // to target; Location values are absolute URLs or, with relative set, paths.
    void setRedirectChain(const QByteArray& path, int hops, const QByteArray& target,
                          bool relative = false);
    static QByteArray sizedBody(qint64 size);

    // Proxy mode: requests with an absolute target must carry these Basic credentials;
    // otherwise they are answered with 407. Empty user: no credentials needed.
    void requireProxyCredentials(const QString& user, const QString& password);

    QList<FakeWebRequest> requests() const { return m_requests; }
    QList<FakeWebRequest> requestsTo(const QByteArray& pathOnly) const;
    QList<FakeWebRequest> serviceRequests() const { return requestsTo(kInterfacePath); }
    // Requests to the interface with this root element.
    QList<FakeWebRequest> serviceRequests(const QString& root) const;
    void clearRequests() { m_requests.clear(); }
    // Forgets every scripted answer, route, proxy credential and recorded request.
    void reset();
    int connectionCount() const { return m_connectionCount; }

    static QByteArray encipher(const QByteArray& plain);
    static QByteArray decipher(const QByteArray& cipher);

Q_SIGNALS:
    // A request arrived (its record is the last of requests()).
    void requestReceived(const QByteArray& path);

private:
    struct Session {
        QByteArray buffer;
        bool busy = false;
        bool closeAfter = false;
    };

    void onNewConnection();
    void processBuffer(QTcpSocket* socket);
    bool takeRequest(QByteArray& buffer, FakeWebRequest* request) const;
    void readServiceRequest(FakeWebRequest* request) const;
    FakeWebReply chooseAnswer(const FakeWebRequest& request);
    void startAnswer(QTcpSocket* socket, const FakeWebReply& reply);
    void writeBody(QTcpSocket* socket, const FakeWebReply& reply, qint64 sent);
    void finishAnswer(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QTcpSocket*, Session> m_sessions;
    QList<FakeWebRequest> m_requests;
    int m_connectionCount = 0;

    QHash<QString, QList<FakeWebReply>> m_queuedService;
    QHash<QString, FakeWebReply> m_standingService;
    QHash<QString, QPair<int, QList<QByteArray>>> m_pages;
    QHash<QByteArray, FakeWebReply> m_routes;
    QByteArray m_proxyCredentials;
};
