/*
 * Carries out one HTTP or HTTPS GET with curl and presents it as a QNetworkReply. The constructor
 * queues start(), which checks the address, sets up the handle and adds it to a CurlMulti of its
 * own. curl's callbacks parse the header and pass the body to a taker or into m_body, but they
 * only set flags. deliver() and transferEnded() turn these into signals once curl has returned.
 * Every ending goes through fail() or complete(), where m_done makes sure it happens once.
 */
#include "curlreply.h"

#include "curlmulti.h"

#include <QTimer>

#include <cstring>

namespace
{
// Qt's own default, sent when the request names none.
const char* const kDefaultUserAgent = "Mozilla/5.0";
// Used for the request and for redirects alike, so curl itself refuses other schemes too.
const char* const kProtocols = "http,https";
// curl's receive buffer: larger reads, fewer calls.
const long kReceiveBufferBytes = 128 * 1024;

bool isSecure(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}
} // namespace

CurlReply::CurlReply(const QNetworkRequest& request, const QNetworkProxy& proxy, QObject* parent)
    : QNetworkReply(parent), m_proxy(proxy)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    // Unbuffered keeps QIODevice from holding a second copy: unread bytes stay in m_body until
    // readData takes them.
    QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_sinceActive.start();
    // The caller connects to the reply after it was made: nothing happens before.
    QMetaObject::invokeMethod(this, &CurlReply::start, Qt::QueuedConnection);
}

CurlReply::~CurlReply()
{
    closeTransfer();
}

void CurlReply::setSpeedFloor(int bytesPerSecond, int seconds)
{
    m_floorBytes = bytesPerSecond;
    m_floorSeconds = seconds;
}

void CurlReply::setMaxBodySize(qint64 bytes)
{
    m_maxBodySize = bytes;
}

void CurlReply::start()
{
    // abort() may have been called between construction and this queued call.
    if (m_done)
        return;
    const QUrl address = url();
    if (address.host().isEmpty() ||
        (!isSecure(address) &&
         address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive))) {
        fail(ProtocolUnknownError, tr("Protocol \"%1\" is unknown").arg(address.scheme()));
        return;
    }
    m_easy.reset(curl_easy_init());
    if (!m_easy || !configure()) {
        fail(UnknownNetworkError, tr("The transfer could not be set up"));
        return;
    }
    const int idleMs = request().transferTimeout();
    if (idleMs > 0) {
        // Bytes that arrive only note the time; the timer looks at it when it runs out.
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, [this, idleMs] {
            // With a limit of 30 s and the last bytes at 20 s, the timer runs out at 30 s, finds
            // 10 s of silence and starts again for the remaining 20 s. The transfer fails at 50 s
            // if nothing more comes.
            const qint64 idle = m_sinceActive.elapsed();
            if (idle < idleMs)
                m_idle->start(int(idleMs - idle));
            else
                fail(TimeoutError, tr("Transfer timed out"));
        });
        // Restarted so that the wait between construction and this call does not count as silence.
        m_sinceActive.start();
        m_idle->start(idleMs);
    }
    m_multi = new CurlMulti(this);
    connect(m_multi, &CurlMulti::advanced, this, &CurlReply::deliver);
    connect(m_multi, &CurlMulti::finished, this, &CurlReply::transferEnded);
    if (!m_multi->add(m_easy.get()))
        fail(UnknownNetworkError, tr("The transfer could not be set up"));
}

// Returns false as soon as a header or an option can't be set, and start() then fails the reply.
// Redirects are not followed: a 3xx answer reaches the caller like any other.
bool CurlReply::configure()
{
    CURL* easy = m_easy.get();
    const QByteArray address = url().toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    const QNetworkRequest& asked = request();
    QByteArray proxy;
    if (m_proxy.type() == QNetworkProxy::HttpProxy) {
        QUrl proxyUrl;
        proxyUrl.setScheme(QStringLiteral("http"));
        proxyUrl.setHost(m_proxy.hostName());
        proxyUrl.setPort(m_proxy.port());
        proxy = proxyUrl.toEncoded();
    }
    QList<QByteArray> fieldTexts;
    for (const QByteArray& name : asked.rawHeaderList())
        fieldTexts.append(name + ": " + asked.rawHeader(name));
    // Bodies are taken as they are sent: curl decodes no content coding.
    if (!asked.hasRawHeader("Accept-Encoding"))
        fieldTexts.append("Accept-Encoding: identity");
    for (const QByteArray& field : fieldTexts) {
        // On failure curl returns null and leaves the old list as it was, still owned by m_fields.
        curl_slist* fields = curl_slist_append(m_fields.get(), field.constData());
        if (!fields)
            return false;
        // Appending returns the same head again, so reset() without this release would free the
        // list that was just extended.
        m_fields.release(); // the list's head stays where it was
        m_fields.reset(fields);
    }

    bool ok = true;
    // After the first failure the remaining options are skipped. The value goes into a variadic
    // call, so its type must be exactly what curl expects: numbers have to be long, hence the L
    // suffixes and casts.
    const auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, address.constData());
    set(CURLOPT_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    // An aborted transfer does not wait for a name lookup still under way.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // The chunks come as they are sent: a body whose last chunk arrived is complete, also
    // when the close follows before the empty line.
    set(CURLOPT_HTTP_TRANSFER_DECODING, 0L);
    set(CURLOPT_ERRORBUFFER, m_errorText);
    set(CURLOPT_HEADERFUNCTION, &CurlReply::headerCallback);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &CurlReply::bodyCallback);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    if (!asked.hasRawHeader("User-Agent"))
        set(CURLOPT_USERAGENT, kDefaultUserAgent);
    if (m_fields)
        set(CURLOPT_HTTPHEADER, m_fields.get());
    // An empty proxy text keeps curl from taking one from the environment.
    set(CURLOPT_PROXY, proxy.constData());
    set(CURLOPT_NOPROXY, "");
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Credentials are set only when a proxy is in use and has a user name.
    if (!proxy.isEmpty() && !m_proxy.user().isEmpty()) {
        set(CURLOPT_PROXYUSERNAME, m_proxy.user().toUtf8().constData());
        set(CURLOPT_PROXYPASSWORD, m_proxy.password().toUtf8().constData());
        set(CURLOPT_PROXYAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST | CURLAUTH_NTLM);
    }
    // The floor needs both values: a rate without a period, or the reverse, sets no limit.
    if (m_floorBytes > 0 && m_floorSeconds > 0) {
        set(CURLOPT_LOW_SPEED_LIMIT, long(m_floorBytes));
        set(CURLOPT_LOW_SPEED_TIME, long(m_floorSeconds));
    }
    // A negative size means no limit is set.
    if (m_maxBodySize >= 0)
        set(CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_maxBodySize));
    return ok;
}

size_t CurlReply::headerCallback(char* data, size_t size, size_t count, void* self)
{
    // curl ends the transfer when a callback returns another count than it was given. Returning 0
    // is how a refused header line stops it.
    const size_t bytes = size * count;
    return static_cast<CurlReply*>(self)->takeHeaderLine(data, qsizetype(bytes)) ? bytes : 0;
}

size_t CurlReply::bodyCallback(char* data, size_t size, size_t count, void* self)
{
    const size_t bytes = size * count;
    return static_cast<CurlReply*>(self)->takeBody(data, qsizetype(bytes)) ? bytes : 0;
}

bool CurlReply::takeHeaderLine(const char* data, qsizetype size)
{
    m_sinceActive.restart();
    switch (m_header.take(data, size)) {
    case AnswerHeaderReader::Result::Invalid:
        // The reason is only noted here, since curl is still running. transferEnded() raises the
        // error later.
        m_refused = ProtocolFailure;
        m_refusal = m_header.failure();
        return false;
    case AnswerHeaderReader::Result::Complete:
        applyHeader();
        return true;
    case AnswerHeaderReader::Result::More:
        return true;
    }
    return true;
}

void CurlReply::applyHeader()
{
    // A further answer (after a proxy's challenge) replaces the one before, body and all.
    for (const QByteArray& name : rawHeaderList())
        setRawHeader(name, QByteArray());
    // Bytes of the earlier answer must not run into the new one, and the chunk decoder must start
    // from its first state again.
    m_body.clear();
    m_bodyRead = 0;
    m_chunks = ChunkedDecoder();
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_header.statusCode());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_header.reasonPhrase());
    for (const AnswerHeaderReader::Field& field : m_header.fields())
        setRawHeader(field.first, field.second);
    // Only noted, because slots must not run inside curl's callback. The taker below is called
    // directly and does run inside it.
    m_headerToAnnounce = true;
    if (m_taker)
        m_taker->answerBegins(*this);
}

bool CurlReply::takeBody(const char* data, qsizetype size)
{
    m_sinceActive.restart();
    if (m_header.isChunked()) {
        // The body arrives with its chunk framing, as curl's own decoding is switched off.
        // decode() calls hand() for the pieces of content.
        if (!m_chunks.decode(data, size, [this](const char* piece, qsizetype length) {
                return hand(piece, length);
            })) {
            // decode() also fails when hand() refuses a piece. Only without such a refusal is the
            // framing itself to blame.
            if (!m_takerRefused) {
                m_refused = ProtocolFailure;
                m_refusal = tr("The server sent a broken chunk");
            }
            return false;
        }
        return true;
    }
    return hand(data, size);
}

// With a taker the bytes go straight to it and m_body stays empty; otherwise they wait there for
// readData. Returns false only when the taker refuses, which stops the transfer.
bool CurlReply::hand(const char* data, qsizetype size)
{
    if (m_taker) {
        m_takerRefused = !m_taker->take(data, size);
        m_bodyToAnnounce = m_bodyToAnnounce || (!m_takerRefused && size > 0);
        return !m_takerRefused;
    }
    m_body.append(data, size);
    // Records the highest number of unread bytes, not the size of m_body, which may still hold
    // bytes already read.
    m_bufferPeak = qMax(m_bufferPeak, m_body.size() - m_bodyRead);
    m_bodyToAnnounce = m_bodyToAnnounce || m_body.size() > m_bodyRead;
    return true;
}

void CurlReply::deliver()
{
    if (m_done)
        return;
    // A slot may delete or abort the reply, so both are checked between the two signals. The
    // header is announced before the body.
    const QPointer<CurlReply> self(this);
    if (m_headerToAnnounce) {
        m_headerToAnnounce = false;
        Q_EMIT metaDataChanged();
        if (!self || m_done)
            return;
    }
    if (m_bodyToAnnounce) {
        m_bodyToAnnounce = false;
        Q_EMIT readyRead();
    }
}

void CurlReply::transferEnded(CURL* easy, CURLcode result)
{
    if (easy != m_easy.get() || m_done)
        return;
    const QPointer<CurlReply> self(this);
    // Header and body from the last read are announced first, so readers see them before the reply
    // finishes.
    deliver();
    if (!self || m_done)
        return;
    // A refusal in a callback reaches this point as a plain write error from curl. The noted
    // reasons are therefore looked at before the result code.
    if (m_takerRefused) {
        fail(OperationCanceledError, tr("Operation canceled"));
    } else if (m_refused != NoError) {
        fail(m_refused, m_refusal);
    } else if (result == CURLE_OK ||
               (result == CURLE_PARTIAL_FILE && m_header.isChunked() && m_chunks.lastChunkSeen())) {
        // A chunked body whose last chunk was seen counts as whole even if the connection closed
        // early. Without chunking the same result code ends as RemoteHostClosedError.
        complete();
    } else {
        // Set before fail(), whose signals may lead to a look at it. The error code alone would
        // not tell, as errorOf() has no case for the size limit and gives UnknownNetworkError.
        m_tooLarge = result == CURLE_FILESIZE_EXCEEDED;
        fail(errorOf(result), m_errorText[0] ? QString::fromLocal8Bit(m_errorText)
                                             : QString::fromLatin1(curl_easy_strerror(result)));
    }
}

QNetworkReply::NetworkError CurlReply::errorOf(CURLcode result) const
{
    const bool viaProxy = m_proxy.type() == QNetworkProxy::HttpProxy;
    long connectCode = 0;
    // Asks the easy handle, so this must run before closeTransfer() frees it. A 407 on the tunnel
    // request is decided first, whatever result code curl gave.
    curl_easy_getinfo(m_easy.get(), CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (connectCode == 407)
        return ProxyAuthenticationRequiredError;
    switch (result) {
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ProxyNotFoundError;
    case CURLE_COULDNT_RESOLVE_HOST:
        return HostNotFoundError;
    case CURLE_COULDNT_CONNECT:
        return viaProxy ? ProxyConnectionRefusedError : ConnectionRefusedError;
    case CURLE_OPERATION_TIMEDOUT:
        return TimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return SslHandshakeFailedError;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return RemoteHostClosedError;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
        return ProtocolFailure;
    default:
        return UnknownNetworkError;
    }
}

void CurlReply::abort()
{
    if (m_done)
        return;
    fail(OperationCanceledError, tr("Operation canceled"));
}

void CurlReply::fail(NetworkError code, const QString& text)
{
    if (m_done)
        return;
    // Set before anything else, so that an abort() from a slot below returns at once.
    m_done = true;
    closeTransfer();
    setError(code, text);
    // Only a cancelled reply is closed. After other errors the bytes that had arrived can still be
    // read.
    if (code == OperationCanceledError)
        QNetworkReply::close(); // as Qt's replies: an aborted body is not read
    setFinished(true);
    Q_EMIT errorOccurred(code);
    Q_EMIT finished();
}

void CurlReply::complete()
{
    if (m_done)
        return;
    m_done = true;
    closeTransfer();
    setFinished(true);
    Q_EMIT readChannelFinished();
    Q_EMIT finished();
}

// Also runs from the destructor, and may run again after an ending: the pointers are then null and
// nothing happens.
void CurlReply::closeTransfer()
{
    if (m_idle)
        m_idle->stop();
    // The easy handle must leave the multi handle before it is freed in the next step.
    if (m_multi && m_easy)
        m_multi->remove(m_easy.get());
    m_easy.reset();
    if (m_multi) {
        // The multi handle may be reporting right now.
        m_multi->disconnect(this);
        m_multi->deleteLater();
        m_multi = nullptr;
    }
}

qint64 CurlReply::bytesAvailable() const
{
    return m_body.size() - m_bodyRead + QNetworkReply::bytesAvailable();
}

qint64 CurlReply::readData(char* data, qint64 maxSize)
{
    // Nothing unread gives 0 rather than an error, also while more is still to come.
    const qint64 count = qMin<qint64>(maxSize, m_body.size() - m_bodyRead);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_body.constData() + m_bodyRead, size_t(count));
    m_bodyRead += count;
    // The bytes read are dropped once they are the larger part: reading stays linear.
    if (m_bodyRead == m_body.size()) {
        m_body.clear();
        m_bodyRead = 0;
    } else if (m_bodyRead * 2 > m_body.size()) {
        // With 100 bytes held and 40 read, 80 is not above 100 and nothing moves. After 20 more,
        // 120 is above 100: the first 60 bytes go and 40 remain, read from position 0.
        m_body.remove(0, m_bodyRead);
        m_bodyRead = 0;
    }
    return count;
}

qint64 CurlReply::writeData(const char*, qint64)
{
    // The reply is for reading only, so any attempt to write reports an error.
    return -1;
}
