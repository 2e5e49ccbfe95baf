#include "cchannelplayer.h"
#include "database.h"
#include "testenv.h"
#include "tone.h"
#include "tst_cstreamplayer_support.h"

#include <chrono>
#include <optional>

using namespace LivePlayTest;

namespace
{

constexpr int kRate = 44100;
constexpr int kLength = 48; // seconds
// What the reader buffers before it plays (the settings' default), in seconds.
constexpr int kBufferingTime = 3;

// Milliseconds on a steady clock.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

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
        qint64 at; // nowMs() when it came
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
        m_pieces.append({double(time) / 1e7, double(duration) / 1e7, peak, nowMs()});
    }
    QList<Piece> pieces() const
    {
        QMutexLocker locker(&m_lock);
        return m_pieces;
    }
    // The first piece from index from on that plays the second, null when none came yet.
    std::optional<Piece> firstAt(int second, int from) const
    {
        const QList<Piece> all = pieces();
        for (int i = from; i < all.size(); ++i)
            if (qAbs(all[i].second - second) < 1.0)
                return all[i];
        return std::nullopt;
    }

private:
    std::atomic<bool> m_open{false};
    mutable QMutex m_lock;
    QList<Piece> m_pieces;
};

// When a player said that it buffers and which times it showed, from any thread.
class Said : public QObject
{
public:
    explicit Said(cChannelPlayer* player)
    {
        connect(
            player, &cChannelPlayer::StatusChanged, this,
            [this](int status) {
                if (status == PlayerStatus::Buffering)
                    add(-1);
            },
            Qt::DirectConnection);
        connect(
            player, &cChannelPlayer::TimeChanged, this, [this](int seconds, int) { add(seconds); },
            Qt::DirectConnection);
    }
    // When the buffering was first said from since on, -1 when not.
    qint64 buffering(qint64 since) const { return first(-1, since); }
    // When the time first showed seconds from since on, -1 when not.
    qint64 time(int seconds, qint64 since) const { return first(seconds, since); }

private:
    void add(int what)
    {
        QMutexLocker locker(&m_lock);
        m_said.append({what, nowMs()});
    }
    qint64 first(int what, qint64 since) const
    {
        QMutexLocker locker(&m_lock);
        for (const auto& [said, at] : m_said)
            if (said == what && at >= since)
                return at;
        return -1;
    }

    mutable QMutex m_lock;
    QList<QPair<int, qint64>> m_said; // a time, or -1 for the buffering, and when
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
    void seekWithoutRangesSaysSoAndReadsOn();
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
    // to go back (also where FFmpeg's MP3 seek could not look back from the place it read up
    // to: a refill of the read buffer just before the place loses those bytes).
    const QList<IcyServer::Request> requests = server.requests();
    int ranged = 0;
    for (const IcyServer::Request& request : requests)
        if (request.headers.value("range").mid(6).split('-').value(0).toLongLong() > 0)
            ++ranged;
    if (ranges)
        QVERIFY2(ranged >= 3, qPrintable(QString::number(ranged)));
    else
        QCOMPARE(requests.size(), 2);
}

// Without byte ranges a seek reads up to its place as fast as the server sends. Meanwhile the
// player says that it buffers and the time shows the place; a newer seek ends that read and
// reads on from where it came, neither waiting for it nor connecting again. The sound of the
// place comes once the connection has sent that far and the buffering time past it.
void tst_cChannelPlayerSeek::seekWithoutRangesSaysSoAndReadsOn()
{
    constexpr int kBytesPerSecond = 48000; // three times the episode's rate
    IcyServer server;
    IcyServer::Route route;
    route.body = placedEpisode();
    route.contentLength = route.body.size();
    route.bytesPerSecond = kBytesPerSecond;
    server.setRoute("/episode.mp3", route);

    PlaceSink sink;
    cChannelPlayer player;
    const Said said(&player);
    player.startThread();
    player.SetOutputDevice(&sink);
    player.PlayFileUrl(server.url("/episode.mp3"));
    QTRY_VERIFY_WITH_TIMEOUT(!sink.pieces().isEmpty(), 15000);

    // Far ahead; once that read goes on, back to a place it has not read yet (the reader is
    // a few seconds into the episode and reads three seconds of it a second).
    constexpr int kFar = 44;
    constexpr int kPlace = 16;
    const qint64 firstSeek = nowMs();
    player.Seek(kFar);
    QTRY_VERIFY_WITH_TIMEOUT(said.buffering(firstSeek) >= 0, 10000);
    const int before = int(sink.pieces().size());
    const qint64 secondSeek = nowMs();
    player.Seek(kPlace);
    QTRY_VERIFY_WITH_TIMEOUT(sink.firstAt(kPlace, before), 30000);
    const PlaceSink::Piece heard = *sink.firstAt(kPlace, before);
    QVERIFY2(heard.peak > 8000, qPrintable(QString::number(heard.peak)));

    // Said while it reads: long before the sound of the place.
    const qint64 wait = heard.at - secondSeek;
    const qint64 buffering = said.buffering(secondSeek);
    const qint64 time = said.time(kPlace, secondSeek);
    QVERIFY2(
        buffering >= 0 && buffering - secondSeek < wait / 2,
        qPrintable(
            QStringLiteral("buffering after %1 of %2 ms").arg(buffering - secondSeek).arg(wait)));
    QVERIFY2(time >= 0 && time - secondSeek < wait / 2,
             qPrintable(QStringLiteral("time after %1 of %2 ms").arg(time - secondSeek).arg(wait)));

    // No slower than the server sends the episode from its start up to the place and the
    // buffering time past it (a quarter and two seconds more for a loaded machine), and on the
    // one connection.
    const double bytes = double(route.body.size()) * (kPlace + kBufferingTime) / kLength;
    const qint64 bound = qint64(bytes * 1000 / kBytesPerSecond * 1.25) + 2000;
    QVERIFY2(heard.at - firstSeek < bound,
             qPrintable(QStringLiteral("%1 ms, bound %2 ms").arg(heard.at - firstSeek).arg(bound)));
    QCOMPARE(server.requests().size(), 1);
}

QL_TEST_MAIN(tst_cChannelPlayerSeek)
#include "tst_cchannelplayer_seek.moc"
