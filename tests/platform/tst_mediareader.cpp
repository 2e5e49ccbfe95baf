/*
 * Runs a media reader end to end and checks what it reports and delivers. A test feeds it a byte
 * stream held in memory or a local HTTP server, opens it, waits for the Opened report, starts it,
 * and then compares the recorded reports, samples and packets with what the fixture should yield.
 * The reader reports from its own thread while the test polls a mutex-guarded log. The context
 * passed to the open or the start comes back in the reports, which shows the request each one
 * answers. Close and its Closed report come last.
 */
#include "avfixture.h"
#include "icyserver.h"
#include "mediareader.h"
#include "mp3fixture.h"
#include "mp3fixtureprobe.h"
#include "scriptedreader.h"
#include "testenv.h"
#include "tone.h"
#include "wavfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <QtEndian>

#include <atomic>
#include <chrono>
#include <cmath>

namespace
{

// Times and durations are counted in units of 100 ns, so a tenth of a second is 1'000'000.
constexpr qint64 kSecond = 10'000'000;

// Records every report and sample of a reader.
class ReaderLog : public MediaReaderCallback
{
public:
    struct Report {
        ReaderStatus status;
        int result;
        qint64 context;
        qint64 atMs; // steady clock
    };
    struct Sample {
        quint32 output;
        qint64 time;
        qint64 duration;
        quint32 length;
        qint64 context;
    };
    struct Packet {
        // The data pointer inside is stale once the callback has returned; the payload to compare
        // is in bytes.
        MediaPacket info; // data not kept
        QByteArray bytes;
        qint64 samplesEnd; // end of the samples delivered before it
    };

    void OnStatus(ReaderStatus status, int result, qint64 context) override
    {
        QMutexLocker locker(&m_lock);
        const qint64 atMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
        m_reports.append({status, result, context, atMs});
        // The order list mixes status values with -1 for samples, so one comparison checks the
        // whole sequence of a run.
        m_order.append(int(status));
    }
    void OnSample(quint32 output, qint64 time, qint64 duration, quint32, const uchar* data,
                  quint32 length, qint64 context) override
    {
        QMutexLocker locker(&m_lock);
        m_samples.append({output, time, duration, length, context});
        m_pcm.append(reinterpret_cast<const char*>(data), length);
        // Consecutive samples collapse into a single -1, because their number depends on buffer
        // sizes and timing. Opened, Started, sample, sample, EndOfFile is kept as Opened, Started,
        // -1, EndOfFile.
        if (m_order.isEmpty() || m_order.last() != -1)
            m_order.append(-1);
    }

    void OnPacket(quint32, const MediaPacket& packet, qint64) override
    {
        QMutexLocker locker(&m_lock);
        // Notes how far the delivered sound reaches at the moment the packet arrives, or 0 before
        // the first sample. A later comparison with the packet's own time then proves which of the
        // two came first.
        const qint64 end =
            m_samples.isEmpty() ? 0 : m_samples.last().time + m_samples.last().duration;
        m_packets.append(
            {packet, QByteArray(reinterpret_cast<const char*>(packet.data), int(packet.length)),
             end});
    }
    QList<Packet> packets() const
    {
        QMutexLocker locker(&m_lock);
        return m_packets;
    }

    QList<Report> reports() const
    {
        QMutexLocker locker(&m_lock);
        return m_reports;
    }
    QList<Sample> samples() const
    {
        QMutexLocker locker(&m_lock);
        return m_samples;
    }
    QByteArray pcm() const
    {
        QMutexLocker locker(&m_lock);
        return m_pcm;
    }
    // Reports in order, with -1 standing for a run of samples.
    QList<int> order() const
    {
        QMutexLocker locker(&m_lock);
        return m_order;
    }
    bool has(ReaderStatus status) const
    {
        // Works on the copy that reports() returns. Holding the lock here as well would deadlock,
        // since the mutex is not recursive.
        for (const Report& report : reports())
            if (report.status == status)
                return true;
        return false;
    }
    Report last(ReaderStatus status) const
    {
        const QList<Report> all = reports();
        for (int i = all.size() - 1; i >= 0; --i)
            if (all.at(i).status == status)
                return all.at(i);
        // With no such report the result is 999 and the context -1, values that no test here
        // expects, so a comparison fails visibly instead of passing on zeros.
        return {status, 999, -1};
    }
    // Polls every 5 ms and gives up after the limit. It handles no events while it waits, so the
    // report must come from another thread. A report already in the log satisfies it at once,
    // which is why a log used for a second run is cleared first.
    bool waitFor(ReaderStatus status, int ms = 10000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (!has(status)) {
            if (clock.elapsed() > ms)
                return false;
            QThread::msleep(5);
        }
        return true;
    }
    void clear()
    {
        QMutexLocker locker(&m_lock);
        m_reports.clear();
        m_samples.clear();
        m_pcm.clear();
        m_order.clear();
    }

private:
    mutable QMutex m_lock;
    QList<Report> m_reports;
    QList<Sample> m_samples;
    QByteArray m_pcm;
    QList<int> m_order;
    QList<Packet> m_packets;
};

// Bytes held in memory, optionally without a size (a live source), optionally blocking at the
// end until it is cancelled.
class MemoryStream : public MediaByteStream
{
public:
    MemoryStream(QByteArray data, bool reportSize, bool blockAtEnd = false)
        : m_data(std::move(data)), m_reportSize(reportSize), m_blockAtEnd(blockAtEnd)
    {
    }

    int Read(void* buffer, quint32 count, quint32* read) override
    {
        QMutexLocker locker(&m_lock);
        // The wait gives up the lock, which lets cancel(), blocked() and position() in meanwhile.
        // The condition is tested again after each wake-up, so only a cancel, or a seek back
        // before the end, lets the read go on.
        while (m_blockAtEnd && m_position >= m_data.size() && !m_cancelled) {
            m_blocked = true;
            m_wake.wait(&m_lock);
        }
        // A cancelled stream gives nothing even if bytes are left. Otherwise the read is cut to
        // what remains: asking for 4096 with 100 bytes left returns 100.
        const qint64 n = m_cancelled ? 0 : qMin<qint64>(count, m_data.size() - m_position);
        memcpy(buffer, m_data.constData() + m_position, size_t(qMax<qint64>(n, 0)));
        m_position += qMax<qint64>(n, 0);
        *read = quint32(qMax<qint64>(n, 0));
        // A read without a single byte, at the end or after a cancel, answers Pending with a count
        // of 0; a short read still counts as Ok.
        return n > 0 ? MediaResult::Ok : MediaResult::Pending;
    }
    int Seek(qint64 offset, int origin, quint64* newPosition) override
    {
        QMutexLocker locker(&m_lock);
        // An origin that is neither Begin nor Current counts from the end. The target is clamped
        // to the data, so with 1000 bytes an offset of -128 from the end gives 872 and one of +5
        // gives 1000.
        const qint64 base = origin == Begin ? 0 : origin == Current ? m_position : m_data.size();
        m_position = qBound<qint64>(0, base + offset, m_data.size());
        if (newPosition)
            *newPosition = quint64(m_position);
        return MediaResult::Ok;
    }
    int Stat(quint64* size) override
    {
        *size = m_reportSize ? quint64(m_data.size()) : 0;
        return MediaResult::Ok;
    }
    void cancel() override
    {
        QMutexLocker locker(&m_lock);
        // Stays set for good: each later read returns no bytes. Setting it under the lock keeps a
        // reader from missing the wake-up between its check and its wait.
        m_cancelled = true;
        m_wake.wakeAll();
    }
    quint32 AddRef() override { return ++m_refs; }
    quint32 Release() override
    {
        // The count is kept in a local because the object, and the member with it, may be gone by
        // the time it is returned.
        const quint32 left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    bool blocked() const
    {
        QMutexLocker locker(&m_lock);
        return m_blocked;
    }
    // Read without the lock, so the type has to be set before the stream is handed to a reader.
    QByteArray contentType() const override { return m_type; }
    void setContentType(const QByteArray& type) { m_type = type; }
    qint64 position() const
    {
        QMutexLocker locker(&m_lock);
        return m_position;
    }

private:
    QByteArray m_type;
    const QByteArray m_data;
    const bool m_reportSize;
    const bool m_blockAtEnd;
    mutable QMutex m_lock;
    QWaitCondition m_wake;
    qint64 m_position = 0;
    bool m_cancelled = false;
    // Records that a read has waited at least once; it is not reset when the wait ends.
    bool m_blocked = false;
    std::atomic<quint32> m_refs{1};
};

// Interleaved 16-bit stereo PCM of a rising sweep, so that every stretch is unique.
QByteArray sweep(double seconds, int rate = 44100)
{
    const qint64 frames = qint64(seconds * rate);
    // A frame is two channels of two bytes, hence 4 bytes: 8 s at 44100 Hz are 352800 frames or
    // 1411200 bytes.
    QByteArray pcm(int(frames * 4), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The phase 200t + 50t² gives a frequency of 200 + 100t Hz, so the sweep climbs from 200
        // Hz to 1000 Hz in 8 s. The peak of 12000 leaves headroom below the 16-bit limit of 32767.
        const auto value = qint16(12000 * std::sin(2 * M_PI * (200 * t + 50 * t * t)));
        out[2 * i] = value;
        out[2 * i + 1] = value;
    }
    return pcm;
}

qint64 sumOfDurations(const QList<ReaderLog::Sample>& samples)
{
    qint64 sum = 0;
    for (const auto& sample : samples)
        sum += sample.duration;
    return sum;
}

} // namespace

// Qt Test runs the private slots as tests, initTestCase() before the others. A slot ending in
// _data fills the table for the test of the same name, which then runs once per row.
class tst_MediaReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesStreamToPcm();
    void deliversPacketsBeforeTheirSamples();
    void liveStreamBuffersFirst();
    void outputChannels_data();
    void outputChannels();
    void refusesLocalAddresses_data();
    void refusesLocalAddresses();
    void reportsFailedNetworkOpen();
    void formatFromDeclaredType_data();
    void formatFromDeclaredType();
    void sourceOpensNoOtherProtocol_data();
    void sourceOpensNoOtherProtocol();
    void reportsMissingCodec();
    void startSeeksToPosition();
    void underrunBuffersAgain();
    void aSourceSlowerThanItPlaysRefillsTheWholeTime();
    void closeInterruptsBlockedRead();
    void closeInterruptsStalledServer();
    void errorMidStreamEndsWithEndOfFile();
    void pauseHoldsDelivery();
    void scriptedReaderReplaysScript();

private:
    QByteArray mp3(double seconds);
    // Samples per channel that FFmpeg decodes from the whole file.
    qint64 decodedLength(double seconds);
    // Holds the encoded fixtures, shared by the tests and removed together with the object.
    QTemporaryDir m_dir;
};

void tst_MediaReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QByteArray tst_MediaReader::mp3(double seconds)
{
    // The length is part of the name, so each length is encoded once and read back afterwards: 3.0
    // becomes tone3.mp3 and 0.5 becomes tone0.5.mp3.
    const QString path = m_dir.filePath(QStringLiteral("tone%1.mp3").arg(seconds));
    if (!QFile::exists(path) && !Mp3Fixture::writeTone(path, seconds))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

qint64 tst_MediaReader::decodedLength(double seconds)
{
    // Called only to make sure that the file exists before it is probed by path; the bytes are
    // dropped.
    mp3(seconds);
    return Mp3Probe::probe(m_dir.filePath(QStringLiteral("tone%1.mp3").arg(seconds))).decodedFrames;
}

void tst_MediaReader::decodesStreamToPcm()
{
    auto* stream = new MemoryStream(mp3(3.0), true);
    ReaderLog log;
    auto reader = MediaReader::create();
    // The open gets context 5 and the start below gets 7, so a report carrying the wrong one of
    // the two is noticed.
    QCOMPARE(reader->openStream(stream, &log, 5), MediaResult::Ok);
    stream->Release();
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    QCOMPARE(log.last(ReaderStatus::Opened).result, MediaResult::Ok);
    QCOMPARE(log.last(ReaderStatus::Opened).context, 5);

    QCOMPARE(reader->outputCount(), 1);
    MediaOutput output;
    QVERIFY(reader->outputProps(0, &output));
    QVERIFY(output.audio);
    QCOMPARE(output.format.channels, quint16(2));
    QCOMPARE(output.format.samplesPerSec, quint32(44100));
    QCOMPARE(output.format.bitsPerSample, quint16(16));
    const QList<MediaStreamInfo> streams = reader->streams();
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams.at(0).type, MediaStreamInfo::Type::Audio);
    QCOMPARE(streams.at(0).codec, MediaCodec::Mp3);
    QCOMPARE(streams.at(0).bitrate, qint64(128000));
    const MediaHeader header = reader->header();
    QVERIFY(header.duration.has_value());
    QVERIFY(qAbs(qint64(*header.duration) - 3 * kSecond) < kSecond / 10);
    QCOMPARE(header.seekable, std::optional<bool>(true));
    QCOMPARE(header.broadcast, std::optional<bool>(false));

    QCOMPARE(reader->start(0, 7), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
    // A local source plays without buffering reports.
    QCOMPARE(log.order(), (QList<int>{int(ReaderStatus::Opened), int(ReaderStatus::Started), -1,
                                      int(ReaderStatus::EndOfFile)}));
    QCOMPARE(log.last(ReaderStatus::Started).context, 7);
    QCOMPARE(log.last(ReaderStatus::EndOfFile).context, 7);

    const QList<ReaderLog::Sample> samples = log.samples();
    QVERIFY(samples.size() > 10);
    qint64 frames = 0;
    for (int i = 0; i < samples.size(); ++i) {
        const auto& sample = samples.at(i);
        QCOMPARE(sample.output, 0u);
        QCOMPARE(sample.context, 7);
        // Exact times: each buffer starts where the frames before it end.
        QCOMPARE(sample.time, frames * kSecond / 44100);
        // Four bytes make one 16-bit stereo frame. Times are derived from the running total, so
        // rounding does not pile up: 3456 frames end at 783673, whereas three rounded blocks of
        // 1152 frames (261224 each) would add up to 783672.
        frames += sample.length / 4;
        QCOMPARE(sample.time + sample.duration, frames * kSecond / 44100);
        // The last buffer holds whatever is left and may be shorter than a tenth of a second.
        if (i + 1 < samples.size()) {
            QVERIFY2(sample.duration >= kSecond / 10 && sample.duration <= kSecond / 5,
                     qPrintable(QString::number(sample.duration)));
        }
    }
    // The whole file arrives: as many samples as FFmpeg decodes from it, 3 s plus the encoder's
    // delay and padding.
    const qint64 length = decodedLength(3.0);
    QVERIFY(qAbs(length - 132300) <= 2 * 1152);
    QCOMPARE(frames, length);
    // Exact equality holds because each duration is the difference of two rounded end times; in
    // the sum all but the first start and the last end cancel out.
    QCOMPARE(sumOfDurations(samples), length * kSecond / 44100);

    QCOMPARE(reader->close(), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::Closed));
    QCOMPARE(log.order().last(), int(ReaderStatus::Closed));
    // A second close finds nothing open and says so with False.
    QCOMPARE(reader->close(), MediaResult::False);
}

void tst_MediaReader::deliversPacketsBeforeTheirSamples()
{
    const QByteArray file = mp3(2.0);
    auto* stream = new MemoryStream(file, true);
    ReaderLog log;
    auto reader = MediaReader::create();
    QCOMPARE(reader->openStream(stream, &log, 5), MediaResult::Ok);
    stream->Release();
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    QCOMPARE(reader->start(0, 7), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));

    const QList<ReaderLog::Packet> packets = log.packets();
    const QList<ReaderLog::Sample> samples = log.samples();
    // Two seconds at 1152 samples per frame are about 77 frames, so 50 is a comfortable lower
    // bound.
    QVERIFY(packets.size() > 50);
    // One MP3 frame of 1152 samples lasts 261224 units, or about 26 ms. The fraction is cut off,
    // hence the tolerance of 1 below.
    const qint64 frameTime = 1152 * kSecond / 44100;
    QByteArray joined;
    for (int i = 0; i < packets.size(); ++i) {
        const ReaderLog::Packet& packet = packets.at(i);
        QCOMPARE(packet.info.codec, MediaCodec::Mp3);
        QCOMPARE(packet.info.bitrate, qint64(128000));
        QVERIFY(qAbs(packet.info.duration - frameTime) <= 1);
        // On the samples' time line, and before the samples its audio begins in.
        if (i > 0)
            QVERIFY(packet.info.time >= packets.at(i - 1).info.time);
        // The sound delivered before this packet must end no later than the packet begins;
        // otherwise samples would have overtaken their packet.
        QVERIFY(packet.samplesEnd <= packet.info.time);
        QVERIFY(packet.info.time <= samples.last().time + samples.last().duration);
        joined += packet.bytes;
    }
    // The packet at index i should lie near i frame lengths. A gap or a repeat of more than one
    // frame along the way would push the last packet out of this tolerance.
    QVERIFY(qAbs(packets.last().info.time - (packets.size() - 1) * frameTime) <= frameTime);
    // Whole frames: together the packets are the file's audio frames, unchanged.
    QVERIFY(file.size() - joined.size() < 1024);
    // Matching at the end also shows that the few bytes not delivered as packets all lie ahead of
    // the first one.
    QVERIFY(file.endsWith(joined));
}

void tst_MediaReader::liveStreamBuffersFirst()
{
    // The stream reports a size of 0, which the reader takes as a live source: broadcast, not
    // seekable and without a duration, as checked below.
    auto* stream = new MemoryStream(mp3(3.0), false);
    ReaderLog log;
    auto reader = MediaReader::create();
    // One second is well within the three that the source holds, so the buffer can fill before the
    // data ends.
    reader->setBufferingTime(kSecond);
    QCOMPARE(reader->openStream(stream, &log, 1), MediaResult::Ok);
    stream->Release();
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    QCOMPARE(log.last(ReaderStatus::Opened).result, MediaResult::Ok);
    const MediaHeader header = reader->header();
    QCOMPARE(header.broadcast, std::optional<bool>(true));
    QCOMPARE(header.seekable, std::optional<bool>(false));
    QVERIFY(!header.duration.has_value());

    reader->start(0, 2);
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
    QCOMPARE(log.order(),
             (QList<int>{int(ReaderStatus::Opened), int(ReaderStatus::Started),
                         int(ReaderStatus::BufferingStart), int(ReaderStatus::BufferingStop), -1,
                         int(ReaderStatus::EndOfFile)}));
    QCOMPARE(reader->bufferProgress(), 100);
    QVERIFY(qAbs(sumOfDurations(log.samples()) - decodedLength(3.0) * kSecond / 44100) <=
            1152 * kSecond / 44100);
    reader.reset(); // closes on the way
}

void tst_MediaReader::outputChannels_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("expected");
    QTest::newRow("mono stays mono") << 1 << 1;
    QTest::newRow("stereo") << 2 << 2;
    QTest::newRow("5.1 is mixed down") << 6 << 2;
}

void tst_MediaReader::outputChannels()
{
    QFETCH(int, channels);
    QFETCH(int, expected);
    const QByteArray pcm = Tone::pcm16(22050, 22050, channels);
    WavFixture wav(22050, channels, 16);
    wav.setData(pcm);
    auto* stream = new MemoryStream(wav.bytes(), true);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->openStream(stream, &log, 0);
    stream->Release();
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    MediaOutput output;
    QVERIFY(reader->outputProps(0, &output));
    QCOMPARE(int(output.format.channels), expected);
    QCOMPARE(output.format.samplesPerSec, quint32(22050));
    reader->start(0, 0);
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
    // The rate is kept, so one second stays 22050 frames of 2 bytes per channel: 44100 bytes for
    // mono and 88200 for stereo, the latter also for the six-channel input.
    QCOMPARE(log.pcm().size(), 22050 * 2 * expected);
    // The tone keeps its level (no -3 dB on mono, no clipping on the mix-down).
    const auto* samples = reinterpret_cast<const qint16*>(log.pcm().constData());
    qint16 peak = 0;
    for (int i = 0; i < log.pcm().size() / 2; ++i)
        peak = qMax<qint16>(peak, qAbs(samples[i]));
    QVERIFY2(peak > 12000 && peak < 32767, qPrintable(QString::number(peak)));
}

void tst_MediaReader::refusesLocalAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file url") << "file:///etc/hostname";
    QTest::newRow("plain path") << "/etc/hostname";
    QTest::newRow("concat") << "concat:/etc/hostname|/etc/hostname";
    QTest::newRow("subfile") << "subfile,,start,0,end,10,,:/etc/hostname";
    QTest::newRow("data") << "data:audio/mpeg;base64,AAAA";
    // The scheme is a network one, but with an empty host the rest is just a local path.
    QTest::newRow("no host") << "http:///etc/hostname";
}

void tst_MediaReader::refusesLocalAddresses()
{
    QFETCH(QString, url);
    ReaderLog log;
    auto reader = MediaReader::create();
    // The refusal is the return value itself: nothing is opened, so there is nothing to close and
    // no report may follow. The short sleep gives a stray report from another thread time to show
    // up.
    QCOMPARE(reader->open(url, &log, 0), MediaResult::Refused);
    QCOMPARE(reader->close(), MediaResult::False);
    QThread::msleep(20);
    QVERIFY(log.reports().isEmpty());
}

void tst_MediaReader::reportsFailedNetworkOpen()
{
    IcyServer server;
    ReaderLog log;
    auto reader = MediaReader::create();
    // The open itself succeeds because connecting goes on in the background; the failure arrives
    // as the result of the Opened report.
    QCOMPARE(reader->open(server.url("/missing"), &log, 3), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    QCOMPARE(log.order().first(), int(ReaderStatus::Connecting));
    QCOMPARE(log.last(ReaderStatus::Opened).result, MediaResult::NotFound);
    // A failed open still has to be closed, and its Closed report carries the context of the open,
    // as no start replaced it.
    QCOMPARE(reader->close(), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::Closed));
    QCOMPARE(log.last(ReaderStatus::Closed).context, 3);
}

void tst_MediaReader::formatFromDeclaredType_data()
{
    // Live sources joined mid-frame: the declared type names the format, a wrong one falls back
    // to probing, and probing without a type stops early.
    QTest::addColumn<bool>("overHttp");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("format");
    // The six cases run once over a byte stream and once over HTTP, which makes twelve rows.
    for (const bool http : {false, true}) {
        const char* path = http ? "http" : "stream";
        QTest::addRow("%s, mp3 declared", path) << http << QByteArray("audio/mpeg") << "mp3";
        QTest::addRow("%s, mp3 with parameter", path)
            << http << QByteArray("Audio/MPEG; charset=x") << "mp3";
        QTest::addRow("%s, mp3 undeclared", path)
            << http << QByteArray("application/octet-stream") << "mp3";
        QTest::addRow("%s, aac declared", path) << http << QByteArray("audio/aacp") << "aac";
        QTest::addRow("%s, aac declared as mp3", path) << http << QByteArray("audio/mpeg") << "aac";
        QTest::addRow("%s, mp3 declared as ogg", path)
            << http << QByteArray("application/ogg") << "mp3";
    }
}

void tst_MediaReader::formatFromDeclaredType()
{
    QFETCH(bool, overHttp);
    QFETCH(QByteArray, type);
    QFETCH(QString, format);
    // Static, so the AAC tone is encoded once for all rows.
    static const QByteArray aac = AvFixture::tone("aac", 10.0);
    QVERIFY2(!aac.isEmpty(), qPrintable(AvFixture::errorString()));
    // Dropping the first 1001 bytes makes the data begin in the middle of a frame, as when joining
    // a running broadcast. At 16000 bytes per second of MP3 that costs about 63 ms of sound.
    const QByteArray body = (format == "aac" ? aac : mp3(10.0)).mid(1001);

    IcyServer server;
    IcyServer::Route route;
    route.body = body;
    route.contentType = type;
    server.setRoute("/live", route);
    auto* stream = new MemoryStream(body, false); // this reference: its position after the open
    stream->setContentType(type);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->setBufferingTime(0);
    if (overHttp)
        QCOMPARE(reader->open(server.url("/live"), &log, 1), MediaResult::Ok);
    else
        QCOMPARE(reader->openStream(stream, &log, 1), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    QCOMPARE(log.last(ReaderStatus::Opened).result, MediaResult::Ok);
    const QList<MediaStreamInfo> streams = reader->streams();
    QCOMPARE(streams.size(), 1);
    QCOMPARE(streams.first().codec == MediaCodec::Mp3, format == "mp3");
    // Checked before the start, which would read further. The MP3 body is about 159000 bytes, more
    // than the 131072 of a full probe, so a full probe would show up as a position beyond the
    // 40960 allowed here.
    if (!overHttp && format == "mp3") // read before the open: far from a full 128 KiB probe
        QVERIFY2(stream->position() <= 40 * 1024, qPrintable(QString::number(stream->position())));
    // Gives up the test's own reference in both variants; over HTTP it is the only one, and the
    // stream goes away here.
    stream->Release();
    QCOMPARE(reader->start(0, 2), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
    // One second of slack covers the cut start and the frames lost until the decoder finds its
    // footing.
    QVERIFY(sumOfDurations(log.samples()) > 9 * kSecond);
}

void tst_MediaReader::sourceOpensNoOtherProtocol_data()
{
    QTest::addColumn<bool>("overHttp");
    QTest::newRow("byte stream") << false;
    QTest::newRow("http") << true;
}

void tst_MediaReader::sourceOpensNoOtherProtocol()
{
    // A session description makes FFmpeg open the RTP and UDP addresses it names: a station
    // must not make the reader open sockets of protocols its own address does not use.
    QFETCH(bool, overHttp);
    const QByteArray sdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=x\r\nc=IN IP4 127.0.0.1\r\n"
                           "t=0 0\r\nm=audio 47000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    IcyServer server;
    IcyServer::Route route;
    route.body = sdp;
    route.contentType = "application/sdp";
    // The length is announced, so the description is served as a complete document and not as an
    // endless stream.
    route.contentLength = sdp.size();
    server.setRoute("/session", route);
    ReaderLog log;
    auto reader = MediaReader::create();
    if (overHttp) {
        QCOMPARE(reader->open(server.url("/session"), &log, 1), MediaResult::Ok);
    } else {
        auto* stream = new MemoryStream(sdp, true);
        QCOMPARE(reader->openStream(stream, &log, 1), MediaResult::Ok);
        stream->Release(); // the reader holds its own reference
    }
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    // Both variants accept the open call, so the rejection has to be looked for in the report,
    // where errors are negative.
    QVERIFY2(log.last(ReaderStatus::Opened).result < 0,
             qPrintable(QString::number(log.last(ReaderStatus::Opened).result)));
    QCOMPARE(reader->close(), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::Closed));
}

void tst_MediaReader::reportsMissingCodec()
{
    // A WAV file whose format tag no decoder knows.
    WavFixture wav(44100, 2, 16);
    wav.setFormatTag(0x7777).setData(QByteArray(44100, '\x11'));
    auto* stream = new MemoryStream(wav.bytes(), true);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->openStream(stream, &log, 9);
    stream->Release();
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    // The container itself is readable, so the open succeeds; the missing decoder is reported only
    // after the start.
    QCOMPARE(log.last(ReaderStatus::Opened).result, MediaResult::Ok);
    reader->start(0, 9);
    QVERIFY(log.waitFor(ReaderStatus::MissingCodec));
    QCOMPARE(log.last(ReaderStatus::MissingCodec).context, 9);
    // Leaves time for samples or an end of file to turn up wrongly, since neither may follow the
    // MissingCodec report.
    QThread::msleep(50);
    QVERIFY(log.samples().isEmpty());
    QVERIFY(!log.has(ReaderStatus::EndOfFile));
}

void tst_MediaReader::startSeeksToPosition()
{
    const QString path = m_dir.filePath("sweep.mp3");
    QVERIFY2(Mp3Fixture::write(path, sweep(8.0), 44100, 2), qPrintable(Mp3Fixture::errorString()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

    // A failing QVERIFY in here leaves only the lambda, not the test. The caller therefore checks
    // currentTestFailed() before it touches the samples, which could be empty.
    const auto decode = [&](qint64 position, ReaderLog* log) {
        auto* stream = new MemoryStream(bytes, true);
        auto reader = MediaReader::create();
        reader->openStream(stream, log, 0);
        stream->Release();
        QVERIFY(log->waitFor(ReaderStatus::Opened));
        reader->start(position, 0);
        QVERIFY(log->waitFor(ReaderStatus::EndOfFile));
    };
    ReaderLog whole;
    decode(0, &whole);
    ReaderLog fromFive;
    decode(5 * kSecond, &fromFive);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(fromFive.samples().first().time, 5 * kSecond);
    // Starting at 5 s must drop 5 s of sound from the total, give or take one MP3 frame.
    QVERIFY(qAbs(sumOfDurations(whole.samples()) - sumOfDurations(fromFive.samples()) -
                 5 * kSecond) <= 1152 * kSecond / 44100);

    // The audio after the seek is the audio of the whole file at that time, within one frame.
    const auto* all = reinterpret_cast<const qint16*>(whole.pcm().constData());
    // The pointers stay valid after the temporary arrays are gone, because QByteArray shares its
    // data with the copy in the log. They hold as long as nothing is appended to the logs or
    // cleared from them.
    const auto* seeked = reinterpret_cast<const qint16*>(fromFive.pcm().constData());
    const int base = 5 * 44100;
    const int from = 4410, count = 8820; // skip 100 ms, compare 200 ms (left channel)
    int bestOffset = 0;
    double bestError = 1e300;
    // The search spans two frames each way although only one is accepted, so a seek that is
    // slightly off is found at its real offset. The indices stay inside the whole file: they run
    // from frame 222606 to 236033 of about 352800.
    for (int offset = -2304; offset <= 2304; ++offset) {
        double error = 0;
        for (int i = from; i < from + count; ++i) {
            const double d = double(seeked[2 * i]) - all[2 * (base + i + offset)];
            error += d * d;
        }
        if (error < bestError) {
            bestError = error;
            bestOffset = offset;
        }
    }
    QVERIFY2(qAbs(bestOffset) <= 1152, qPrintable(QString::number(bestOffset)));
    // The root mean square difference must stay below 200, small against a sweep with a peak of
    // 12000. This rejects a best match that is merely the least bad one.
    QVERIFY2(std::sqrt(bestError / count) < 200, qPrintable(QString::number(bestError)));
}

void tst_MediaReader::underrunBuffersAgain()
{
    // A stream sent at its own rate stalls for longer than the pre-roll lasts.
    IcyServer server;
    IcyServer::Route route;
    route.body = mp3(3.0);
    // The MP3 has 128 kbit/s, so 16000 bytes per second is exactly its playing speed. The stall
    // comes after 20000 bytes, or 1.25 s of sound, and its 1200 ms outlast the 500 ms of buffering
    // time set below.
    route.bytesPerSecond = 16000;
    route.stallAfter = 20000;
    route.stallMs = 1200;
    server.setRoute("/paced", route);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->setBufferingTime(kSecond / 2);
    reader->open(server.url("/paced"), &log, 0);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    reader->start(0, 0);
    const auto count = [&log](ReaderStatus status) { return log.order().count(int(status)); };
    // The first stop ends the initial buffering; the second one proves that the reader ran dry and
    // recovered.
    QTRY_COMPARE_WITH_TIMEOUT(count(ReaderStatus::BufferingStop), 2, 8000);
    const QList<int> order = log.order();
    QCOMPARE(order.mid(0, 5),
             (QList<int>{int(ReaderStatus::Connecting), int(ReaderStatus::Opened),
                         int(ReaderStatus::Started), int(ReaderStatus::BufferingStart),
                         int(ReaderStatus::BufferingStop)}));
    QCOMPARE(order.mid(5, 3),
             (QList<int>{-1, int(ReaderStatus::BufferingStart), int(ReaderStatus::BufferingStop)}));
    reader->close();
    QVERIFY(log.waitFor(ReaderStatus::Closed));
}

void tst_MediaReader::aSourceSlowerThanItPlaysRefillsTheWholeTime()
{
    // Sent steadily at three quarters of its rate, it runs dry again and again; a refill of less
    // than the buffering time would only make it run dry sooner.
    IcyServer server;
    IcyServer::Route route;
    // At 12000 bytes per second the roughly 320000 bytes take almost 27 s to send, so the source
    // does not end within the 25 s allowed for the second refill report.
    route.body = mp3(20.0);
    route.bytesPerSecond = 12000;
    server.setRoute("/slow", route);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->setBufferingTime(2 * kSecond);
    reader->open(server.url("/slow"), &log, 0);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    reader->start(0, 0);
    const auto times = [&log](ReaderStatus status) {
        QList<qint64> result;
        for (const ReaderLog::Report& report : log.reports())
            if (report.status == status)
                result.append(report.atMs);
        return result;
    };
    QTRY_COMPARE_WITH_TIMEOUT(times(ReaderStatus::BufferingStop).size(), 2, 25000);
    // Two seconds of sound at three quarters of their rate take 2.7 s; a brief refill 1.3 s.
    const qint64 refill =
        times(ReaderStatus::BufferingStop).at(1) - times(ReaderStatus::BufferingStart).at(1);
    // The limit lies between the 2667 ms of a full refill (32000 bytes at 12000 per second) and
    // the 1333 ms of half a one, with room for timing on either side.
    QVERIFY2(refill >= 2300, qPrintable(QStringLiteral("refilled in %1 ms").arg(refill)));
    reader->close();
    QVERIFY(log.waitFor(ReaderStatus::Closed));
}

void tst_MediaReader::closeInterruptsBlockedRead()
{
    // A live source that delivers half a second and then waits for data that never comes.
    auto* stream = new MemoryStream(mp3(0.5), false, true);
    ReaderLog log;
    auto reader = MediaReader::create();
    // Half a second of sound can never fill three seconds of buffer, so the reader has to go on
    // reading and gets stuck at the end of the data.
    reader->setBufferingTime(3 * kSecond);
    reader->openStream(stream, &log, 0);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    reader->start(0, 0);
    QTRY_VERIFY(stream->blocked());
    // Released only after the last query; from here on the reader's reference alone keeps the
    // stream alive. Closed can then arrive only if close() makes the waiting read return through
    // cancel().
    stream->Release();
    QCOMPARE(reader->close(), MediaResult::Ok);
    // Uninterrupted, the read would wait for ever.
    QVERIFY(log.waitFor(ReaderStatus::Closed, 10000));
    QCOMPARE(log.order().last(), int(ReaderStatus::Closed));
}

void tst_MediaReader::closeInterruptsStalledServer()
{
    IcyServer server;
    IcyServer::Route route;
    route.body = mp3(3.0);
    route.stallAfter = 20000;
    server.setRoute("/stall", route);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->open(server.url("/stall"), &log, 0);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    reader->start(0, 0);
    QVERIFY(log.waitFor(ReaderStatus::BufferingStart));
    // Gives the reader time to use up what was sent and sit in the stalled read, which is the
    // state the close has to break.
    QThread::msleep(200);
    reader->close();
    // Uninterrupted, the stalled connection would hold the reader until the server goes.
    QVERIFY(log.waitFor(ReaderStatus::Closed, 10000));
    // An interrupted run must not look as if the source had been played to its end.
    QVERIFY(!log.has(ReaderStatus::EndOfFile));
}

void tst_MediaReader::errorMidStreamEndsWithEndOfFile()
{
    // The server promises the whole file and closes after a part of it.
    IcyServer server;
    IcyServer::Route route;
    route.body = mp3(3.0);
    route.contentLength = route.body.size();
    // Half of the file is about 1.5 s of sound, more than the half second of buffering, so samples
    // flow before the connection breaks.
    route.closeAfter = route.body.size() / 2;
    server.setRoute("/cut.mp3", route);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->setBufferingTime(kSecond / 2);
    reader->open(server.url("/cut.mp3"), &log, 4);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    QCOMPARE(log.last(ReaderStatus::Opened).result, MediaResult::Ok);
    reader->start(0, 4);
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
    const QList<int> order = log.order();
    // The error is reported first and the end of file still follows, so a listener that only waits
    // for the end is not left hanging.
    QCOMPARE(order.mid(order.size() - 2),
             (QList<int>{int(ReaderStatus::Error), int(ReaderStatus::EndOfFile)}));
    QVERIFY(log.last(ReaderStatus::Error).result < 0);
    QCOMPARE(log.last(ReaderStatus::EndOfFile).context, 4);
    QVERIFY(!log.samples().isEmpty());
}

void tst_MediaReader::pauseHoldsDelivery()
{
    auto* stream = new MemoryStream(mp3(3.0), true);
    ReaderLog log;
    auto reader = MediaReader::create();
    reader->openStream(stream, &log, 0);
    stream->Release();
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    reader->pause();
    reader->start(0, 0); // a start clears an earlier pause
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
    // Without this the waits below would be satisfied by the reports of the first run.
    log.clear();
    reader->start(0, 1);
    // Pausing right after the start does not hold back the Started report, only the delivery of
    // samples.
    reader->pause();
    QTRY_VERIFY(log.has(ReaderStatus::Started));
    QThread::msleep(100);
    // Some buffers may have passed before the pause took hold, so the count need not be 0; it only
    // must not grow any more.
    const int held = log.samples().size();
    QThread::msleep(100);
    QCOMPARE(log.samples().size(), held);
    QVERIFY(!log.has(ReaderStatus::EndOfFile));
    reader->resume();
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
}

void tst_MediaReader::scriptedReaderReplaysScript()
{
    ScriptedReader* scripted = nullptr;
    // The factory replaces what create() returns. It also keeps a plain pointer to the reader for
    // inspection, which stays valid only while the returned owner lives.
    MediaReader::setFactory([&scripted] {
        ScriptedReader::Script script;
        script.onOpen = {ScriptedReader::Step::report(ReaderStatus::Connecting),
                         ScriptedReader::Step::report(ReaderStatus::Opened)};
        script.onStart = {ScriptedReader::Step::report(ReaderStatus::Started),
                          ScriptedReader::Step::sample(1, 0, kSecond / 10, QByteArray(8, 'x')),
                          ScriptedReader::Step::wait(20),
                          ScriptedReader::Step::report(ReaderStatus::BufferingStart),
                          ScriptedReader::Step::report(ReaderStatus::EndOfFile)};
        auto reader = std::make_unique<ScriptedReader>(script);
        scripted = reader.get();
        return reader;
    });
    auto reader = MediaReader::create();
    // Reset right after use and before the first check that could leave the test, so that other
    // tests get the real reader again.
    MediaReader::setFactory({});
    QVERIFY(scripted);
    ReaderLog log;
    reader->setBufferingTime(kSecond);
    QCOMPARE(reader->open("script:one", &log, 11), MediaResult::Ok);
    QVERIFY(log.waitFor(ReaderStatus::Opened));
    reader->start(0, 12);
    QVERIFY(log.waitFor(ReaderStatus::EndOfFile));
    reader->close();
    QVERIFY(log.waitFor(ReaderStatus::Closed));
    // The script has no step for closing; the Closed report comes from the close() call.
    QCOMPARE(log.order(),
             (QList<int>{int(ReaderStatus::Connecting), int(ReaderStatus::Opened),
                         int(ReaderStatus::Started), -1, int(ReaderStatus::BufferingStart),
                         int(ReaderStatus::EndOfFile), int(ReaderStatus::Closed)}));
    QCOMPARE(log.reports().at(1).context, 11);
    QCOMPARE(log.samples().first().context, 12);
    QCOMPARE(log.samples().first().output, 1u);
    // Calls are logged with their arguments, the buffering time in 100 ns units; the contexts are
    // not part of the text.
    QCOMPARE(scripted->calls(),
             (QStringList{"bufferingTime 10000000", "open script:one", "start 0", "close"}));
    // A fresh reader is the real one again.
    QVERIFY(!dynamic_cast<ScriptedReader*>(MediaReader::create().get()));
}

// The class with Q_OBJECT is defined in a source file, so the code moc generates for it has to be
// included here, after the definition.
QL_TEST_MAIN(tst_MediaReader)
#include "tst_mediareader.moc"
