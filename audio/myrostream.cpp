#include "myrostream.h"

#include "caudioplay.h"
#include "icymetadata.h"
#include "logcategories.h"
#include "proxysettings.h"
#include "texthelpers.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QThread>

#include <chrono>
#include <limits>
#include <utility>

namespace
{

// The first read of a connection waits for what it asks, at most this much; a later read only
// until some data is there (the sound is back soon after a station sends again).
constexpr int kFirstReadBytes = 32000;
// Received bytes are fetched from the socket only while the buffer holds less than this (or a
// read waits); the rest stays in the socket until the reader runs low.
constexpr int kRefillBelow = kFirstReadBytes;
// A read that waits hands the reader its wait callback this often.
constexpr int kWaitStepMs = 100;
constexpr int kReadWaitLimitMs = 29999;
// A station that sends no byte for this long while a read waits has stalled: the stream ends
// once its buffer is read (the channel player then connects again).
constexpr int kStallMs = 10000;
constexpr int kOpenAnswerMs = 500;
constexpr qint64 kTitleResendMs = 3000;
// A stream may send a new title in every metadata block: titles go out at most this often, the
// latest one winning.
constexpr qint64 kTitleIntervalMs = 250;
// The read buffer of an encrypted socket (a plain one reads unbuffered).
constexpr qint64 kSocketReadBuffer = 64 * 1024;
constexpr int kMaxHeaderBytes = 64 * 1024;
// A plain connection reads unbuffered: once it has announced data, it announces nothing more
// (and does not wake the network thread) until the stream reads, so the data waits in the
// system's socket buffer while the stream's buffer holds enough.
constexpr QIODevice::OpenMode kPlainOpenMode = QIODevice::ReadWrite | QIODevice::Unbuffered;
constexpr int kGrowthPollMs = 100;
const char* const kUserAgent = "WinampMPEG/5.09";
const char* const kRedirectUserAgent = "quillmere-Player/3.1.8";

// The least a read of the socket asks for, so that an unbuffered socket reads (and so finds
// the end of the connection) even when it announces nothing.
constexpr qint64 kMinRead = 16 * 1024;

// What the socket holds now (at least kMinRead, at most `limit`). Never "all there is": from a
// sender faster than this thread such a read would not return and would grow without bound.
QByteArray readAvailable(QTcpSocket* socket, qint64 limit)
{
    return socket->read(qMin(limit, qMax(socket->bytesAvailable(), kMinRead)));
}

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int resultOfStatus(int status)
{
    switch (status) {
    case 401:
    case 403:
    case 407:
        return MediaResult::AccessDenied;
    case 404:
    case 410:
        return MediaResult::NotFound;
    default:
        return MediaResult::Fail;
    }
}

} // namespace

myROstream::myROstream(CAudioPlay* audio) : m_audio(audio), m_network(std::make_unique<QThread>())
{
    m_proxy = ProxySettings::current();
    m_network->setObjectName(QStringLiteral("myROstream"));
    m_networkContext = new QObject;
    m_networkContext->moveToThread(m_network.get());
    m_network->start();
}

myROstream::~myROstream()
{
    qCDebug(lcAudio) << "myROstream::~myROstream";
    // The sockets are deleted with their owner on the network thread as it ends; nothing of
    // the connection runs once the thread has been joined.
    Q_ASSERT(QThread::currentThread() != m_network.get());
    m_networkContext->deleteLater();
    m_network->quit();
    m_network->wait();
}

quint32 myROstream::Release()
{
    qCDebug(lcAudio) << "myROstream::Release";
    const quint32 left = --m_refCount;
    if (left == 0)
        delete this;
    return left;
}

QString myROstream::title() const
{
    QMutexLocker locker(&m_mutex);
    return m_title;
}

QByteArray myROstream::contentType() const
{
    QMutexLocker locker(&m_mutex);
    return m_contentType;
}

QUrl myROstream::url() const
{
    QMutexLocker locker(&m_mutex);
    return m_url;
}

int myROstream::Open(const QString& address)
{
    qCDebug(lcAudio) << "myROstream::Open" << urlForLog(address);
    const QUrl url(address.trimmed());
    {
        QMutexLocker locker(&m_mutex);
        m_url = url;
        m_buffer.clear();
        m_answered = false;
        m_delivered = false;
        m_stalled = false;
    }
    const QString scheme = url.scheme().toLower();
    if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        m_running = false;
        return MediaResult::Refused;
    }
    m_running = true;
    m_openResult = MediaResult::Ok;
    QMetaObject::invokeMethod(
        m_networkContext,
        [this] {
            m_redirects = 0;
            startRequest(kUserAgent);
        },
        Qt::QueuedConnection);

    // Let the connection answer, but not for longer than half a second.
    QMutexLocker locker(&m_mutex);
    const QDeadlineTimer deadline(kOpenAnswerMs);
    while (!m_answered && !m_cancelled && !deadline.hasExpired())
        m_dataArrived.wait(&m_mutex, deadline);
    m_titleResendAt = steadyMs() + kTitleResendMs;
    if (m_cancelled)
        return MediaResult::Fail;
    return m_running || !m_buffer.isEmpty() ? MediaResult::Ok : m_openResult.load();
}

void myROstream::startRequest(const QByteArray& userAgent)
{
    m_header.clear();
    m_headerDone = false;
    m_status = 0;
    m_headers.clear();

    const bool secure = url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // A plain connection needs no TLS: loading the TLS back end would hold up the first sound.
    QTcpSocket* socket =
        secure ? new QSslSocket(m_networkContext) : new QTcpSocket(m_networkContext);
    if (secure)
        socket->setReadBufferSize(kSocketReadBuffer);
    // Slots of this stream, run on the network thread that owns the socket.
    connect(socket, &QTcpSocket::readyRead, m_networkContext, [this] { downloadReadyRead(); });
    connect(socket, &QTcpSocket::errorOccurred, m_networkContext,
            [this, socket](QAbstractSocket::SocketError code) {
                if (socket == m_socket)
                    error(code);
            });
    connect(socket, &QTcpSocket::disconnected, m_networkContext, [this, socket] {
        if (socket == m_socket)
            finished();
    });
    m_socket = socket;

    const QUrl url = this->url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray host =
        url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1();
    const quint16 port = quint16(url.port(secure ? 443 : 80));

    QByteArray request;
    const bool viaProxy =
        m_proxy.type() == QNetworkProxy::HttpProxy && !m_proxy.hostName().isEmpty();
    if (viaProxy && !secure) {
        // A plain request through an HTTP proxy names the whole address.
        socket->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        target = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
        if (!m_proxy.user().isEmpty())
            request +=
                "Proxy-Authorization: Basic " +
                (m_proxy.user() + QLatin1Char(':') + m_proxy.password()).toUtf8().toBase64() +
                "\r\n";
        socket->connectToHost(m_proxy.hostName(), m_proxy.port(), kPlainOpenMode);
    } else {
        // Encrypted requests go through the proxy's tunnel, when there is one.
        socket->setProxy(viaProxy ? m_proxy : QNetworkProxy(QNetworkProxy::NoProxy));
        if (secure)
            static_cast<QSslSocket*>(socket)->connectToHostEncrypted(url.host(), port);
        else
            socket->connectToHost(url.host(), port, kPlainOpenMode);
    }
    request = "GET " + target + " HTTP/1.0\r\n" + "Host: " + host + "\r\n" +
              "User-Agent: " + userAgent + "\r\n" + "Icy-MetaData: 1\r\n" +
              "Accept-Encoding: identity\r\n" + "Accept-Language: *\r\n" + "Accept: */*\r\n" +
              request + "\r\n";
    // An encrypted socket keeps the request until it is connected; an unbuffered one writes
    // only to a connected socket.
    if (secure)
        socket->write(request);
    else
        connect(socket, &QTcpSocket::connected, m_networkContext,
                [socket, request] { socket->write(request); });
}

void myROstream::downloadReadyRead()
{
    m_refillPending = false;
    QTcpSocket* socket = m_socket;
    if (!socket)
        return;
    if (!m_headerDone)
        readHeader();
    if (m_headerDone && socket == m_socket && m_running) {
        QMutexLocker locker(&m_mutex);
        // While the buffer holds enough, arriving data stays in the socket, which then reads
        // nothing more, and this thread sleeps until the reader runs low.
        if (m_buffer.size() < kRefillBelow || m_readWants > 0) {
            const QByteArray received = readAvailable(socket, std::numeric_limits<qint64>::max());
            m_buffer += received;
            m_stalled = m_stalled && received.isEmpty();
            // A waiting read wakes once it can go on, not for every piece that comes in.
            if (m_buffer.size() >= m_readWants)
                m_dataArrived.wakeAll();
        }
    }
    // An unbuffered socket finds the end of the connection as it reads, without a signal.
    if (socket == m_socket && socket->state() == QAbstractSocket::UnconnectedState)
        finished();
}

void myROstream::requestRefill()
{
    if (m_running && !m_refillPending.exchange(true))
        QMetaObject::invokeMethod(
            m_networkContext, [this] { downloadReadyRead(); }, Qt::QueuedConnection);
}

void myROstream::readHeader()
{
    m_header += readAvailable(m_socket, kMaxHeaderBytes + 1 - m_header.size());
    int end = m_header.indexOf("\r\n\r\n");
    int separator = 4;
    if (end < 0) {
        end = m_header.indexOf("\n\n");
        separator = 2;
    }
    if (end < 0) {
        if (m_header.size() > kMaxHeaderBytes) {
            m_openResult = MediaResult::BadFormat;
            endDownload();
        }
        return;
    }
    const QByteArray body = m_header.mid(end + separator);
    const QList<QByteArray> lines = m_header.left(end).split('\n');
    m_header.clear();
    m_headerDone = true;

    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    const QByteArray protocol = statusLine.value(0);
    m_status = statusLine.value(1).toInt();
    QByteArray location;
    for (int i = 1; i < lines.size(); ++i) {
        const int colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        m_headers.append({name, value});
        if (name == "location")
            location = value;
    }
    if (!protocol.startsWith("HTTP/") && protocol != "ICY") {
        qCDebug(lcAudio) << "myROstream: not an HTTP answer" << lines.value(0);
        m_openResult = MediaResult::BadFormat;
        endDownload();
        return;
    }
    if (m_status >= 300 && m_status < 400 && !location.isEmpty()) {
        redirect(location);
        return;
    }
    if (m_status < 200 || m_status >= 300) {
        qCDebug(lcAudio) << "myROstream::error" << m_status << urlForLog(url());
        m_openResult = resultOfStatus(m_status);
        endDownload();
        return;
    }
    metaDataChanged();
    {
        QMutexLocker locker(&m_mutex);
        for (const auto& header : qAsConst(m_headers))
            if (header.first == "content-type")
                m_contentType = header.second;
    }
    if (!body.isEmpty()) {
        QMutexLocker locker(&m_mutex);
        m_buffer += body;
        m_dataArrived.wakeAll();
    }
    markAnswered();
}

void myROstream::markAnswered()
{
    {
        QMutexLocker locker(&m_mutex);
        m_answered = true;
        m_dataArrived.wakeAll();
    }
    emit answered();
}

void myROstream::redirect(const QByteArray& location)
{
    const QUrl target = url().resolved(QUrl::fromEncoded(location));
    qCDebug(lcAudio) << "redirect to" << urlForLog(target);
    const QString scheme = target.scheme().toLower();
    if (++m_redirects > kMaxRedirects ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        target.host().isEmpty()) {
        qCDebug(lcAudio) << "myROstream: redirect refused" << urlForLog(target);
        m_openResult = MediaResult::Refused;
        endDownload();
        return;
    }
    if (QTcpSocket* old = m_socket) {
        old->disconnect(m_networkContext);
        old->abort();
        old->deleteLater();
    }
    {
        QMutexLocker locker(&m_mutex);
        m_url = target;
    }
    startRequest(kRedirectUserAgent);
}

void myROstream::metaDataChanged()
{
    qCDebug(lcAudio) << "myROstream::metaDataChanged" << m_status;
    for (const auto& header : qAsConst(m_headers)) {
        qCDebug(lcAudio) << header.first << header.second;
        if (header.first == "icy-metaint")
            m_metaInterval = qMax(0, header.second.toInt());
        else if (header.first == "icy-name")
            setTitle(IcyMetadata::decodeText(header.second).left(IcyMetadata::kMaxTitleLength));
    }
}

void myROstream::finished()
{
    QTcpSocket* socket = m_socket;
    if (!socket)
        return;
    qCDebug(lcAudio) << "myROstream::finished" << socket->errorString() << urlForLog(url());
    if (!m_headerDone)
        readHeader();
    if (m_headerDone && m_running) {
        // Everything the server sent before it closed is kept, beyond the cap.
        QMutexLocker locker(&m_mutex);
        m_buffer += socket->readAll();
    } else if (!m_headerDone && m_openResult == MediaResult::Ok) {
        m_openResult = MediaResult::IoError;
    }
    if (socket == m_socket)
        endDownload();
}

void myROstream::error(QAbstractSocket::SocketError code)
{
    QTcpSocket* socket = m_socket;
    qCDebug(lcAudio) << "myROstream::error" << code << (socket ? socket->errorString() : "no reply")
                     << urlForLog(url());
    if (!socket || code == QAbstractSocket::RemoteHostClosedError)
        return; // the end of a download: finished() follows
    if (socket->state() == QAbstractSocket::UnconnectedState || !m_headerDone) {
        if (m_openResult == MediaResult::Ok)
            m_openResult = code == QAbstractSocket::SocketTimeoutError ? MediaResult::Timeout
                                                                       : MediaResult::IoError;
        socket->abort();
        endDownload();
    }
}

void myROstream::endDownload()
{
    m_running = false;
    markAnswered();
}

void myROstream::setTitle(const QString& title)
{
    {
        QMutexLocker locker(&m_mutex);
        m_title = title;
    }
    emit TitleChanged(title);
}

void myROstream::resendTitle()
{
    const QString text = title();
    if (!text.isEmpty())
        emit TitleChanged(text);
}

void myROstream::cancel()
{
    m_cancelled = true;
    QMutexLocker locker(&m_mutex);
    m_dataArrived.wakeAll();
}

void myROstream::setWaitCallback(std::function<void()> callback)
{
    m_waitCallback = std::move(callback);
}

int myROstream::Read(void* buffer, quint32 count, quint32* read)
{
    if (read)
        *read = 0;
    QByteArray out;
    QString newTitle;
    bool titleFound = false;
    {
        QMutexLocker locker(&m_mutex);
        QElapsedTimer clock;
        clock.start();
        // Bytes that hold only metadata deliver nothing: the read waits on for audio.
        while (out.isEmpty() && count > 0) {
            waitForData(m_delivered ? 1 : qMin<qint64>(count, kFirstReadBytes), clock);
            if (m_cancelled)
                break;
            strip(&out, count, &newTitle);
            if (!m_running || m_stalled || clock.elapsed() > kReadWaitLimitMs)
                break;
        }
        m_delivered = m_delivered || !out.isEmpty();
        titleFound = !newTitle.isNull() && newTitle != m_title;
        if (titleFound) {
            m_title = newTitle;
            m_pendingTitle = newTitle;
        }
        // Data left in the socket comes in once the buffer runs low.
        if (m_buffer.size() < kRefillBelow)
            requestRefill();
    }
    if (!m_pendingTitle.isNull() && steadyMs() - m_titleSentAt >= kTitleIntervalMs) {
        m_titleSentAt = steadyMs();
        emit TitleChanged(std::exchange(m_pendingTitle, QString()));
    }
    if (!out.isEmpty()) {
        memcpy(buffer, out.constData(), size_t(out.size()));
        if (read)
            *read = quint32(out.size());
        if (m_audio)
            m_audio->setBroadcast(true);
    }
    const qint64 resendAt = m_titleResendAt;
    if (resendAt >= 0 && steadyMs() > resendAt && m_titleResendAt.exchange(-1) >= 0)
        resendTitle();
    return out.isEmpty() ? MediaResult::Pending : MediaResult::Ok;
}

void myROstream::waitForData(qint64 enough, const QElapsedTimer& clock)
{
    if (m_buffer.size() >= enough || !m_running || m_cancelled || m_stalled)
        return;
    QElapsedTimer quiet; // since the last byte came
    quiet.start();
    qint64 had = m_buffer.size();
    m_readWants = enough;
    requestRefill();
    while (m_buffer.size() < enough && m_running && !m_cancelled &&
           clock.elapsed() <= kReadWaitLimitMs && quiet.elapsed() <= kStallMs) {
        if (!m_dataArrived.wait(&m_mutex, kWaitStepMs) && m_waitCallback) {
            m_mutex.unlock();
            m_waitCallback();
            m_mutex.lock();
        }
        if (m_buffer.size() != had) {
            had = m_buffer.size();
            quiet.restart();
        }
    }
    m_stalled = quiet.elapsed() > kStallMs && m_buffer.size() < enough;
    m_readWants = 0;
    qCDebug(lcAudio) << "myROstream::Read delay..." << clock.elapsed();
}

void myROstream::strip(QByteArray* out, quint32 count, QString* newTitle)
{
    const int interval = m_metaInterval;
    const char* data = m_buffer.constData();
    const qint64 size = m_buffer.size();
    qint64 at = 0;
    out->reserve(int(qMin<qint64>(count, size)));
    while (at < size && quint32(out->size()) < count) {
        if (m_metaRemaining > 0) {
            const qint64 run = qMin<qint64>(size - at, m_metaRemaining);
            m_metaBytes.append(data + at, run);
            m_metaRemaining -= int(run);
            at += run;
            if (m_metaRemaining == 0 && !m_metaBytes.isEmpty()) {
                qCDebug(lcAudio) << "myROstream metadata" << m_metaBytes;
                if (const auto title = IcyMetadata::streamTitle(m_metaBytes))
                    *newTitle = *title;
            }
            continue;
        }
        if (interval > 0 && m_audioCount >= interval) {
            // The length byte of a metadata block, in units of 16 bytes.
            m_metaRemaining = quint8(data[at]) * 16;
            if (m_metaRemaining > 0)
                m_metaBytes.clear();
            m_audioCount = 0;
            ++at;
            continue;
        }
        qint64 run = qMin<qint64>(size - at, count - quint32(out->size()));
        if (interval > 0)
            run = qMin<qint64>(run, interval - m_audioCount);
        out->append(data + at, run);
        m_audioCount += int(run);
        at += run;
    }
    m_buffer.remove(0, at);
}

int myROstream::Seek(qint64 offset, int origin, quint64* newPosition)
{
    qCDebug(lcAudio) << "myROstream::Seek" << origin << offset;
    if (origin < Begin || origin > End)
        return MediaResult::InvalidArg;
    if (newPosition)
        *newPosition = 0;
    return MediaResult::Ok;
}

int myROstream::Stat(quint64* size)
{
    qCDebug(lcAudio) << "CROStream::Stat called";
    if (!size)
        return MediaResult::InvalidArg;
    *size = 0;
    return MediaResult::Ok;
}
