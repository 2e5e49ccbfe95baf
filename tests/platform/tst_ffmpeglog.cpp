/*
 * Opens an address with credentials and a query token while the reader's FFmpeg tracing is on,
 * then searches the captured log for them. A message handler copies the reader's lines into a
 * shared list under a lock and passes every message on to the previous handler.
 */
#include "icyserver.h"
#include "mediareader.h"
#include "testenv.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QtTest>

#include <atomic>

namespace
{
QMutex s_lock;
QStringList s_lines;
QtMessageHandler s_previous = nullptr;

void keepFfmpegLines(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The prefix also matches subcategories such as the ffmpeg one that initTestCase() switches
    // on.
    if (context.category && QByteArray(context.category).startsWith("quillmere.mediareader")) {
        QMutexLocker locker(&s_lock);
        s_lines.append(text);
    }
    s_previous(type, context, text);
}

class OpenWatch : public MediaReaderCallback
{
public:
    void OnStatus(ReaderStatus status, int, qint64) override
    {
        if (status == ReaderStatus::Opened)
            opened = true;
    }
    void OnSample(quint32, qint64, qint64, quint32, const uchar*, quint32, qint64) override {}
    // Atomic, so the callback may set it from another thread while the test polls it.
    std::atomic<bool> opened{false};
};
} // namespace

// FFmpeg's own tracing, switched on as in debug mode, shows addresses in the log form only.
class tst_FfmpegLog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("quillmere.mediareader.ffmpeg.debug=true"));
        s_previous = qInstallMessageHandler(keepFfmpegLines);
    }

    void requestLineKeepsNoSecret()
    {
        IcyServer server; // answers 404
        const QString address =
            server.url("/missing.mp3?token=t0k3n").replace("://", "://hoerer:geheim@");
        OpenWatch watch;
        auto reader = MediaReader::create();
        QCOMPARE(reader->open(address, &watch, 1), MediaResult::Ok);
        QTRY_VERIFY_WITH_TIMEOUT(watch.opened, 10000);
        // Closed before the lock is taken: the handler needs the same lock, so a line logged
        // during close() would otherwise block.
        reader->close();
        QMutexLocker locker(&s_lock);
        // The request was traced, without its query and credentials.
        QVERIFY2(!s_lines.filter("request: GET /missing.mp3").isEmpty(),
                 qPrintable(s_lines.join('\n')));
        for (const char* secret : {"t0k3n", "geheim", "aG0ygiNqNivrfUTzjE"})
            QVERIFY2(s_lines.filter(secret).isEmpty(),
                     qPrintable(s_lines.filter(secret).join('\n')));
    }
};

QL_TEST_MAIN(tst_FfmpegLog)
#include "tst_ffmpeglog.moc"
