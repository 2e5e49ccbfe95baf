#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

class QThread;
class IcyServerWorker;
class IcyConnection;

// A small HTTP and ICY stream server on 127.0.0.1 for tests. It runs on a thread of its own, so
// a test may block its own thread (or read a stream synchronously) while the server sends.
//
// Every path serves a route: a body of audio bytes, optionally with ICY metadata blocks after
// every metaInterval audio bytes (only when the client sent "Icy-MetaData: 1"), paced or as
// fast as the client reads, closing or stalling after a number of bytes, or a redirect. Unknown
// paths answer 404.
class IcyServer
{
public:
    struct Route {
        QByteArray body;      // the audio bytes
        bool loop = false;    // serve the body again and again
        int metaInterval = 0; // "icy-metaint"; 0 sends no metadata
        // Contents of the metadata blocks in turn (repeated from the first after the last).
        // Each is padded with zero bytes to a multiple of 16; an empty one gives length byte 0.
        QList<QByteArray> metaBlocks;
        QByteArray name; // "icy-name", when not empty
        QByteArray contentType = "audio/mpeg";
        bool icyStatusLine = false; // answer "ICY 200 OK" in place of "HTTP/1.0 200 OK"
        int status = 200;
        QByteArray location;       // sent with a 3xx status
        qint64 contentLength = -1; // a "Content-Length" header when >= 0 (need not be true)
        qint64 closeAfter = -1;    // close after that many body bytes (audio + metadata)
        qint64 stallAfter = -1;    // stop sending after that many body bytes ...
        int stallMs = -1;          // ... for that long (-1: until the client goes away)
        int bytesPerSecond = 0;    // pace of the body; 0 sends as fast as the client reads
        int burstBytes = 0;        // sent at once before the pacing starts
        int answerDelayMs = 0;     // the answer starts this long after the request
        // "Accept-Ranges: bytes", and "Range: bytes=N-" answered with the body from N (206);
        // for a body that does not loop.
        bool acceptRanges = false;
    };

    struct Request {
        QByteArray method;
        QByteArray target; // path and query as requested (absolute form through a proxy)
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    IcyServer();
    ~IcyServer();
    IcyServer(const IcyServer&) = delete;
    IcyServer& operator=(const IcyServer&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port><path>"
    QString url(const QString& path) const;

    void setRoute(const QByteArray& path, const Route& route);
    QList<Request> requests() const;
    // Connections that are open now.
    int openConnections() const;
    // For the next ms the server sends nothing: open answers pause and new requests wait for
    // their answer.
    void stallAll(int ms);

    // The bytes a client that asked for metadata receives for the route's first n body bytes.
    static QByteArray interleave(const Route& route, qint64 bytes);
    // A metadata block text "StreamTitle='<title>';".
    static QByteArray streamTitle(const QByteArray& title);
    // A live-like route: the body looped at 16000 bytes per second after a first burst.
    static Route liveRoute(const QByteArray& body, int burstBytes);

private:
    friend class IcyServerWorker;
    friend class IcyConnection;
    bool route(const QByteArray& path, Route* route) const;
    // Milliseconds the server still stalls, 0 when it sends.
    int stallLeft() const;
    void recordRequest(const Request& request);
    void connectionCountChanged(int delta);

    QThread* m_thread = nullptr;
    IcyServerWorker* m_worker = nullptr;
    quint16 m_port = 0;

    mutable QMutex m_lock;
    QHash<QByteArray, Route> m_routes;
    QList<Request> m_requests;
    int m_connections = 0;
    qint64 m_stallUntil = 0; // on the server's steady clock (ms), 0: none
};
