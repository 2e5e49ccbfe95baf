#pragma once

#include "httpresponseheader.h"
#include "requestresult.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class DownloadBody;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class StatisticsBatch;
class XmlDefaultHandler;
struct XmlReadResult;

// The one client of the web service and of plain HTTP downloads. An object carries one request
// at a time: its creator connects RequestComplete(int), calls one request operation and reads
// the outcome in its slot. Every request ends in exactly one RequestComplete(int) carrying the
// request's type code, on success and on failure (a paged request or a redirected download only
// after its last page or final answer). The reply arrives through the event loop of the thread
// that created the object; all calls must be made on that thread.
//
// Who deletes the object after RequestComplete(int):
// - reports (type 11): the object itself, 1000 ms later, also after a failure;
// - downloads, scanner report (10), forms (14), a channel's programme (9), one channel (15):
//   the creator;
// - every other type: the object itself after a processed reply; the creator after a failure
//   or a reply of a type this client does not process.
// A slot of DownloadingProgress(qint64) may call DownloadAbbrechen() but must not delete the
// object.
class cInternet : public QObject
{
    Q_OBJECT

public:
    // Request type codes, the argument of RequestComplete(int).
    enum RequestType : int {
        TypeUpdateDB = 0,
        TypeUpdateListen = 1,
        TypeUpdateTopsender = 2,
        TypeUpdatePodListen = 3,
        TypeUpdatePodcast = 4,
        TypeUpdatePodFolgen = 5,
        TypeUpdateToppodcast = 6,
        TypeUpdateSendungen = 7,
        TypeUpdateSkinDependSendungen = 8,
        TypeSucheSendung = 9,
        TypeDownload = 10,
        TypeReport = 11,
        TypeVersionCheck = 12,
        TypePlayInfo = 13,
        TypeSendReply = 14,
        TypeUpdateChannel = 15,
        TypeUpdateSenderRating = 16,
        TypeUpdatePodRating = 17,
    };

    explicit cInternet(QObject* parent = nullptr);
    ~cInternet() override;

    // Catalogue requests. Each sends the values stored under its time-stamp keys.
    void UpdateDB();
    void UpdateListen();
    void UpdateTopsender();
    void UpdatePodListen();
    void UpdatePodcast();
    void UpdatePodFolgen();
    void UpdateToppodcast();
    void UpdateSendungenTipps();
    // orderId and entryType are kept for the reply: the regular recording or wish list the
    // found broadcasts are linked to, and its entry type (3: wish list).
    void UpdateSendungenSearch(int orderId, int entryType, int seriesId, const QString& keyword,
                               int days, int genreId);
    void UpdateSkinDependSendungen();
    void SucheSendung(int channelId, const QString& startTime, const QString& endTime);
    void VersionCheck();
    void UpdateChannel(int channelId);
    // At most once a day: while the stored time stamp is less than a day old nothing is sent
    // and RequestComplete(int) comes at once.
    void UpdateSenderRating();
    void UpdatePodRating();

    // Reports. Type 11 reports need no pointer kept: the object disposes of itself.
    void SendLogInfo(const QString& xmlElements);
    void SendRecordingEntry(int broadcastId, int previewId);
    void SendFavoriteEntry(int channelId, bool added);
    void SendRecentStation(int channelId);
    void SendSenderRating(int channelId, int rating);
    void SendPodcastRating(int podcastId, int rating);
    // Usage statistics: at most 100 stream rows and 100 user-URL rows, every recording row and
    // one count per podcast; the rows sent are deleted once the service confirms them. Nothing
    // is sent (RequestComplete(13) at once) without listening or recording rows, or while
    // another upload is pending.
    void SendPlayInfo();
    // Forms: success() tells whether the service accepted them.
    void SendNewsletterAbo(const QString& email, int konzert, int hoerspiel, int musik, int dance,
                           int info, int kinder);
    void SendRecommend(const QString& senderAdr, const QString& receiverAdr, int typ, int id,
                       const QString& message, const QString& extraInfo);

    // Plain GET of an http or https URL (other schemes fail), through libcurl. A negative
    // byteLimit means no limit; a body larger than the limit aborts the transfer (aborted()
    // true). Location answers are followed, at most 10 times. Of a body that is not stored (an
    // answer outside 2xx or with a Location) only the first few KiB are kept; one outside 2xx
    // ends there. A transfer slower than a floor fails. After RequestComplete(10): success()
    // (final status 2xx), aborted(), getData(), getResponseHeader(). The object may start a
    // further download.
    void Download(const QString& url, qint64 byteLimit);
    // The same, with the body of the final 2xx answer written to sink as it arrives instead of
    // being kept in getData(); a failed write fails the download. The sink must outlive the
    // download.
    void Download(const QString& url, qint64 byteLimit, QIODevice* sink);
    // Plain POST of the stream scanner's report (up to its first zero character) to the
    // interface server, never through the proxy. Completes with type 10.
    void SendScannerReport(const QString& report);

    // Enciphers a request document and posts it to the interface server.
    void PostRequest(const QString& xml);
    // Applies the proxy settings to this object's connections.
    void ApplyProxy();

    // Body of the last answer (also of a failed one), and its text.
    QByteArray getData() const { return m_data; }
    QString getDataString() const;
    // Header of the last answer; lastResponse() the header of the answer arriving now (empty
    // while no request is under way).
    HttpResponseHeader getResponseHeader() const { return m_responseHeader; }
    HttpResponseHeader lastResponse() const;

    // Broadcasts of a channel's programme (type 9) after RequestComplete(9), each with the id of
    // its stored row; they belong to this object and go with it.
    QList<cSendung*> getSendungen() const;

    void setTag(const QString& tag) { m_tag = tag; }
    QString getTag() const { return m_tag; }

    // False after a transport failure, a time-out, an abort, a final HTTP status outside 2xx,
    // too many redirects, or a form the service refused.
    bool success() const { return m_success; }
    // True when the byte limit cut a download off.
    bool aborted() const { return m_aborted; }
    // True when the header did not arrive in time or the transfer passed its deadline.
    bool overdue() const { return m_overdue; }
    // True when a download failed because its file's disk is full.
    bool diskFull() const;
    int requestType() const { return m_requestType; }
    qint64 byteLimit() const { return m_byteLimit; }
    int redirectCount() const { return m_redirectCount; }
    // Address of the last download's final request (after its redirects).
    QUrl downloadUrl() const { return m_downloadUrl; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    // The most body bytes a reply of the last download held at once (a body goes straight to
    // the sink or into getData() as it arrives).
    qint64 replyBufferPeak() const { return m_replyBufferPeak; }
    // True while a request is under way.
    bool isBusy() const { return m_underWay; }

    // URL of a path on the interface server (ini service/host and service/port).
    static QUrl serviceUrl(const QString& path);

Q_SIGNALS:
    void RequestComplete(int type);
    void DownloadingProgress(qint64 bytes);
    void DownloadComplete(int type);

public Q_SLOTS:
    // Aborts the request under way; it completes as failed.
    void DownloadAbbrechen();

private Q_SLOTS:
    void ReceivedRequest(int id, bool error);
    void AnswerStarted();
    void ChunkReady();

private:
    // The service's time stamps (server time, the last rating update).
    static constexpr const char* kTimestampFormat = "yyyyMMddhhmmss";

    QNetworkAccessManager* manager();
    // Takes the reply of the request under way; more than limit bytes (unless -1) abort it.
    void attachReply(QNetworkReply* reply, qint64 limit);
    // Aborts the reply when its header or the whole transfer takes too long.
    void armDeadlines(QNetworkReply* reply, int id);
    void abortOverdue(int id, const char* what);
    void logOverLimit() const;
    void replyFinished(int id);
    void startGet(const QUrl& url);
    // Hands the bytes of a download's answer that arrived on a reply other than a CurlReply to
    // the download's body; aborts the transfer when the body refuses them.
    void takeDownloadBody(QNetworkReply* reply);
    void failLater(const QString& reason);
    void releaseConnection();
    void dropConnection();
    void finishFailed();
    void complete(int type);
    void completeAtOnce(int type);
    void postService(const QString& xml);

    // Reply processing. A processor reads the deciphered reply, lets a feed handler fill the
    // result record, runs the writers and stores its keys only when they succeeded, then ends
    // with finishReply(); a reply it cannot use ends with failReply().
    //
    // Reads and deciphers the reply; counts its bytes and, with progress, reports them.
    QByteArray readServiceReply(bool* empty, bool progress = true);
    // Reads the reply with the handler; false (the request has then failed) when the document
    // is not well-formed or, where roots are given, its root is none of them.
    bool parseReply(const QByteArray& xml, XmlDefaultHandler& handler,
                    const QStringList& roots = QStringList());
    // The check of parseReply on a document read already.
    bool checkRead(const XmlReadResult& read, const QStringList& roots);
    // Runs work on a thread of its own; then runs on this client's thread, unless the request
    // was aborted, has ended or another one started meanwhile (or the client was deleted).
    void inBackground(std::function<bool()> work, std::function<void(bool)> then);
    // Both steps: an empty reply fails the request as well.
    bool readReply(XmlDefaultHandler& handler, const QStringList& roots = QStringList(),
                   bool progress = true);
    // The result record of the request as its kind; null (the request has then failed) when
    // the request has none of that kind.
    template <class Result> Result* resultOf();
    // Sends the next page of a paged request on this client; the request stays under way. At
    // the page limit the request fails instead.
    void requestPage(PagedResult& result, const QString& xml);
    // Asks again for the page that came back empty, a few times; then the request fails.
    void repeatEmptyPage(PagedResult& result);
    // The processed request ends: the result record is freed, the connection released, the
    // client deletes itself when selfDelete is set, RequestComplete(int) is emitted.
    void finishReply(bool selfDelete);
    // The request ends as failed without writing anything more: success() false; the client and
    // its result record stay for the creator.
    void failReply(const QString& reason);
    // Ends the request after its keys were stored: finishReply(true) when stored, else
    // failReply(failure).
    void finishStored(bool stored, const QString& failure);
    // Runs writers. The result record moves into held first, so it stays alive whatever they
    // do; keep puts it back into the client afterwards. True when the writers succeeded; false
    // when they failed (the request has then failed with failure) or when the client was
    // deleted meanwhile (nothing of it may be touched then).
    bool runWriters(std::unique_ptr<ServiceResult>& held, const std::function<bool()>& writers,
                    const QString& failure, bool keep = false);

    void ProcessUpdateDB();
    void ProcessUpdateListen();
    void ProcessUpdateTopsender();
    void ProcessUpdatePodListen();
    void ProcessUpdateToppodcast();
    void ProcessUpdatePodcast();
    void ProcessUpdatePodFolgen();
    void ProcessVersionCheck();
    void ProcessUpdateChannel();
    void ProcessUpdateSenderRating();
    void ProcessUpdatePodRating();
    void ProcessUpdateSendungen();
    void ProcessSucheSendung();
    void ProcessDownload();
    void ProcessReport();
    void ProcessPlayInfo();
    void ProcessSendReply();
    void ProcessUnsupported();

    // Shared steps of the processors above.
    // Reads a station feed from the reply into the record and takes over its paging values.
    bool readStationFeed(StationFeedResult& result, const QStringList& roots, bool progress);
    static bool writeStationFeed(const StationFeedResult& result);
    // A page of the station catalogue was read: asks for the next one, or after the last one
    // merges them all on a thread of their own and then stores the reply's times.
    void stationPageRead(StationFeedResult& result);
    void storeStationTimes(const StationFeedResult& result);
    void processTopList(const QString& timestampKey, bool stations);
    // Reads a programme reply into the record and takes over its paging values.
    bool readProgramme(ProgrammResult& result);
    // Merges the broadcasts of a programme reply into the guide.
    bool writeProgramme(const ProgrammResult& result);
    // The document asking for the next page of a programme request.
    QString nextProgrammePage(const ProgrammResult& result) const;
    void processRatings(bool channels);
    // Asks for the ratings changed since the time stamp under timestampKey, unless they were
    // asked for less than a day ago (then the request completes at once).
    void requestRatings(RequestType type, const QString& request, const QString& timestampKey,
                        const QString& logText);

    void sendRequest(int type, std::unique_ptr<ServiceResult> result, const QString& xml);
    bool ratingUpdateDue(const QString& timestampKey, const QString& logText) const;

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_connection;
    int m_requestType = -1;
    std::unique_ptr<ServiceResult> m_result;
    std::unique_ptr<StatisticsBatch> m_statistics;
    int m_requestId = -1;
    int m_lastId = 0;
    bool m_underWay = false; // from the request operation to its RequestComplete
    qint64 m_activeLimit = -1;
    QByteArray m_data;
    HttpResponseHeader m_responseHeader;
    bool m_success = false;
    qint64 m_byteLimit = -1;
    int m_redirectCount = 0;
    QUrl m_downloadUrl;
    qint64 m_bytesReceived = 0;
    bool m_aborted = false;
    bool m_overdue = false;
    QPointer<QIODevice> m_sink;
    std::unique_ptr<DownloadBody> m_body; // of the download under way or the last one
    qint64 m_replyBufferPeak = 0;
    QString m_tag;
};

template <class Result> Result* cInternet::resultOf()
{
    auto* result = dynamic_cast<Result*>(m_result.get());
    if (!result)
        failReply(QString("Antwort vom Typ %1 ohne passenden Ergebnissatz").arg(m_requestType));
    return result;
}
