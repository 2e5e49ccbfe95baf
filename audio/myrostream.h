#pragma once

#include "crostream.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class CAudioPlay;
class QTcpSocket;
class QThread;

// The player's own HTTP stream: fetches an http or https address with the ICY metadata request
// (through the proxy of the settings), strips the metadata blocks from the audio and reports
// "StreamTitle" as the title. The connection runs on a network thread of the stream's own, so
// no caller ever has to serve it: Open waits on a condition for the answer, Read runs on the
// reader's thread and waits there for data, and the last Release deletes the stream on the
// releasing thread (after ending the network thread).
class myROstream : public QObject, public CROStream
{
    Q_OBJECT

public:
    explicit myROstream(CAudioPlay* audio);

    // Starts the request and waits at most 500 ms for the server to answer. Ok while the
    // download runs; a failure when the address is not http/https, the server refused or the
    // stream was cancelled meanwhile.
    int Open(const QString& url) override;

    int Read(void* buffer, quint32 count, quint32* read) override;
    // Reports success without moving: the stream cannot seek.
    int Seek(qint64 offset, int origin, quint64* newPosition) override;
    // Size 0: a live source.
    int Stat(quint64* size) override;
    // Ends a waiting Open or Read at once; safe from any thread.
    void cancel() override;
    // The answer's "Content-Type".
    QByteArray contentType() const override;
    void setWaitCallback(std::function<void()> callback) override;
    // The last reference deletes the stream at once, on the calling thread.
    quint32 Release() override;

    QString title() const;
    QUrl url() const;
    int metaInterval() const { return m_metaInterval; }
    bool isRunning() const { return m_running; }

    static constexpr int kMaxRedirects = 10;

signals:
    // A new title (the station name at first, then every new "StreamTitle"); the author is
    // empty. Emitted on the network thread for the station name and on the reader's thread for
    // titles found in the stream.
    void TitleChanged(const QString& title);
    // The server's answer has begun, or the request has failed (on the network thread).
    void answered();

public slots:
    void downloadReadyRead();
    void error(QAbstractSocket::SocketError code);
    void metaDataChanged();
    void finished();
    void resendTitle();

private:
    ~myROstream() override;

    void startRequest(const QByteArray& userAgent);
    void readHeader();
    void redirect(const QByteArray& location);
    void endDownload();
    // Has the network thread move the data waiting in the socket into the buffer; any thread.
    void requestRefill();
    void markAnswered();
    void setTitle(const QString& title);
    // With m_mutex held: waits until the buffer holds enough, the download ends, the read is
    // cancelled, the station stalls or clock passes the read's limit.
    void waitForData(qint64 enough, const QElapsedTimer& clock);
    // Moves the audio bytes of the buffer's head into out, stripping metadata blocks.
    void strip(QByteArray* out, quint32 count, QString* newTitle);

    CAudioPlay* const m_audio;
    QNetworkProxy m_proxy;

    // The network thread and the object there that owns the connection's sockets.
    std::unique_ptr<QThread> m_network;
    QObject* m_networkContext = nullptr;

    // Network thread only (after Open has handed the request over).
    QPointer<QTcpSocket> m_socket;
    int m_redirects = 0;
    QByteArray m_header;
    bool m_headerDone = false;
    int m_status = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    std::atomic<int> m_openResult{MediaResult::Ok};

    mutable QMutex m_mutex; // guards the buffer, the title, the address and the answer flag
    QWaitCondition m_dataArrived;
    QByteArray m_buffer;
    QString m_title;
    QByteArray m_contentType;
    QUrl m_url;
    bool m_answered = false;
    bool m_delivered = false; // a read has returned bytes since the open
    qint64 m_readWants = 0;   // bytes the waiting read needs, 0 when none waits
    bool m_stalled = false;   // a read found no byte for a while: the next empty read ends
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_refillPending{false};
    std::atomic<int> m_metaInterval{0};

    // Reader thread only.
    std::function<void()> m_waitCallback; // called while a read waits, without m_mutex
    int m_audioCount = 0;
    int m_metaRemaining = 0;
    QByteArray m_metaBytes;
    QString m_pendingTitle;          // found, not sent yet (null when none)
    qint64 m_titleSentAt = -1000000; // steady clock, ms
    // When the title is sent once more (steady clock, ms); -1 when done.
    std::atomic<qint64> m_titleResendAt{-1};
};
