#pragma once

#include "answerheaderreader.h"
#include "chunkeddecoder.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>

#include <curl/curl.h>

#include <memory>

class CurlMulti;
class QTimer;

// One GET of an http or https address through libcurl, in the form of a QNetworkReply, driven
// by the event loop of the thread that made it. curl keeps HTTP's rules (interim answers, the
// framing of the body, certificates, the proxy and its login); redirects are not followed, the
// caller follows them. A transfer slower than the speed floor fails.
//
// The answer's status (HttpStatusCodeAttribute, HttpReasonPhraseAttribute) and raw header
// fields are set before metaDataChanged(); an answer with a status of 400 or more is a complete
// answer (error() NoError) with its body. finished() comes exactly once, never from the
// constructor.
class CurlReply : public QNetworkReply
{
    Q_OBJECT

public:
    static constexpr int kMaxHeaderBytes = AnswerHeaderReader::kMaxHeaderBytes;

    // Takes the body as curl hands it over, in place of the reply's buffer: read() then gives
    // nothing, and readyRead() tells that bytes were taken. Its calls come while curl works: it
    // must not touch the reply or its transfer.
    class BodyTaker
    {
    public:
        virtual ~BodyTaker() = default;
        // The header of an answer is complete: the reply's status and fields are set. A
        // further answer (after a proxy's challenge) replaces the one before.
        virtual void answerBegins(const QNetworkReply& reply) = 0;
        // The body's next bytes; false ends the transfer as cancelled (OperationCanceledError).
        virtual bool take(const char* data, qsizetype size) = 0;
    };

    CurlReply(const QNetworkRequest& request, const QNetworkProxy& proxy,
              QObject* parent = nullptr);
    ~CurlReply() override;

    // Before the transfer starts (it starts from the event loop): less than bytesPerSecond on
    // average over seconds fails the transfer (TimeoutError).
    void setSpeedFloor(int bytesPerSecond, int seconds);
    // Before the transfer starts: an answer announcing a longer body fails (bodyTooLarge()).
    void setMaxBodySize(qint64 bytes);
    bool bodyTooLarge() const { return m_tooLarge; }
    // Before the transfer starts; the taker outlives the transfer.
    void setBodyTaker(BodyTaker* taker) { m_taker = taker; }
    // The most body bytes the reply held for reading at once.
    qint64 bufferPeak() const { return m_bufferPeak; }

    // Stops the transfer at once; the reply finishes with OperationCanceledError.
    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    struct EasyCleanup {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct ListCleanup {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    static size_t headerCallback(char* data, size_t size, size_t count, void* self);
    static size_t bodyCallback(char* data, size_t size, size_t count, void* self);
    void start();
    bool configure();
    bool takeHeaderLine(const char* data, qsizetype size);
    bool takeBody(const char* data, qsizetype size);
    // Hands body bytes to the taker; false when it refused them.
    bool hand(const char* data, qsizetype size);
    void applyHeader();
    // Signals what curl's callbacks recorded: the header, then the body.
    void deliver();
    void transferEnded(CURL* easy, CURLcode result);
    NetworkError errorOf(CURLcode result) const;
    void fail(NetworkError code, const QString& text);
    void complete();
    void closeTransfer();

    QNetworkProxy m_proxy;
    int m_floorBytes = 0;
    int m_floorSeconds = 0;
    qint64 m_maxBodySize = -1;

    std::unique_ptr<CURL, EasyCleanup> m_easy;
    std::unique_ptr<curl_slist, ListCleanup> m_fields;
    QPointer<CurlMulti> m_multi; // child
    QTimer* m_idle = nullptr;    // child: the transfer time-out of the request
    QElapsedTimer m_sinceActive; // since curl last handed over bytes
    char m_errorText[CURL_ERROR_SIZE] = {};
    bool m_done = false;
    bool m_tooLarge = false;

    AnswerHeaderReader m_header;
    bool m_headerToAnnounce = false;
    ChunkedDecoder m_chunks;
    NetworkError m_refused = NoError; // an answer the callbacks refused
    QString m_refusal;

    BodyTaker* m_taker = nullptr;
    bool m_takerRefused = false;

    QByteArray m_body; // body bytes, read from m_bodyRead on
    qint64 m_bodyRead = 0;
    qint64 m_bufferPeak = 0;
    bool m_bodyToAnnounce = false;
};
