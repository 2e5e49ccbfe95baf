/*
 * Turns the length of a finished listening or recording period into start and end texts, counted
 * back from now, and inserts them as one row. A long enough listening period then goes on to a row
 * count, which may queue an upload on the application's thread.
 */
#include "cchannelplayerstats.h"

#include "cinternet.h"
#include "database.h"
#include "feedrecords.h"
#include "log.h"
#include "logcategories.h"
#include "sessionhost.h"
#include "sqlhelpers.h"

#include <QCoreApplication>

namespace
{
const char kTimeFormat[] = "yyyyMMddhhmmss";
constexpr qint64 kReportAfterSeconds = 10;
constexpr int kReportAboveRows = 2;

QPair<QString, QString> periodEndingNow(qint64 elapsedMs)
{
    const int diff =
        Database::instance()->getSysVal(QStringLiteral("SystemTimeDiff"), true).toInt();
    return ChannelPlayerStats::period(QDateTime::currentDateTime(), diff, elapsedMs);
}

void reportStoredRows()
{
    const SessionHost* host = SessionHost::instance();
    // Without a session host this check is passed over and the rows are still counted.
    if (host && host->GetUseTimeActive())
        return;
    const int rows = Sql::firstValue(QStringLiteral("select count(*) FROM listen_time")).toInt();
    if (rows <= kReportAboveRows)
        return;
    // The player's thread may end right after this: the upload runs on the application's
    // thread, which lives until it completes (and clears the pending flag).
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // The lambda creates the report on the application's thread, so the report belongs to that
    // thread and its deleteLater() is served by that event loop.
    QMetaObject::invokeMethod(
        application,
        [] {
            auto* report = new cInternet;
            QObject::connect(report, &cInternet::RequestComplete, report, &QObject::deleteLater);
            report->SendPlayInfo();
        },
        Qt::QueuedConnection);
}

} // namespace

QPair<QString, QString> ChannelPlayerStats::period(const QDateTime& end, int diffSeconds,
                                                   qint64 elapsedMs)
{
    const QDateTime bis = end.addSecs(diffSeconds);
    // Integer division drops the part second and the negative divisor moves back in time: 12999 ms
    // gives -12, so von lies 12 s before bis.
    const QDateTime von = bis.addSecs(elapsedMs / -1000);
    return {von.toString(QLatin1String(kTimeFormat)), bis.toString(QLatin1String(kTimeFormat))};
}

void ChannelPlayerStats::writeListenTime(const StreamRecord& stream, qint64 elapsedMs,
                                         int connectMs)
{
    // 999 ms divides to 0 and is dropped; 1000 ms is the shortest period stored.
    if (elapsedMs / 1000 == 0)
        return;
    const QPair<QString, QString> times = periodEndingNow(elapsedMs);
    Sql::exec(QStringLiteral("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                             "values(?,?,?,?,?)"),
              {stream.id, times.first, times.second, stream.id != 0 ? QString() : stream.getUrl(),
               connectMs});
    qCDebug(lcAudio).noquote() << "Listen time (stream id " << stream.id << ") von :" << times.first
                               << " bis: " << times.second;
    // Compares whole seconds: 10999 ms counts as 10 and reports nothing, 11000 ms is the first to
    // pass. The new row is already inserted, so it is included in the count.
    if (elapsedMs / 1000 > kReportAfterSeconds)
        reportStoredRows();
}

void ChannelPlayerStats::writeRecordingTime(const StreamRecord& stream, qint64 elapsedMs)
{
    const QPair<QString, QString> times = periodEndingNow(elapsedMs);
    Sql::exec(QStringLiteral("insert into recording_time (stream_id,von,bis) values(?,?,?)"),
              {stream.id, times.first, times.second});
    // The two-string arg() fills %2 and %3 in one pass.
    qCDebug(lcAudio).noquote() << QStringLiteral("Recording time (stream id %1) von :%2 bis: %3")
                                      .arg(stream.id)
                                      .arg(times.first, times.second);
}
