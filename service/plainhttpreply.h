#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>

class QTcpSocket;
class QTimer;

// One GET of an http or https address on a socket of its own, in the form of a QNetworkReply.
// Qt's own reader parses an answer's header on its network thread, and an abort does not stop
// it there: a server sending header lines without end keeps that thread reading and its memory
// growing. This reply reads on the thread that made it, bounds the header and closes its socket
// the moment it is aborted or fails. Redirects are not followed; the caller follows them.
//
// The answer's status (HttpStatusCodeAttribute, HttpReasonPhraseAttribute) and raw header
// fields are set before metaDataChanged(); an answer with a status of 400 or more is a complete
// answer (error() NoError) with its body. finished() comes exactly once, never from the
// constructor.
class PlainHttpReply : public QNetworkReply
{
    Q_OBJECT

public:
    // Bounds of the answer's header and of a chunk-size or trailer line.
    static constexpr int kMaxHeaderBytes = 64 * 1024;

    PlainHttpReply(const QNetworkRequest& request, const QNetworkProxy& proxy,
                   QObject* parent = nullptr);
    ~PlainHttpReply() override;

    // Closes the socket at once; the reply finishes with OperationCanceledError.
    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    enum class Framing { Length, Chunked, Close };
    enum class ChunkState { Size, Data, DataEnd, Trailer };

    void start();
    QByteArray requestText(bool absoluteTarget) const;
    void socketReadable();
    void socketClosed();
    void socketFailed(QAbstractSocket::SocketError code);
    // Parses the header once it is complete; false when the reply has failed.
    bool takeHeader();
    bool parseHeader(const QByteArray& header);
    // Moves body bytes of the socket's data into the readable body; false when it failed.
    bool takeBody(const QByteArray& data);
    bool takeChunked(const QByteArray& data);
    // Reads one line ending in LF from m_pending at m_pendingAt (CR dropped); false while none
    // is complete.
    bool takeLine(QByteArray* line);
    void fail(NetworkError code, const QString& text);
    void complete();
    void closeSocket();

    QNetworkProxy m_proxy;
    QTcpSocket* m_socket = nullptr; // child
    QTimer* m_idle = nullptr;       // child: the transfer time-out of the request
    bool m_done = false;

    QByteArray m_header; // the header as it arrives
    bool m_headerDone = false;
    Framing m_framing = Framing::Close;
    qint64 m_remaining = 0; // Length: body bytes still to come
    ChunkState m_chunkState = ChunkState::Size;
    qint64 m_chunkLeft = 0;
    QByteArray m_pending; // Chunked: bytes not decoded yet, from m_pendingAt on
    qsizetype m_pendingAt = 0;
    QByteArray m_body; // body bytes, read from m_bodyRead on
    qint64 m_bodyRead = 0;
};
