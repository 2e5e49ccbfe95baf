/*
 * Runs one HTTP request at a time and reports its end through RequestComplete. Service requests
 * and the scanner report are posted through the network manager, downloads go through a CurlReply
 * that fills m_body. Either way attachReply() gives the request an id, replyFinished() judges the
 * transfer, and ReceivedRequest() passes it to the handler for m_requestType. A request that
 * cannot be sent takes the way through failLater() instead. Events that carry an older id are
 * ignored, so a new request may replace one still under way.
 */
#include "cinternet.h"

#include "apppaths.h"
#include "curlreply.h"
#include "database.h"
#include "downloadbody.h"
#include "log.h"
#include "logcategories.h"
#include "proxysettings.h"
#include "requestresult.h"
#include "serviceaddress.h"
#include "servicecipher.h"
#include "sessionhost.h"
#include "statisticsbatch.h"
#include "texthelpers.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <climits>

namespace
{
const char* const kInterfacePath = "/services/playerInterface/interface.php";
const char* const kScannerPath = "/services/playerInterface/interface-scanner.php";
const char* const kAcceptedReply = "<Resp>1</Resp>";
const int kReportLifetimeMs = 1000;
const int kMaxRedirects = 10;
const int kDefaultTransferTimeoutMs = 60000;
// The answer's header must be complete this soon after the request went out.
const int kDefaultHeaderTimeoutMs = 30000;
// Whole transfers: a body kept in memory (service replies, playlists, feeds, logos) and a body
// written to a file (episodes, updates).
const int kDefaultDeadlineSecs = 600;
const int kDefaultSinkDeadlineSecs = 4 * 3600;

// Bound of one service reply (a page of a paged request), in bytes; ini service/max_reply_kb.
const qint64 kDefaultReplyLimitKb = 4096;
// A download slower than this floor fails: bytes per second on average over the time;
// ini service/low_speed_bytes and service/low_speed_s.
const int kDefaultLowSpeedBytes = 1024;
const int kDefaultLowSpeedSecs = 60;

qint64 serviceReplyLimit()
{
    bool ok = false;
    const qint64 kb = AppPaths::iniValue("service/max_reply_kb").toLongLong(&ok);
    // Zero, negative and unreadable values fall back to the default: 4096 * 1024 = 4194304 bytes.
    return (ok && kb > 0 ? kb : kDefaultReplyLimitKb) * 1024;
}

int transferTimeoutMs()
{
    bool ok = false;
    const int ms = AppPaths::iniValue("service/transfer_timeout_ms").toInt(&ok);
    return ok && ms > 0 ? ms : kDefaultTransferTimeoutMs;
}

// A positive number of the ini times factor; fallback when there is none.
int iniPositive(const char* key, int fallback, int factor = 1)
{
    bool ok = false;
    const qint64 value = AppPaths::iniValue(QLatin1String(key)).toLongLong(&ok);
    // The product is formed in 64 bits and then capped: 3000000 s times 1000 becomes INT_MAX
    // milliseconds instead of wrapping to a negative time.
    return int(qMin<qint64>((ok && value > 0 ? value : fallback) * factor, INT_MAX));
}

bool isFetchable(const QUrl& url)
{
    // Redirect targets pass through here as well, so a Location with another scheme, such as file,
    // is not followed.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

// Errors that stand for an HTTP answer with a status of 400 or more, as opposed to a transfer
// that failed.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // The two ranges rely on the order of Qt's error values. Status 400 is reported as
    // ProtocolInvalidOperationError, which lies outside both and is named on its own.
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError);
}

QNetworkRequest makeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    // Qt must not follow redirects by itself: ProcessDownload() counts the hops and checks each
    // target.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs());
    return request;
}

void setStatisticsPending(bool pending)
{
    // The flag has to fall back to false however an upload ends, which is why the destructor,
    // finishFailed() and ProcessPlayInfo() each clear it.
    if (SessionHost* host = SessionHost::instance())
        host->SetUseTimeActive(pending);
}
} // namespace

cInternet::cInternet(QObject* parent) : QObject(parent) {}

cInternet::~cInternet()
{
    // Comes first, so that ending the transfer below cannot call slots of an object that is being
    // destroyed.
    if (m_connection)
        m_connection->disconnect(this);
    // The body goes before the reply, a child.
    if (auto* curl = qobject_cast<CurlReply*>(m_connection.data()))
        curl->abort();
    if (m_underWay && m_requestType == TypePlayInfo)
        setStatisticsPending(false); // the upload ends unanswered; a later one may start
    delete m_manager;                // aborts a transfer still under way
}

QUrl cInternet::serviceUrl(const QString& path)
{
    return serviceAddress(path);
}

QNetworkAccessManager* cInternet::manager()
{
    // Created at first need; a client that does nothing but download through CurlReply gets none.
    if (!m_manager)
        m_manager = new QNetworkAccessManager(this);
    return m_manager;
}

void cInternet::ApplyProxy()
{
    manager()->setProxy(ProxySettings::current());
}

// Makes reply the current request. The finish handler and both timers carry the new id, by which
// they notice later that they are out of date. m_sink must be set before, as armDeadlines() picks
// the deadline by it.
void cInternet::attachReply(QNetworkReply* reply, qint64 limit)
{
    // On a redirect this is where the reply just answered goes, since ProcessDownload() still
    // holds it when it calls startGet().
    dropConnection();
    const int id = ++m_lastId;
    m_requestId = id;
    m_underWay = true;
    m_activeLimit = limit;
    m_aborted = false;
    m_overdue = false;
    m_connection = reply;
    // Queued: the reply has finished emitting before its handling may delete it (or the client).
    connect(
        reply, &QNetworkReply::finished, this, [this, id] { replyFinished(id); },
        Qt::QueuedConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, &cInternet::AnswerStarted);
    connect(reply, &QNetworkReply::readyRead, this, &cInternet::ChunkReady);
    armDeadlines(reply, id);
}

void cInternet::armDeadlines(QNetworkReply* reply, int id)
{
    // Qt reads a header without bound: a server sending header lines without end would keep
    // the transfer and its memory growing for ever. The header gets a time of its own, the
    // whole transfer a deadline besides Qt's inactivity limit.
    const int headerMs = iniPositive("service/header_timeout_ms", kDefaultHeaderTimeoutMs);
    const int deadlineMs =
        m_sink ? iniPositive("service/sink_deadline_s", kDefaultSinkDeadlineSecs, 1000)
               : iniPositive("service/transfer_deadline_s", kDefaultDeadlineSecs, 1000);
    // As parent or context, the reply takes both timers with it when it is deleted. Until then the
    // id check in abortOverdue() covers a reply that has been replaced but still waits for its
    // deletion.
    auto* header = new QTimer(reply);
    header->setSingleShot(true);
    connect(header, &QTimer::timeout, this, [this, id] { abortOverdue(id, "Kopf"); });
    connect(reply, &QNetworkReply::metaDataChanged, header, &QTimer::stop);
    header->start(headerMs);
    // Each redirect comes through attachReply() again, so the deadline counts per hop and not for
    // the whole chain.
    QTimer::singleShot(deadlineMs, reply, [this, id] { abortOverdue(id, "Frist"); });
}

void cInternet::abortOverdue(int id, const char* what)
{
    if (id != m_requestId || !m_connection)
        return;
    qCDebug(lcService).noquote() << QString("Anfrage vom Typ %1 abgebrochen (%2 überschritten): %3")
                                        .arg(m_requestType)
                                        .arg(QLatin1String(what))
                                        .arg(urlForLog(m_connection->url()));
    m_overdue = true;
    m_connection->abort();
}

void cInternet::dropConnection()
{
    if (!m_connection)
        return;
    QNetworkReply* reply = m_connection;
    // The pointer is cleared and the signals are cut before abort(), which may emit finished at
    // once; nothing of the dropped request then reaches this object.
    m_connection = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// For a reply that has ended, hence without the abort() of dropConnection(). Whatever is still
// needed from the reply must be read before this call.
void cInternet::releaseConnection()
{
    if (!m_connection)
        return;
    m_connection->disconnect(this);
    m_connection->deleteLater();
    m_connection = nullptr;
}

// Reports a request that was never sent. The failure goes through the event loop, so
// RequestComplete comes after the starting call has returned, as it does with a real reply. A
// request started in between takes a new id and silences this one.
void cInternet::failLater(const QString& reason)
{
    qCDebug(lcService).noquote() << reason;
    dropConnection();
    const int id = ++m_lastId;
    m_requestId = id;
    m_underWay = true;
    m_success = false;
    QMetaObject::invokeMethod(
        this,
        [this, id] {
            if (id == m_requestId && m_underWay)
                finishFailed();
        },
        Qt::QueuedConnection);
}

void cInternet::finishFailed()
{
    const int type = m_requestType;
    m_success = false;
    releaseConnection();
    if (type == TypePlayInfo)
        setStatisticsPending(false);
    // A report client deletes itself after its end, here as in ProcessReport(), but stays for 1000
    // ms so that slots can still use it.
    if (type == TypeReport)
        QTimer::singleShot(kReportLifetimeMs, this, &QObject::deleteLater);
    complete(type);
}

void cInternet::complete(int type)
{
    // Cleared before the signal, because a slot may start the next request, which sets it again. A
    // slot may also delete this object, so callers touch no member after complete().
    m_underWay = false;
    Q_EMIT RequestComplete(type);
}

void cInternet::completeAtOnce(int type)
{
    m_requestType = type;
    m_success = true;
    // Posted before the signal, after which this object may be gone; the deletion itself waits for
    // the event loop.
    deleteLater();
    complete(type);
}

// Judges an ended transfer. A failed transfer and a status error are kept apart: a 404 with a
// valid header counts as an answer here, and for a download ProcessDownload() then decides by the
// status.
void cInternet::replyFinished(int id)
{
    // The finish was queued, so a newer request may have taken over before it is delivered.
    if (id != m_requestId || !m_connection)
        return;
    QNetworkReply* reply = m_connection;
    m_responseHeader = HttpResponseHeader::fromReply(reply);
    if (m_requestType == TypeDownload) {
        // Picks up what arrived since the last readyRead. For a CurlReply this does nothing, as
        // its body went straight to m_body.
        if (reply->isOpen())
            takeDownloadBody(reply);
        if (m_body)
            m_data = m_body->data();
    } else {
        m_data = reply->isOpen() ? reply->readAll() : QByteArray();
    }
    const auto* curl = qobject_cast<const CurlReply*>(reply);
    // m_aborted also says that the cause is logged already: it keeps the later limit check and the
    // general failure message from logging the same request again.
    if (m_body && m_body->overLimit() && !m_aborted) {
        logOverLimit();
        m_aborted = true;
    }
    if (curl)
        m_replyBufferPeak = qMax(m_replyBufferPeak, curl->bufferPeak());
    if (curl && curl->bodyTooLarge() && !m_aborted) {
        logOverLimit();
        m_aborted = true;
    }
    const QNetworkReply::NetworkError code = reply->error();
    // An answer ended after the part of its body that is kept counts as complete.
    const bool sinkFailed = m_body && m_body->sinkFailed();
    // DownloadAbbrechen() can end with the same error code; without cut() it counts as a failure.
    const bool cut = m_body && m_body->cut() && code == QNetworkReply::OperationCanceledError;
    bool error = sinkFailed || m_aborted ||
                 (code != QNetworkReply::NoError && !cut &&
                  !(m_responseHeader.isValid() && isStatusError(code)));
    if (error && !m_aborted)
        qCDebug(lcService).noquote() << QString("Anfrage vom Typ %1 fehlgeschlagen: %2")
                                            .arg(m_requestType)
                                            .arg(reply->errorString());
    // Downloads are left out because a redirect's status is no success either, yet it has to reach
    // ProcessDownload().
    if (!error && m_requestType != TypeDownload)
        error = !m_responseHeader.isSuccess();
    // The last piece can pass the limit without ChunkReady() having seen it. With a limit of 100,
    // 100 bytes pass and 101 fail; a negative limit switches the check off.
    if (!error && m_activeLimit >= 0 && m_data.size() > m_activeLimit) {
        logOverLimit();
        m_aborted = true;
        error = true;
    }
    ReceivedRequest(id, error);
}

void cInternet::ReceivedRequest(int id, bool error)
{
    if (id != m_requestId)
        return;
    // Set before the handler runs, so that a handler can still lower it, as ProcessSendReply()
    // does when the service did not accept.
    m_success = !error;
    if (error) {
        finishFailed();
        return;
    }
    // Nothing follows the switch, so a handler has to release the connection and call complete()
    // itself, or start a further request as ProcessDownload() does for a redirect.
    switch (m_requestType) {
    case TypeUpdateDB:
        ProcessUpdateDB();
        break;
    case TypeUpdateListen:
        ProcessUpdateListen();
        break;
    case TypeUpdateTopsender:
        ProcessUpdateTopsender();
        break;
    case TypeUpdatePodListen:
        ProcessUpdatePodListen();
        break;
    case TypeUpdateToppodcast:
        ProcessUpdateToppodcast();
        break;
    case TypeUpdatePodcast:
        ProcessUpdatePodcast();
        break;
    case TypeUpdatePodFolgen:
        ProcessUpdatePodFolgen();
        break;
    case TypeVersionCheck:
        ProcessVersionCheck();
        break;
    case TypeUpdateChannel:
        ProcessUpdateChannel();
        break;
    case TypeUpdateSenderRating:
        ProcessUpdateSenderRating();
        break;
    case TypeUpdatePodRating:
        ProcessUpdatePodRating();
        break;
    case TypeUpdateSendungen:
    case TypeUpdateSkinDependSendungen:
        ProcessUpdateSendungen();
        break;
    case TypeSucheSendung:
        ProcessSucheSendung();
        break;
    case TypeDownload:
        ProcessDownload();
        break;
    case TypeReport:
        ProcessReport();
        break;
    case TypePlayInfo:
        ProcessPlayInfo();
        break;
    case TypeSendReply:
        ProcessSendReply();
        break;
    default:
        ProcessUnsupported();
        break;
    }
}

void cInternet::AnswerStarted()
{
    QNetworkReply* reply = m_connection;
    // A CurlReply tells the body of its answers itself, as they begin.
    if (!reply || sender() != reply || m_requestType != TypeDownload || !m_body ||
        qobject_cast<CurlReply*>(reply))
        return;
    m_body->answerBegins(*reply);
}

void cInternet::ChunkReady()
{
    QNetworkReply* reply = m_connection;
    if (!reply || sender() != reply)
        return;
    if (m_requestType == TypeDownload) {
        takeDownloadBody(reply);
        if (m_body && m_body->takeStored())
            Q_EMIT DownloadingProgress(m_body->answerBytes());
        return;
    }
    // Service replies report their progress once they are read.
    if (m_activeLimit >= 0 && reply->bytesAvailable() > m_activeLimit) {
        logOverLimit();
        // Set before abort(), so that replyFinished() takes the request as failed. The body waits
        // unread in the reply until then, which makes bytesAvailable() its whole size so far.
        m_aborted = true;
        reply->abort();
    }
}

void cInternet::takeDownloadBody(QNetworkReply* reply)
{
    // A CurlReply hands its body over as it arrives; another reply is read here.
    if (!m_body || qobject_cast<CurlReply*>(reply))
        return;
    // SendScannerReport() gets here: its type is TypeDownload, but its reply comes from the
    // network manager.
    const QByteArray chunk = reply->readAll();
    if (!chunk.isEmpty() && !m_body->take(chunk.constData(), chunk.size()))
        reply->abort();
}

void cInternet::logOverLimit() const
{
    qCDebug(lcService).noquote() << QString("Antwort auf die Anfrage vom Typ %1 abgebrochen: mehr "
                                            "als %2 Bytes")
                                        .arg(m_requestType)
                                        .arg(m_activeLimit);
}

// Unlike dropConnection() this keeps m_connection and its signals, so the end still reaches
// replyFinished() and the caller gets its RequestComplete.
void cInternet::DownloadAbbrechen()
{
    if (m_connection)
        m_connection->abort();
}

bool cInternet::diskFull() const
{
    // m_body outlives the connection, so this can still be asked once RequestComplete has come.
    return m_body && m_body->diskFull();
}

QString cInternet::getDataString() const
{
    return QString::fromUtf8(m_data);
}

HttpResponseHeader cInternet::lastResponse() const
{
    return HttpResponseHeader::fromReply(m_connection);
}

// Service requests.

void cInternet::PostRequest(const QString& xml)
{
    // The caller must have set m_requestType: it picks the handler for the reply and decides how a
    // failure is wound up.
    bool keyOk = false;
    const QByteArray body = ServiceCipher::encipher(xml.toUtf8(), &keyOk);
    const QUrl url = serviceUrl(kInterfacePath);
    if (!keyOk) {
        failLater("Dienstanfrage nicht gesendet: der Dienstschlüssel ist unbrauchbar");
        return;
    }
    if (!isFetchable(url)) {
        failLater("Dienstanfrage nicht gesendet: kein Dienst-Server eingestellt");
        return;
    }
    ApplyProxy();
    QNetworkRequest request = makeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
    attachReply(manager()->post(request, body), serviceReplyLimit());
}

QByteArray cInternet::readServiceReply(bool* empty, bool progress)
{
    // A running sum over the replies of this client, counted before deciphering: replies of 3000
    // and 2000 bytes report 3000, then 5000.
    m_bytesReceived += m_data.size();
    if (progress)
        Q_EMIT DownloadingProgress(m_bytesReceived);
    *empty = m_data.isEmpty();
    // empty speaks of the raw reply, so callers can tell a missing body from one that deciphers to
    // nothing.
    return *empty ? QByteArray() : ServiceCipher::decipher(m_data);
}

void cInternet::ProcessReport()
{
    releaseConnection();
    QTimer::singleShot(kReportLifetimeMs, this, &QObject::deleteLater);
    complete(TypeReport);
}

void cInternet::ProcessPlayInfo()
{
    bool empty = false;
    const QByteArray reply = readServiceReply(&empty);
    // The sent entries go only when the service confirmed them; after another answer removeSent()
    // is not called.
    if (!empty && reply.contains(kAcceptedReply) && m_statistics)
        m_statistics->removeSent();
    // The batch and the pending flag are cleared before complete(), so a slot finds the upload
    // wound up.
    m_statistics.reset();
    setStatisticsPending(false);
    releaseConnection();
    if (!empty)
        deleteLater();
    complete(TypePlayInfo);
}

void cInternet::ProcessSendReply()
{
    bool empty = false;
    const QByteArray reply = readServiceReply(&empty);
    // A successful HTTP status is not enough here; the deciphered reply must contain the accepting
    // element.
    m_success = !empty && reply.contains(kAcceptedReply);
    releaseConnection();
    complete(TypeSendReply);
}

void cInternet::ProcessUnsupported()
{
    qCDebug(lcService).noquote()
        << QString("Antwort vom Typ %1 wird nicht verarbeitet").arg(m_requestType);
    m_success = false;
    releaseConnection();
    complete(m_requestType);
}

// Plain downloads.

void cInternet::Download(const QString& url, qint64 byteLimit)
{
    // Having no sink also selects the shorter default deadline, 600 s instead of 14400 s.
    Download(url, byteLimit, nullptr);
}

void cInternet::Download(const QString& url, qint64 byteLimit, QIODevice* sink)
{
    m_sink = sink;
    m_overdue = false;
    const QString trimmed = url.trimmed();
    m_byteLimit = byteLimit;
    m_redirectCount = 0;
    // Makes a queued finish or a timeout of the earlier request stale at once, while the state
    // below is rebuilt.
    m_requestId = -1;
    // Must come before m_body is replaced: a CurlReply still under way holds a plain pointer to
    // the old body, lent to it by setBodyTaker().
    dropConnection();
    m_body = std::make_unique<DownloadBody>(byteLimit, sink);
    m_replyBufferPeak = 0;
    m_success = false;
    m_aborted = false;
    m_requestType = TypeDownload;
    const QUrl target(trimmed);
    m_downloadUrl = target;
    if (!isFetchable(target)) {
        failLater(QString("Download abgelehnt: %1").arg(urlForLog(target)));
        return;
    }
    startGet(target);
}

// Serves the first address and each redirect alike; m_body, m_sink and m_byteLimit carry over from
// Download().
void cInternet::startGet(const QUrl& url)
{
    m_downloadUrl = url;
    m_requestType = TypeDownload;
    auto* reply = new CurlReply(makeRequest(url), ProxySettings::current(), this);
    reply->setSpeedFloor(iniPositive("service/low_speed_bytes", kDefaultLowSpeedBytes),
                         iniPositive("service/low_speed_s", kDefaultLowSpeedSecs));
    // A file's answer that announces more than the limit is refused before its body.
    if (m_sink && m_byteLimit >= 0)
        reply->setMaxBodySize(m_byteLimit);
    reply->setBodyTaker(m_body.get());
    attachReply(reply, m_byteLimit);
}

void cInternet::ProcessDownload()
{
    const QString location = m_responseHeader.value("Location").trimmed();
    // Without a Location this is the final answer, and its status alone decides about success.
    if (location.isEmpty()) {
        m_success = m_responseHeader.isSuccess();
        m_result.reset();
        releaseConnection();
        complete(TypeDownload);
        return;
    }
    // Location may be relative: "c.mp3" in an answer for /a/b.mp3 leads to /a/c.mp3. The base is
    // the current reply's address, so the connection must not be released before this.
    const QUrl target = m_connection->url().resolved(QUrl(location));
    // The count goes up before the test, so ten redirects are followed and the eleventh is
    // refused.
    if (++m_redirectCount > kMaxRedirects || !isFetchable(target)) {
        qCDebug(lcService).noquote() << QString("Weiterleitung nicht gefolgt (%1): %2")
                                            .arg(m_redirectCount)
                                            .arg(urlForLog(target));
        m_success = false;
        releaseConnection();
        complete(TypeDownload);
        return;
    }
    m_success = false;
    startGet(target);
}

void cInternet::SendScannerReport(const QString& report)
{
    dropConnection();
    m_sink = nullptr;
    m_body = std::make_unique<DownloadBody>(-1, nullptr);
    // The report runs as a download, so its answer is judged by ProcessDownload() and
    // RequestComplete carries TypeDownload.
    m_requestType = TypeDownload;
    m_success = false;
    QByteArray body = report.toUtf8();
    const int zero = body.indexOf('\0');
    // The report ends at its first zero byte: "ab", a zero byte and "cd" are sent as "ab".
    if (zero >= 0)
        body.truncate(zero);
    const QUrl url = serviceUrl(kScannerPath);
    if (!isFetchable(url)) {
        failLater("Scanner-Bericht nicht gesendet: kein Dienst-Server eingestellt");
        return;
    }
    // This changes the manager for later requests too; PostRequest() puts the configured proxy
    // back through ApplyProxy().
    manager()->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkRequest request = makeRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain; charset=utf-8");
    // The -1 turns off the size check in replyFinished(), matching the limit given to m_body
    // above.
    attachReply(manager()->post(request, body), -1);
}
