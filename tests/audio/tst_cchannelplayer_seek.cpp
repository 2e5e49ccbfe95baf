#include "cchannelplayer.h"
#include "database.h"
#include "testenv.h"
#include "tone.h"
#include "tst_cstreamplayer_support.h"

using namespace LivePlayTest;

namespace
{

constexpr int kRate = 44100;
constexpr int kLength = 48; // seconds

// Where the episode is loud; it is silent elsewhere.
bool loudAt(double second)
{
    return (second >= 8 && second < 20) || (second >= 32 && second < kLength);
}

// An episode whose sound tells its place: silent and loud stretches of a tone.
QByteArray placedEpisode()
{
    QByteArray pcm;
    for (int second = 0; second < kLength; ++second)
        pcm += Tone::pcm16(kRate, kRate, 2, 440.0, loudAt(second) ? 0.5 : 0.0);
    QTemporaryDir folder;
    const QString path = folder.filePath("episode.mp3");
    if (!Mp3Fixture::write(path, pcm, kRate, 2))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A sink that keeps where each piece of sound was and how loud it was.
class PlaceSink : public cOutputDevice
{
public:
    struct Piece {
        double second;
        double length;
        int peak;
    };

    void Init(const PcmFormat*) override { m_open = true; }
    bool IsOpen() override { return m_open; }
    void DeInit() override { m_open = false; }
    void Write(quint32, qint64 time, qint64 duration, quint32, const uchar* data,
               quint32 length) override
    {
        const auto* samples = reinterpret_cast<const qint16*>(data);
        int peak = 0;
        for (quint32 i = 0; i < length / 2; ++i)
            peak = qMax(peak, qAbs(int(samples[i])));
        QMutexLocker locker(&m_lock);
        m_pieces.append({double(time) / 1e7, double(duration) / 1e7, peak});
    }
    QList<Piece> pieces() const
    {
        QMutexLocker locker(&m_lock);
        return m_pieces;
    }

private:
    std::atomic<bool> m_open{false};
    mutable QMutex m_lock;
    QList<Piece> m_pieces;
};

// Counts FFmpeg's reports of an MP3 seek that could not look back, while it lives; every
// message still goes to the handler before it.
class LookBackFailures
{
public:
    LookBackFailures() { s_previous = qInstallMessageHandler(&LookBackFailures::handle); }
    ~LookBackFailures() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count.load(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.contains(QLatin1String("Could not seek to")))
            ++s_count;
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline std::atomic<int> s_count{0};
};

} // namespace

// A whole episode played from its address: the time bar's seeks are heard at their place,
// through a range request or by reading on from what the connection brings, and the time never
// runs past the length.
class tst_cChannelPlayerSeek : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void seeksAreHeardAtTheirPlace_data();
    void seeksAreHeardAtTheirPlace();
};

void tst_cChannelPlayerSeek::initTestCase()
{
    QVERIFY(Database::instance()->isOpen());
    watchThreadWarnings();
}

void tst_cChannelPlayerSeek::seeksAreHeardAtTheirPlace_data()
{
    QTest::addColumn<bool>("ranges");
    QTest::newRow("server with byte ranges") << true;
    QTest::newRow("server without byte ranges") << false;
}

void tst_cChannelPlayerSeek::seeksAreHeardAtTheirPlace()
{
    QFETCH(bool, ranges);
    IcyServer server;
    IcyServer::Route route;
    route.body = placedEpisode();
    route.contentLength = route.body.size();
    route.acceptRanges = ranges;
    route.bytesPerSecond = 96000; // six times the episode's rate
    server.setRoute("/episode.mp3", route);

    PlaceSink sink;
    const LookBackFailures lookBackFailures;
    const int lookBackFailuresBefore = lookBackFailures.count();
    cChannelPlayer player;
    SignalLog log(&player);
    QList<QPair<int, int>> times;
    QMutex timesLock;
    connect(
        &player, &cChannelPlayer::TimeChanged, this,
        [&](int seconds, int total) {
            QMutexLocker locker(&timesLock);
            times.append({seconds, total});
        },
        Qt::DirectConnection);
    player.startThread();
    player.SetOutputDevice(&sink);
    player.PlayFileUrl(server.url("/episode.mp3"));
    QTRY_VERIFY_WITH_TIMEOUT(!sink.pieces().isEmpty(), 15000);
    QVERIFY(!loudAt(sink.pieces().first().second));

    // Forward to three quarters, back into the first loud stretch, forward near the end: each
    // time the next sound delivered is the sound of that place.
    int before = 0;
    for (const int target : {36, 12, 44}) {
        before = int(sink.pieces().size());
        player.Seek(target);
        const auto arrived = [&] {
            const QList<PlaceSink::Piece> pieces = sink.pieces();
            for (int i = before; i < pieces.size(); ++i)
                if (qAbs(pieces[i].second - target) < 1.0)
                    return i;
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(arrived() >= 0, 20000);
        const PlaceSink::Piece first = sink.pieces().at(arrived());
        QVERIFY2(first.peak > 8000,
                 qPrintable(QStringLiteral("%1 s: peak %2").arg(first.second).arg(first.peak)));
    }
    QTRY_VERIFY_WITH_TIMEOUT(log.has(2), 20000);

    // From the last place to the end: the sound of the rest of the episode, no more.
    double heard = 0;
    const QList<PlaceSink::Piece> pieces = sink.pieces();
    for (int i = before; i < pieces.size(); ++i)
        if (pieces[i].second >= 43.0)
            heard += pieces[i].length;
    QVERIFY2(heard > kLength - 44 - 1.5 && heard < kLength - 44 + 1.5,
             qPrintable(QString::number(heard)));
    QMutexLocker locker(&timesLock);
    QVERIFY(!times.isEmpty());
    for (const auto& [seconds, total] : std::as_const(times)) {
        QVERIFY2(total >= kLength - 1 && total <= kLength + 1, qPrintable(QString::number(total)));
        QVERIFY2(seconds <= total, qPrintable(QStringLiteral("%1 of %2").arg(seconds).arg(total)));
    }
    QVERIFY(times.last().first >= kLength - 2);

    // With byte ranges a seek asks for its place; without, the connection starts again only
    // to go back, and once more where FFmpeg's MP3 seek could not look back from the place it
    // read up to (up to 1 KB, which such a connection has only while it lies in the read
    // buffer: a refill just before the place loses it, about one seek in thirty).
    const QList<IcyServer::Request> requests = server.requests();
    int ranged = 0;
    for (const IcyServer::Request& request : requests)
        if (request.headers.value("range").mid(6).split('-').value(0).toLongLong() > 0)
            ++ranged;
    if (ranges)
        QVERIFY2(ranged >= 3, qPrintable(QString::number(ranged)));
    else
        QCOMPARE(requests.size(), 2 + lookBackFailures.count() - lookBackFailuresBefore);
}

QL_TEST_MAIN(tst_cChannelPlayerSeek)
#include "tst_cchannelplayer_seek.moc"
