/*
 * Drives CAudioPlay from opening a source to closing it and checks what comes out at both ends.
 * Sources are tagged or plain MP3 files, a local HTTP server, an Icecast server or a scripted
 * reader; the decoded buffers go to sinks that store them, and statuses, titles and times go to a
 * recording host. Samples and reports may come on other threads, so the doubles lock their state
 * and the tests wait for a status before they compare. A sink must be removed from the player, or
 * the player deleted, before the sink goes.
 */
#include "apppaths.h"
#include "caudioplay.h"
#include "cwavoutput.h"
#include "database.h"
#include "icecast.h"
#include "icyserver.h"
#include "memorywaveout.h"
#include "mp3fixture.h"
#include "mp3fixtureprobe.h"
#include "myrostream.h"
#include "scriptedreader.h"
#include "testenv.h"
#include "wavfixture.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

namespace
{

// Media times count in units of 100 ns, so 3 * kSecond is 30'000'000 and a tenth of a second is
// 1'000'000.
constexpr qint64 kSecond = 10'000'000;

// The titles a stream reports, from whichever thread reports them (QSignalSpy is not safe for
// that). The stream must be gone before the log.
class TitleLog : public QObject
{
public:
    explicit TitleLog(myROstream* stream)
    {
        // The direct connection runs the lambda inside the emitting thread, so a title is in the
        // log when the emit returns and no event loop has to deliver it. That is also why the list
        // needs the lock.
        connect(
            stream, &myROstream::TitleChanged, this,
            [this](const QString& title) {
                QMutexLocker locker(&m_lock);
                m_titles.append(title);
            },
            Qt::DirectConnection);
    }
    QStringList titles() const
    {
        QMutexLocker locker(&m_lock);
        return m_titles;
    }

private:
    mutable QMutex m_lock;
    QStringList m_titles;
};

// The stream player's side of the reader callback, recorded.
class HostLog : public cAudioPlayReports
{
public:
    struct Status {
        int context;
        int status;
    };

    void OnReaderStatus(int context, int status) override
    {
        QMutexLocker locker(&m_lock);
        m_statuses.append({context, status});
    }
    void setReaderBitrate(int kbps) override
    {
        QMutexLocker locker(&m_lock);
        m_bitrates.append(kbps);
    }
    void setReaderCodec(const QString& name) override
    {
        QMutexLocker locker(&m_lock);
        m_codec = name;
    }
    void setReaderFormat(int channels, int rate, int avgBytes) override
    {
        QMutexLocker locker(&m_lock);
        m_format = {channels, rate, avgBytes};
    }
    void SetTitle(const QString& title, const QString& author) override
    {
        QMutexLocker locker(&m_lock);
        m_titles.append({title, author});
    }
    void readerTimeChanged(int seconds, int total) override
    {
        QMutexLocker locker(&m_lock);
        m_times.append({seconds, total});
    }
    // Reuses Status as a plain pair: context holds how many statuses came before, status holds the
    // percent. With 8, 1, 11 and 2 already reported, 40 percent is kept as {4, 40}, which lets a
    // test place it between two statuses later.
    void readerBufferProgress(int, int percent) override
    {
        QMutexLocker locker(&m_lock);
        // Each percent with the statuses reported before it.
        m_progress.append({int(m_statuses.size()), percent});
    }
    bool isRecording() const override { return recording; }
    cStreamPlayer* streamPlayer() override { return nullptr; }

    QList<int> statuses() const
    {
        QMutexLocker locker(&m_lock);
        QList<int> list;
        for (const Status& status : m_statuses)
            list.append(status.status);
        return list;
    }
    // Searches from the newest entry back, so a status reported twice gives the context of its
    // last report; -1 means it never came.
    int contextOf(int status) const
    {
        QMutexLocker locker(&m_lock);
        for (int i = m_statuses.size() - 1; i >= 0; --i)
            if (m_statuses.at(i).status == status)
                return m_statuses.at(i).context;
        return -1;
    }
    // Looks through the whole log, so a status from an earlier run satisfies it at once. A test
    // that plays twice and waits for the same status needs a fresh HostLog in between. The wait
    // keeps the event loop of the test thread running.
    bool waitFor(int status, int ms = 15000) const
    {
        return QTest::qWaitFor([&] { return statuses().contains(status); }, ms);
    }
    QList<Status> progress() const
    {
        QMutexLocker locker(&m_lock);
        return m_progress;
    }
    QList<int> bitrates() const
    {
        QMutexLocker locker(&m_lock);
        return m_bitrates;
    }
    QString codec() const
    {
        QMutexLocker locker(&m_lock);
        return m_codec;
    }
    QList<int> format() const
    {
        QMutexLocker locker(&m_lock);
        return m_format;
    }
    QList<QPair<QString, QString>> titles() const
    {
        QMutexLocker locker(&m_lock);
        return m_titles;
    }
    QList<QPair<int, int>> times() const
    {
        QMutexLocker locker(&m_lock);
        return m_times;
    }

    // Answers isRecording(). While it is true, a Close of the player leaves the sinks initialised.
    bool recording = false;

private:
    mutable QMutex m_lock;
    QList<Status> m_statuses;
    QList<int> m_bitrates;
    QList<Status> m_progress; // statuses reported before, percent
    QString m_codec;
    QList<int> m_format;
    QList<QPair<QString, QString>> m_titles;
    QList<QPair<int, int>> m_times;
};

// A sink that keeps what it is given.
class MemorySink : public cOutputDevice
{
public:
    struct Written {
        quint32 output;
        qint64 time;
        qint64 duration;
        quint32 length;
    };

    void Init(const PcmFormat* format) override
    {
        QMutexLocker locker(&m_lock);
        m_format = *format;
        ++m_inits;
        m_open = true;
    }
    bool IsOpen() override { return m_open; }
    // Appends the bytes to one array next to the list of buffers: the array is compared with the
    // source as a whole, the list shows where one buffer ends and the next begins. The flags are
    // not kept.
    void Write(quint32 output, qint64 time, qint64 duration, quint32, const uchar* data,
               quint32 length) override
    {
        QMutexLocker locker(&m_lock);
        m_written.append({output, time, duration, length});
        m_pcm.append(reinterpret_cast<const char*>(data), length);
    }
    void DeInit() override
    {
        QMutexLocker locker(&m_lock);
        ++m_deInits;
        m_open = false;
    }
    // Returns 0 for a file that exists and 1 otherwise; the nonzero result is what OpenLocalFile
    // has to turn into a failure.
    int OpenFile(const QString& path) override
    {
        m_openedFile = path;
        return QFile::exists(path) ? 0 : 1;
    }
    int PlayFile(qint64 position, int context) override
    {
        m_played.append({position, context});
        return 0;
    }
    int Stop() override
    {
        ++m_stops;
        return 0;
    }

    PcmFormat format() const
    {
        QMutexLocker locker(&m_lock);
        return m_format;
    }
    QList<Written> written() const
    {
        QMutexLocker locker(&m_lock);
        return m_written;
    }
    QByteArray pcm() const
    {
        QMutexLocker locker(&m_lock);
        return m_pcm;
    }
    int inits() const
    {
        QMutexLocker locker(&m_lock);
        return m_inits;
    }
    int deInits() const
    {
        QMutexLocker locker(&m_lock);
        return m_deInits;
    }
    // Takes no lock of its own, because written() locks and the mutex is not recursive: holding it
    // here would block for ever. The sum is taken over a copy, so buffers that arrive meanwhile do
    // not disturb it.
    qint64 sumOfDurations() const
    {
        qint64 sum = 0;
        for (const Written& w : written())
            sum += w.duration;
        return sum;
    }

    QString m_openedFile;
    QList<QPair<qint64, int>> m_played;
    int m_stops = 0;

private:
    mutable QMutex m_lock;
    PcmFormat m_format;
    QList<Written> m_written;
    QByteArray m_pcm;
    int m_inits = 0;
    int m_deInits = 0;
    bool m_open = false;
};

// A sink whose Write, from a given call on, waits (like a full sound device) until AbortWrite
// or ten seconds pass. It notes any Write after the test marks it removed and any DeInit that
// overlaps a Write.
class StallingSink : public MemorySink
{
public:
    // The number of Writes that pass before one stalls: with 2, the first and second are stored
    // and the third waits.
    explicit StallingSink(int stallFrom) : m_stallFrom(stallFrom) {}

    // An aborted Write drops its sample, while one that waits out the ten seconds still stores it.
    // An abort that comes between two Writes stays set and drops the next one.
    void Write(quint32 output, qint64 time, qint64 duration, quint32 flags, const uchar* data,
               quint32 length) override
    {
        QMutexLocker locker(&m_stateLock);
        m_inWrite = true;
        // Once set the mark stays, so a single Write after the removal is still seen at the end of
        // the test.
        m_lateWrite |= m_removed;
        if (m_calls++ >= m_stallFrom) {
            m_stalled = true;
            QDeadlineTimer deadline(10000);
            // The wait gives up m_stateLock while it sleeps; without that, AbortWrite could not
            // get the lock to wake it. The loop guards against a wake-up without an abort.
            while (!m_aborted && !deadline.hasExpired())
                m_wake.wait(&m_stateLock, deadline);
        }
        if (!m_aborted) {
            // The lock is open while the sample is stored, so AbortWrite and DeInit need not wait
            // for it. m_inWrite stays true meanwhile, so an overlapping DeInit is still noticed.
            locker.unlock();
            MemorySink::Write(output, time, duration, flags, data, length);
            locker.relock();
        }
        // An abort counts for one Write. Left set, it would drop the samples that follow too.
        m_aborted = false;
        m_inWrite = false;
    }
    void AbortWrite() override
    {
        QMutexLocker locker(&m_stateLock);
        m_aborted = true;
        m_wake.wakeAll();
    }
    void DeInit() override
    {
        {
            // The lock covers just the look at m_inWrite and is released before the base class
            // takes its own.
            QMutexLocker locker(&m_stateLock);
            m_deInitDuringWrite |= m_inWrite;
        }
        MemorySink::DeInit();
    }

    bool stalled()
    {
        QMutexLocker locker(&m_stateLock);
        return m_stalled;
    }
    // Call it after RemoveDevice or Close has returned; set earlier, it would count a Write that
    // may still rightly be under way.
    void markRemoved()
    {
        QMutexLocker locker(&m_stateLock);
        m_removed = true;
    }
    bool lateWrite()
    {
        QMutexLocker locker(&m_stateLock);
        return m_lateWrite;
    }
    bool deInitDuringWrite()
    {
        QMutexLocker locker(&m_stateLock);
        return m_deInitDuringWrite;
    }

private:
    const int m_stallFrom;
    QMutex m_stateLock;
    QWaitCondition m_wake;
    int m_calls = 0;
    bool m_inWrite = false;
    bool m_stalled = false;
    bool m_aborted = false;
    bool m_removed = false;
    bool m_lateWrite = false;
    bool m_deInitDuringWrite = false;
};

// An ID3v2.3 tag with a title and an artist, placed before MP3 data.
QByteArray id3Tag(const QByteArray& title, const QByteArray& artist)
{
    // Builds one frame: four letters of id, four bytes of size with the highest byte first, two
    // flag bytes, then the body. The body's leading zero byte names the encoding and counts in the
    // size, so "Morning Tone" with 12 letters gives 13.
    const auto frame = [](const char* id, const QByteArray& text) {
        QByteArray body = '\0' + text; // ISO-8859-1
        QByteArray out(id);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((body.size() >> shift) & 0xff));
        out.append(2, '\0');
        return out + body;
    };
    const QByteArray frames = frame("TIT2", title) + frame("TPE1", artist);
    // The length is given because the literal holds zero bytes: read as a C string it would end
    // after the fourth byte.
    QByteArray tag("ID3\x03\x00\x00", 6);
    // Unlike the frame sizes above, the size of the whole tag uses seven bits a byte, with the top
    // bit clear. A size of 200 becomes the bytes 0, 0, 1, 72, since 1 * 128 + 72 = 200. The ten
    // header bytes are not counted.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(char((frames.size() >> shift) & 0x7f));
    return tag + frames;
}

// A short write counts as a failure, so a test does not go on with a truncated file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Checks the times of the written buffers: each starts where the one before ended.
bool timesAreContiguous(const QList<MemorySink::Written>& written, qint64 start)
{
    // The comparison is exact to the tick: after {0, 1'000'000} the next buffer must start at
    // 1'000'000. An empty list fails as well, so a run that delivered nothing cannot pass as
    // gap-free.
    qint64 expected = start;
    for (const MemorySink::Written& w : written) {
        if (w.time != expected || w.duration <= 0)
            return false;
        expected += w.duration;
    }
    return !written.isEmpty();
}

} // namespace

// The host, the player and the first sink are made anew before every test and every data row, so
// counts and logs start at zero. The temporary directory lives as long as the object, and its MP3
// files are shared.
class tst_CAudioPlay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void bufferingTimeFromSettings_data();
    void bufferingTimeFromSettings();
    void playsLocalFileThroughStream();
    void playsUrl();
    void playsOwnIcyStream();
    void readerUrlReportsIcyTitles();
    void icyTextsOnBothPaths_data();
    void icyTextsOnBothPaths();
    void headerWithoutTagsGivesBlankTitle();
    void startAtFiveSecondsDeliversFromFive();
    void sinkAddedWhilePlayingIsInitialisedAtOnce();
    void closeKeepsSinksWhileRecording();
    void aHandOverPassesOnWhatWasNotPlayed();
    void aHandOverReturnsAtOnceWhileASampleIsHeld();
    void refusesLocalUrl_data();
    void refusesLocalUrl();
    void failedOpenReturnsReason();
    void reportsMissingCodec();
    void deliversOnlyFirstAudioOutput();
    void closeInterruptsStalledStream();
    void stalledSinkHoldsNoRemovalOrClose_data();
    void stalledSinkHoldsNoRemovalOrClose();
    void localFileModeUsesFirstSink();
    void playsIcecastStream();
    void bufferingReportsRisingPercents();

private:
    QString taggedMp3(double seconds, const QByteArray& title, const QByteArray& artist);

    QTemporaryDir m_dir;
    HostLog* m_host = nullptr;
    CAudioPlay* m_audio = nullptr;
    MemorySink* m_sink = nullptr;
};

void tst_CAudioPlay::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Database::instance()->isOpen());
}

// The sink is added before a source is open, so its Init comes with the first successful open and
// not here.
void tst_CAudioPlay::init()
{
    m_host = new HostLog;
    m_audio = new CAudioPlay(m_host);
    QCOMPARE(m_audio->Init(), MediaResult::Ok);
    m_sink = new MemorySink;
    m_audio->AddDevice(m_sink);
}

// The player goes first because it still holds the sink and the host by pointer. The pointers are
// cleared since a test may call cleanup() and init() itself in the middle of its run.
void tst_CAudioPlay::cleanup()
{
    delete m_audio;
    delete m_sink;
    delete m_host;
    m_audio = nullptr;
    m_sink = nullptr;
    m_host = nullptr;
}

QString tst_CAudioPlay::taggedMp3(double seconds, const QByteArray& title, const QByteArray& artist)
{
    // The tone is encoded once for a given length and reused, so tests with the same length read
    // the same plain3.mp3 or plain8.mp3.
    const QString plain = m_dir.filePath(QStringLiteral("plain%1.mp3").arg(seconds));
    // A missing fixture ends the program, because a helper that returns a path cannot fail the
    // calling test by itself.
    if (!QFile::exists(plain) && !Mp3Fixture::writeTone(plain, seconds))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    if (title.isEmpty() && artist.isEmpty())
        return plain;
    // The name depends on the length alone: a second call with other tags and the same length
    // overwrites the file of the first.
    const QString path = m_dir.filePath(QStringLiteral("tagged%1.mp3").arg(seconds));
    writeFile(path, id3Tag(title, artist) + readFile(plain));
    return path;
}

void tst_CAudioPlay::bufferingTimeFromSettings_data()
{
    QTest::addColumn<QString>("modus");
    QTest::addColumn<bool>("bigCache");
    QTest::addColumn<bool>("httpStream");
    QTest::addColumn<QStringList>("calls");
    // The times are in 100 ns units: 3 seconds by default, 20 with the big cache and 1 for the
    // scanner.
    QTest::newRow("default") << "" << false << false
                             << QStringList{"bufferingTime 30000000", "enableHttp 0"};
    QTest::newRow("big cache") << "" << true << true
                               << QStringList{"bufferingTime 200000000", "enableHttp 1"};
    // The big cache is on here too, so the row also shows that the scanner's mode wins over that
    // setting.
    QTest::newRow("scanner") << "STREAMSCANNER" << true << false
                             << QStringList{"bufferingTime 10000000", "enableHttp 0"};
}

void tst_CAudioPlay::bufferingTimeFromSettings()
{
    QFETCH(QString, modus);
    QFETCH(bool, bigCache);
    QFETCH(bool, httpStream);
    QFETCH(QStringList, calls);
    const QString folder = AppPaths::programFolder();
    // Mode and settings are in place before the player is made, because its Init hands them to the
    // reader.
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", "modus=" + modus + "\n"));
    Database::instance()->setSysValBool("CFG_Channel_Use_Big_Cache", bigCache);
    Database::instance()->setSysValBool("CFG_Channel_Use_HTTP_Stream", httpStream);
    ScriptedReader* scripted = nullptr;
    // The raw pointer lets the test see the calls after the reader has passed into the player's
    // hands; it is good while `audio` lives.
    MediaReader::setFactory([&scripted] {
        auto reader = std::make_unique<ScriptedReader>(ScriptedReader::Script());
        scripted = reader.get();
        return reader;
    });
    CAudioPlay audio;
    QCOMPARE(audio.Init(), MediaResult::Ok);
    // The player has its reader now. A factory left in place would refer to a local variable of
    // this test and would serve the next test as well.
    MediaReader::setFactory({});
    // Folder and settings go back before the calls are compared, since a failed QCOMPARE returns
    // at once and would leave them for the tests that follow.
    AppPaths::setProgramFolder(folder);
    Database::instance()->setSysValBool("CFG_Channel_Use_Big_Cache", false);
    Database::instance()->setSysValBool("CFG_Channel_Use_HTTP_Stream", false);
    QVERIFY(scripted);
    QCOMPARE(scripted->calls(), calls);
    QCOMPARE(audio.Init(), MediaResult::Ok); // the reader is made once
    QCOMPARE(scripted->calls(), calls);
}

// Follows one file through the player's whole life: open, start, end of file, close. The stream is
// handed over open, so this is the path without a network.
void tst_CAudioPlay::playsLocalFileThroughStream()
{
    const QString path = taggedMp3(3.0, "Morning Tone", "Sine Quartet");
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(path), MediaResult::Ok);
    stream->setReportSize(true);
    QCOMPARE(m_audio->OpenStream(stream, 21), MediaResult::Ok);
    // Gives up the test's own reference. Playing goes on from the stream afterwards, because the
    // player took a reference of its own when it opened it.
    stream->Release();

    QVERIFY(m_audio->isFormatKnown());
    QCOMPARE(m_sink->inits(), 1);
    const PcmFormat format = m_sink->format();
    QCOMPARE(format.formatTag, quint16(1));
    QCOMPARE(format.channels, quint16(2));
    QCOMPARE(format.samplesPerSec, quint32(44100));
    QCOMPARE(format.bitsPerSample, quint16(16));
    // 44100 frames a second with 2 channels of 2 bytes give 176400 bytes.
    QCOMPARE(format.avgBytesPerSec, quint32(176400));
    QCOMPARE(m_host->bitrates(), QList<int>{128});
    QCOMPARE(m_host->codec(), QStringLiteral("mpeg1 layer 3 - MP3"));
    QCOMPARE(m_host->format(), (QList<int>{2, 44100, 176400}));
    QCOMPARE(m_host->titles().last(),
             qMakePair(QStringLiteral("Morning Tone"), QStringLiteral("Sine Quartet")));
    QVERIFY(m_audio->isSeekable());
    QVERIFY(!m_audio->isBroadcast());
    // The duration comes from the source before anything is decoded, so it may differ from the
    // tone's length by up to a tenth of a second.
    QVERIFY(qAbs(qint64(m_audio->duration()) - 3 * kSecond) < kSecond / 10);

    QCOMPARE(m_audio->Start(0, 21), MediaResult::Ok);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    QVERIFY(m_audio->isStarted());
    QVERIFY(m_audio->isStopped());
    // Opened, started, end of file. The pre-roll's 2 and 3 are absent, as a local file is not
    // buffered first.
    QCOMPARE(m_host->statuses(), (QList<int>{1, 11, 4}));
    QCOMPARE(m_host->contextOf(1), 21);
    QCOMPARE(m_host->contextOf(4), 21);

    // Increasing, gap-free times that add up to the whole file.
    QVERIFY(timesAreContiguous(m_sink->written(), 0));
    const qint64 frames = Mp3Probe::probe(path).decodedFrames;
    QVERIFY(frames > 0);
    // Exact equality asks that rounding does not add up. A buffer of 1152 frames lasts 261224.49
    // ticks; cutting each to 261224 would lose about half a tick every time, and the sum would
    // fall short.
    QCOMPARE(m_sink->sumOfDurations(), frames * kSecond / 44100);
    // One frame is 4 bytes: two channels of 16 bits.
    QCOMPARE(m_sink->pcm().size(), frames * 4);
    // One time report per new second, with the total.
    QCOMPARE(m_host->times(), (QList<QPair<int, int>>{{1, 3}, {2, 3}}));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_audio->Close(), MediaResult::Ok);
    // A Close that merely ran out its waiting time would end too; staying below the limit shows
    // that the reader confirmed it.
    QVERIFY(clock.elapsed() < CAudioPlay::kCloseWaitMs);
    QCOMPARE(m_host->statuses().last(), 13);
    QCOMPARE(m_sink->deInits(), 1);
    QVERIFY(!m_audio->isFormatKnown());
}

// The same file as in the local case, now fetched by the reader itself. Open and start get
// different contexts, 5 and 6, so the test can tell which call a status belongs to.
void tst_CAudioPlay::playsUrl()
{
    const QString path = taggedMp3(3.0, "Morning Tone", "Sine Quartet");
    IcyServer server;
    IcyServer::Route route;
    route.body = readFile(path);
    route.contentLength = route.body.size();
    server.setRoute("/tone.mp3", route);

    QCOMPARE(m_audio->OpenUrl(server.url("/tone.mp3"), 5), MediaResult::Ok);
    QCOMPARE(m_sink->inits(), 1);
    QCOMPARE(m_host->bitrates(), QList<int>{128});
    QCOMPARE(m_host->codec(), QStringLiteral("mpeg1 layer 3 - MP3"));
    QCOMPARE(m_host->titles().last(),
             qMakePair(QStringLiteral("Morning Tone"), QStringLiteral("Sine Quartet")));
    m_audio->Start(0, 6);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    // Connecting and opened for the open, then the start with the pre-roll.
    QCOMPARE(m_host->statuses(), (QList<int>{8, 1, 11, 2, 3, 4}));
    QCOMPARE(m_host->contextOf(1), 5);
    QCOMPARE(m_host->contextOf(4), 6);
    QVERIFY(timesAreContiguous(m_sink->written(), 0));
    // Allows a difference of one MP3 frame: 1152 samples at 44100 Hz, about 26 ms.
    QVERIFY(qAbs(m_sink->sumOfDurations() -
                 Mp3Probe::probe(path).decodedFrames * kSecond / 44100) <= 1152 * kSecond / 44100);
    // Reading the header and playing share one connection; a second request would mean that the
    // source was opened again for the start.
    QCOMPARE(server.requests().size(), 1);
}

void tst_CAudioPlay::playsOwnIcyStream()
{
    const QString path = taggedMp3(3.0, QByteArray(), QByteArray());
    IcyServer server;
    IcyServer::Route route;
    route.body = readFile(path);
    route.name = "Local Radio";
    route.metaInterval = 4096;
    // The empty block stands for "no change": the title before it stays in force and must not be
    // followed by a blank one.
    route.metaBlocks = {IcyServer::streamTitle("Artist - First"), QByteArray()};
    server.setRoute("/live", route);

    // The proxy setting is switched off so that the stream connects straight to the local server.
    Database::instance()->setSysValBool("CFG_Internet_use_proxy", false);
    auto* stream = new myROstream(m_audio);
    TitleLog titles(stream);
    QCOMPARE(stream->Open(server.url("/live")), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 3), MediaResult::Ok);
    stream->Release();
    QCOMPARE(m_host->codec(), QStringLiteral("mpeg1 layer 3 - MP3"));
    QCOMPARE(m_host->bitrates(), QList<int>{128});
    m_audio->Start(0, 3);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    QVERIFY(m_audio->isBroadcast());
    // There is no 8 for connecting, in contrast to OpenUrl: the stream connected in its own Open,
    // before the reader saw it.
    QCOMPARE(m_host->statuses(), (QList<int>{1, 11, 2, 3, 4}));
    // The metadata never reaches the decoder: the whole file decodes, nothing more.
    QVERIFY(qAbs(m_sink->sumOfDurations() -
                 Mp3Probe::probe(path).decodedFrames * kSecond / 44100) <= 1152 * kSecond / 44100);
    QVERIFY(timesAreContiguous(m_sink->written(), 0));
    // A live source reports no total time.
    QVERIFY(!m_host->times().isEmpty());
    for (const auto& time : m_host->times())
        QCOMPARE(time.second, 0);
    m_audio->Close(); // the reader lets go of the stream: no title follows
    // value() gives an empty string when a title is missing, so the comparison fails properly
    // where at() would stop the program.
    QCOMPARE(titles.titles().value(0), QStringLiteral("Local Radio"));
    QCOMPARE(titles.titles().value(1), QStringLiteral("Artist - First"));
}

void tst_CAudioPlay::readerUrlReportsIcyTitles()
{
    // A stream opened by the reader itself: the station name first, then every new StreamTitle
    // as new metadata.
    IcyServer server;
    IcyServer::Route route;
    route.body = readFile(taggedMp3(3.0, QByteArray(), QByteArray()));
    route.name = "Reader Radio";
    // Three seconds at 128 kbit/s are about 48000 bytes, which hold five intervals of 8192, enough
    // to send all three blocks.
    route.metaInterval = 8192;
    route.metaBlocks = {IcyServer::streamTitle("First - Song"), QByteArray(),
                        IcyServer::streamTitle("Second - Song")};
    server.setRoute("/icy", route);
    QCOMPARE(m_audio->OpenUrl(server.url("/icy"), 1), MediaResult::Ok);
    // Which title is first depends on how far the reader had read when it reported the header:
    // before the first metadata block it knows just the station name.
    QVERIFY(m_host->titles().first().first == QStringLiteral("Reader Radio") ||
            m_host->titles().first().first == QStringLiteral("First - Song"));
    m_audio->Start(0, 1);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    QVERIFY(m_host->statuses().contains(int(ReaderStatus::NewMetadata)));
    QStringList titles;
    // The same title may be reported several times in a row, so repeats are folded into one. The
    // second song must then stand directly after the first.
    for (const auto& title : m_host->titles())
        if (titles.isEmpty() || titles.last() != title.first)
            titles.append(title.first);
    const int first = titles.indexOf("First - Song");
    QVERIFY2(first >= 0 && titles.value(first + 1) == "Second - Song",
             qPrintable(titles.join('|')));
    // ICY carries one text for artist and title together, so the author stays empty.
    QCOMPARE(m_host->titles().last().second, QString());
}

void tst_CAudioPlay::icyTextsOnBothPaths_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("expected");
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the "d" would become part of \xfc.
    const QByteArray name = "Radio S\xfc"
                            "d"; // Latin-1
    QTest::newRow("next key dropped")
        << name << QByteArray("StreamTitle='Artist - Title';StreamUrl='http://x.example/a';")
        << "Artist - Title";
    QTest::newRow("blank before next key")
        << name << QByteArray("StreamTitle='A - B';  StreamUrl='';") << "A - B";
    // The quote before "quoted" does not end the title; the text runs on to the closing quote and
    // semicolon at the end of the block.
    QTest::newRow("unescaped quotes")
        << name << QByteArray("StreamTitle='Other - Second 'quoted'';")
        << "Other - Second 'quoted'";
    // A quote and semicolon end the title where another key with its equals sign follows or the
    // block ends. Here "n'" and "Roll;" follow, so both pairs belong to the text.
    QTest::newRow("quote and semicolon inside")
        << name << QByteArray("StreamTitle='Rock';n';Roll; x=1';") << "Rock';n';Roll; x=1";
    // The byte f6 followed by "r" is not valid UTF-8, so it has to be read as Latin-1. The next
    // row sends the same letter as c3 b6, which is valid and must not become two characters.
    QTest::newRow("latin-1 title") << name << QByteArray("StreamTitle='Mot\xf6rhead - Ace';")
                                   << QString::fromUtf8("Mot\xc3\xb6rhead - Ace");
    QTest::newRow("utf-8 title") << name
                                 << QByteArray("StreamTitle='Mot\xc3\xb6rhead - Ace';StreamUrl='';")
                                 << QString::fromUtf8("Mot\xc3\xb6rhead - Ace");
    // The empty title leaves the station name as the text to find, and that name arrives in
    // Latin-1 in the response header.
    QTest::newRow("latin-1 station name") << name << QByteArray("StreamTitle='';")
                                          << QString::fromUtf8("Radio S\xc3\xbc"
                                                               "d");
}

void tst_CAudioPlay::icyTextsOnBothPaths()
{
    // The player's own stream and the reader's own ICY client read the same texts.
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, block);
    QFETCH(QString, expected);
    IcyServer server;
    IcyServer::Route route;
    route.body = readFile(taggedMp3(3.0, QByteArray(), QByteArray()));
    route.name = name;
    route.metaInterval = 4096;
    route.metaBlocks = {block};
    server.setRoute("/icy", route);
    Database::instance()->setSysValBool("CFG_Internet_use_proxy", false);

    // A failed check inside the lambda returns from the lambda alone: the test is marked as
    // failed, yet the second path still runs and reports its own titles.
    const auto check = [&](const QStringList& titles, const char* path) {
        QVERIFY2(titles.contains(expected),
                 qPrintable(QString::fromLatin1(path) + ": " + titles.join(QLatin1Char('|'))));
        // A replacement character would show that Latin-1 bytes were decoded as UTF-8, and
        // "StreamUrl" that the title ran on into the next key.
        for (const QString& title : titles)
            QVERIFY2(!title.contains(QChar::ReplacementCharacter) &&
                         !title.contains(QLatin1String("StreamUrl")),
                     qPrintable(title));
    };

    auto* stream = new myROstream(m_audio);
    TitleLog spy(stream);
    QCOMPARE(stream->Open(server.url("/icy")), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    m_audio->Start(0, 1);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    check(spy.titles(), "own stream");

    // The second path needs a new host log: the old one already holds the end of file, so the wait
    // below would return before anything had played. Deleting the old player also makes it let go
    // of the stream.
    cleanup();
    init();
    QCOMPARE(m_audio->OpenUrl(server.url("/icy"), 2), MediaResult::Ok);
    m_audio->Start(0, 2);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    QStringList readerTitles;
    for (const auto& title : m_host->titles())
        readerTitles.append(title.first);
    check(readerTitles, "reader");
}

void tst_CAudioPlay::headerWithoutTagsGivesBlankTitle()
{
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(taggedMp3(1.0, QByteArray(), QByteArray())), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    // One report with a single blank as the title, not an empty string and not silence.
    QCOMPARE(m_host->titles(), (QList<QPair<QString, QString>>{{" ", ""}}));
}

void tst_CAudioPlay::startAtFiveSecondsDeliversFromFive()
{
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(taggedMp3(8.0, QByteArray(), QByteArray())), MediaResult::Ok);
    stream->setReportSize(true);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    m_audio->Start(5 * kSecond, 2);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    // The start lies inside an MP3 frame: 5 s are 220500 samples, and 220500 / 1152 is 191.4. A
    // first time of exactly 5 s therefore means that the samples before it were cut off.
    QCOMPARE(m_sink->written().first().time, 5 * kSecond);
    QVERIFY(timesAreContiguous(m_sink->written(), 5 * kSecond));
    // The second in which playing begins is reported at once, together with the total of 8.
    QCOMPARE(m_host->times().first(), qMakePair(5, 8));
}

void tst_CAudioPlay::sinkAddedWhilePlayingIsInitialisedAtOnce()
{
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(taggedMp3(3.0, QByteArray(), QByteArray())), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    MemorySink recorder;
    // The format is known since the open, so AddDevice itself must initialise the sink; no later
    // open would do it.
    m_audio->AddDevice(&recorder);
    QCOMPARE(recorder.inits(), 1);
    QCOMPARE(recorder.format().samplesPerSec, quint32(44100));
    m_audio->Start(0, 1);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    // Both sinks get every buffer, in the same order.
    QCOMPARE(recorder.pcm(), m_sink->pcm());
    // Removal ends the sink, and the Close below must not end it a second time. It also has to
    // happen before `recorder` leaves the scope, as the player holds just a pointer.
    m_audio->RemoveDevice(&recorder);
    QCOMPARE(recorder.deInits(), 1);
    m_audio->Close();
    QCOMPARE(recorder.deInits(), 1);
}

// A recorder that takes the loudspeaker's place gets what the loudspeaker had queued but not
// played, then the rest: the device's sound and the recorder's together are the source, once.
void tst_CAudioPlay::aHandOverPassesOnWhatWasNotPlayed()
{
    const QByteArray device = qgetenv("QUILLMERE_AUDIO_DEVICE");
    // Restores the device on every way out, including the early return of a failed check.
    const auto restore = qScopeGuard([&] { qputenv("QUILLMERE_AUDIO_DEVICE", device); });
    qputenv("QUILLMERE_AUDIO_DEVICE", "memory:paced");
    // The played bytes are kept for the whole program, not for one output, so what an earlier test
    // played has to go first.
    MemoryWaveOut::clear();
    cWavOutput speaker;
    speaker.setVolume(0.5f); // the recorder gets the sound as it came
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(taggedMp3(3.0, QByteArray(), QByteArray())), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    m_audio->AddDevice(&speaker);
    m_audio->Start(0, 1);
    // The source runs at the device's pace; the loudspeaker has buffers queued.
    QTRY_VERIFY_WITH_TIMEOUT(MemoryWaveOut::played().size() >= 44100 * 4 / 2, 10000);
    // With nothing queued there would be nothing to pass on, and the test would prove little.
    QVERIFY(speaker.buffersInFlight() >= 2);
    MemorySink recorder;
    MemorySink later;
    // Declared after the three sinks, so it runs before they are destroyed and the player is left
    // with no pointer to them, even when a check fails halfway.
    const auto detach = qScopeGuard([&] {
        m_audio->RemoveDevice(&speaker);
        m_audio->RemoveDevice(&recorder);
        m_audio->RemoveDevice(&later);
    });
    // The call merely asks for the swap; isHandingOver() stays true until it is done.
    m_audio->handOverDevice(&speaker, &recorder);
    QTRY_VERIFY_WITH_TIMEOUT(!m_audio->isHandingOver(), 5000);
    QVERIFY(!speaker.IsOpen());
    QCOMPARE(recorder.inits(), 1);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));

    // The first sink was there from the start and holds the full source. The played bytes are used
    // by their number alone, since the loudspeaker's volume may have changed their values.
    const QByteArray all = m_sink->pcm();
    const QByteArray played = MemoryWaveOut::played();
    QVERIFY(played.size() < all.size());
    QCOMPARE(recorder.pcm().size(), all.size() - played.size());
    QVERIFY(recorder.pcm() == all.mid(played.size()));
    // Its times go on without a gap from the last sample heard, also from within a buffer of
    // the source the loudspeaker had begun.
    const QList<MemorySink::Written> written = recorder.written();
    qint64 offset = 0;
    qint64 next = -1;
    // Finds the source buffer that holds the first byte not played and takes the matching share of
    // its duration. With buffers of 4608 bytes and 10000 bytes played, that byte lies 784 bytes
    // into the third buffer, which adds 261224 * 784 / 4608 = 44444 ticks to its time. At an exact
    // boundary the share is 0.
    for (const MemorySink::Written& source : m_sink->written()) {
        if (next < 0 && offset + source.length > played.size())
            next = source.time + source.duration * (played.size() - offset) / source.length;
        offset += source.length;
    }
    QVERIFY2(qAbs(written.first().time - next) <= 1,
             qPrintable(QStringLiteral("%1 for %2").arg(written.first().time).arg(next)));
    // One tick of slack, because the times of a divided buffer are rounded.
    for (int i = 1; i < written.size(); ++i)
        QVERIFY2(qAbs(written[i].time - written[i - 1].time - written[i - 1].duration) <= 1,
                 qPrintable(QString::number(i)));

    // Without samples the swap does not wait for one.
    QElapsedTimer clock;
    clock.start();
    // The source has ended, so no further sample will come to trigger the swap; it must finish
    // without one, and within two seconds.
    m_audio->handOverDevice(&recorder, &later);
    QTRY_VERIFY_WITH_TIMEOUT(!m_audio->isHandingOver(), 5000);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(recorder.deInits(), 1);
    QCOMPARE(later.inits(), 1);
    m_audio->RemoveDevice(&later);
    QCOMPARE(later.deInits(), 1);
}

// The caller of a hand-over never waits for the player's threads: while a sink ahead of the
// loudspeaker holds a sample, the call returns at once and the swap follows once the sample is
// through. The recorder then begins with the first sample not heard, the rest of the buffer the
// device was playing included: what was heard and what was recorded are the source, once.
void tst_CAudioPlay::aHandOverReturnsAtOnceWhileASampleIsHeld()
{
    const QByteArray device = qgetenv("QUILLMERE_AUDIO_DEVICE");
    const auto restore = qScopeGuard([&] { qputenv("QUILLMERE_AUDIO_DEVICE", device); });
    qputenv("QUILLMERE_AUDIO_DEVICE", "memory:paced");
    MemoryWaveOut::clear();
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(taggedMp3(4.0, QByteArray(), QByteArray())), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    StallingSink holding(30); // some 0.8 s in
    cWavOutput speaker;
    MemorySink recorder;
    // The order decides the test: the first sink gets a sample before `holding` does, and the
    // loudspeaker waits behind it. So m_sink has the whole source while the loudspeaker lacks the
    // held sample.
    m_audio->AddDevice(&holding);
    m_audio->AddDevice(&speaker);
    const auto detach = qScopeGuard([&] {
        m_audio->RemoveDevice(&holding);
        m_audio->RemoveDevice(&speaker);
        m_audio->RemoveDevice(&recorder);
    });
    m_audio->Start(0, 1);
    QTRY_VERIFY_WITH_TIMEOUT(holding.stalled(), 10000);

    QElapsedTimer clock;
    clock.start();
    m_audio->handOverDevice(&speaker, &recorder);
    const qint64 returnedAfter = clock.elapsed();
    QVERIFY2(returnedAfter < 50, qPrintable(QStringLiteral("%1 ms").arg(returnedAfter)));
    QTest::qWait(700); // longer than a swap waits for a sample
    // Still pending and the recorder still untouched: the swap must not happen in the middle of a
    // sample's way through the sinks.
    QVERIFY(m_audio->isHandingOver());
    QCOMPARE(recorder.inits(), 0);

    m_audio->RemoveDevice(&holding); // the sample goes on to the loudspeaker, then the swap
    QTRY_VERIFY_WITH_TIMEOUT(!m_audio->isHandingOver(), 5000);
    QVERIFY(!speaker.IsOpen());
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    const QByteArray all = m_sink->pcm();
    // Taken after the end of the source, when the loudspeaker is closed and its count can no
    // longer grow. The two sizes must add up exactly; a sample lost or sent twice would show here.
    const QByteArray heard = MemoryWaveOut::played();
    QVERIFY(!heard.isEmpty());
    QCOMPARE(heard.size() + recorder.pcm().size(), all.size());
    QVERIFY(recorder.pcm() == all.mid(heard.size()));
}

void tst_CAudioPlay::closeKeepsSinksWhileRecording()
{
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(taggedMp3(1.0, QByteArray(), QByteArray())), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    // The player asks for this during Close. The status still changes to closed, but the sink
    // stays open for the recording to go on into.
    m_host->recording = true;
    QCOMPARE(m_audio->Close(), MediaResult::Ok);
    QCOMPARE(m_host->statuses().last(), 13);
    QCOMPARE(m_sink->deInits(), 0);
    QVERIFY(m_sink->IsOpen());
    // The next source initialises the sinks again; its close, without a recording, ends them.
    m_host->recording = false;
    stream = new CROStream;
    QCOMPARE(stream->Open(taggedMp3(1.0, QByteArray(), QByteArray())), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 2), MediaResult::Ok);
    stream->Release();
    // The second open initialises the sink without ending it first: two Inits with no DeInit
    // between them.
    QCOMPARE(m_sink->inits(), 2);
    QCOMPARE(m_sink->deInits(), 0);
    QCOMPARE(m_audio->Close(), MediaResult::Ok);
    QCOMPARE(m_sink->deInits(), 1);
}

void tst_CAudioPlay::refusesLocalUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("file url") << QUrl::fromLocalFile(taggedMp3(1.0, "", "")).toString();
    QTest::newRow("plain path") << taggedMp3(1.0, "", "");
}

void tst_CAudioPlay::refusesLocalUrl()
{
    QFETCH(QString, url);
    // Both spellings of a local path are turned away before anything is opened, so the sink stays
    // untouched and no format is known.
    QCOMPARE(m_audio->OpenUrl(url, 1), MediaResult::Refused);
    QCOMPARE(m_sink->inits(), 0);
    QVERIFY(!m_audio->isFormatKnown());
}

void tst_CAudioPlay::failedOpenReturnsReason()
{
    IcyServer server;
    // The server has no route for this path. The caller gets the reason as the return value, while
    // the host still sees connecting, opened and closed.
    QCOMPARE(m_audio->OpenUrl(server.url("/gone.mp3"), 7), MediaResult::NotFound);
    QCOMPARE(m_host->statuses(), (QList<int>{8, 1, 13}));
    QCOMPARE(m_sink->inits(), 0);
    QVERIFY(!m_audio->isFormatKnown());
    auto* stream = new CROStream; // nothing opened: the reader finds no media in it
    // Negative results are failures; which one it is does not matter here.
    QVERIFY(m_audio->OpenStream(stream, 8) < 0);
    stream->Release();
    QCOMPARE(m_sink->inits(), 0);
}

void tst_CAudioPlay::reportsMissingCodec()
{
    const QString path = m_dir.filePath("unknown.wav");
    WavFixture wav(44100, 2, 16);
    wav.setFormatTag(0x7777).setData(QByteArray(88200, '\x11'));
    QVERIFY(wav.save(path));
    auto* stream = new CROStream;
    QCOMPARE(stream->Open(path), MediaResult::Ok);
    // The open succeeds although nothing can decode the data. The lack shows in the codec text now
    // and as a status after the start.
    QCOMPARE(m_audio->OpenStream(stream, 4), MediaResult::Ok);
    stream->Release();
    QCOMPARE(m_host->codec(), QStringLiteral("-- nicht erkannt --"));
    m_audio->Start(0, 4);
    QVERIFY(m_host->waitFor(int(ReaderStatus::MissingCodec)));
    QCOMPARE(m_host->contextOf(10), 4);
    QVERIFY(m_audio->isStopped());
    QVERIFY(m_sink->written().isEmpty());
}

void tst_CAudioPlay::deliversOnlyFirstAudioOutput()
{
    ScriptedReader::Script script;
    MediaOutput text;
    MediaOutput audio;
    audio.audio = true;
    audio.format.channels = 1;
    audio.format.samplesPerSec = 22050;
    MediaOutput secondAudio = audio;
    // Output 0 is not audio and 1 and 2 both are, so the player has to choose 1 and take the
    // format from it.
    script.outputs = {text, audio, secondAudio};
    script.header.broadcast = true;
    const QByteArray data(4410, '\x01');
    // One sample for each output, then a second for output 1: of the four, two may reach the sink.
    script.onStart = {ScriptedReader::Step::report(ReaderStatus::Started),
                      ScriptedReader::Step::sample(0, 0, kSecond / 10, data),
                      ScriptedReader::Step::sample(1, 0, kSecond / 10, data),
                      ScriptedReader::Step::sample(2, 0, kSecond / 10, data),
                      ScriptedReader::Step::sample(1, kSecond, kSecond / 10, data),
                      ScriptedReader::Step::report(ReaderStatus::EndOfFile)};
    MediaReader::setFactory([script] { return std::make_unique<ScriptedReader>(script); });
    // A player of its own, since the one from init() already has its real reader. It reports to
    // the same host log.
    CAudioPlay player(m_host);
    player.Init();
    // Init has made the reader, so the factory can be taken away before other players are built.
    MediaReader::setFactory({});
    MemorySink sink;
    player.AddDevice(&sink);
    QCOMPARE(player.OpenUrl(QStringLiteral("http://radio.invalid/"), 1), MediaResult::Ok);
    QCOMPARE(player.audioOutput(), 1);
    QCOMPARE(sink.format().channels, quint16(1));
    QCOMPARE(sink.format().samplesPerSec, quint32(22050));
    player.Start(0, 1);
    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    QCOMPARE(sink.written().size(), 2);
    QCOMPARE(sink.written().at(0).output, 1u);
    QCOMPARE(sink.written().at(1).time, kSecond);
    // A live source: the total time is 0.
    QCOMPARE(m_host->times(), (QList<QPair<int, int>>{{1, 0}}));
    // `sink` is declared after `player` and is destroyed before it, so it has to be taken out
    // here.
    player.RemoveDevice(&sink);
}

void tst_CAudioPlay::closeInterruptsStalledStream()
{
    IcyServer server;
    IcyServer::Route route;
    route.body = readFile(taggedMp3(8.0, QByteArray(), QByteArray()));
    route.stallAfter = 64000; // four seconds: more than the pre-roll
    server.setRoute("/stall", route);
    auto* stream = new myROstream(m_audio);
    QCOMPARE(stream->Open(server.url("/stall")), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    stream->Release();
    m_audio->Start(0, 1);
    QVERIFY(m_host->waitFor(int(ReaderStatus::BufferingStop)));
    // BufferingStop comes before the first buffer is through, so the sink is waited for
    // separately.
    QTRY_VERIFY(!m_sink->written().isEmpty());
    QTest::qWait(300); // everything received is delivered: the reader waits inside the stream
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(m_audio->Close(), MediaResult::Ok);
    // Not the close's wait (20 s) nor the stream's wait for data (10 s).
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_host->statuses().last(), 13);
    // The server notices the end of the connection a little after Close has returned, hence the
    // repeated look.
    QTRY_COMPARE(server.openConnections(), 0);
}

void tst_CAudioPlay::localFileModeUsesFirstSink()
{
    const QString wav = m_dir.filePath("local.wav");
    QVERIFY(WavFixture::writePcm16(wav, QByteArray(17640, '\0'), 44100, 2));
    QCOMPARE(m_audio->OpenLocalFile(wav), MediaResult::Ok);
    QVERIFY(m_audio->isFileMode());
    QCOMPARE(m_sink->m_openedFile, wav);
    // Position and context go on to the sink unchanged. The file is a tenth of a second long, but
    // this sink just notes the call, so 3 s is no error.
    QCOMPARE(m_audio->Start(3 * kSecond, 8), 0);
    QCOMPARE(m_sink->m_played, (QList<QPair<qint64, int>>{{3 * kSecond, 8}}));
    m_audio->Close();
    QCOMPARE(m_sink->m_stops, 1);

    // A file the sink cannot open is a failure, not a silent success.
    QVERIFY(m_audio->OpenLocalFile(m_dir.filePath("absent.wav")) < 0);
    // The earlier success must not linger: after a failed open the player is out of file mode.
    QVERIFY(!m_audio->isFileMode());
    QCOMPARE(m_audio->OpenLocalFile(QString()), MediaResult::InvalidArg);
}

void tst_CAudioPlay::playsIcecastStream()
{
    IcecastServer icecast;
    // Without a usable Icecast server the test is skipped with the reason, not failed.
    if (!icecast.available())
        QSKIP(qPrintable(icecast.unavailableReason()));
    const QString first = m_dir.filePath("first.mp3");
    const QString second = m_dir.filePath("second.mp3");
    QVERIFY(writeFile(first, id3Tag("Track One", "Alpha") +
                                 readFile(taggedMp3(2.0, QByteArray(), QByteArray()))));
    QVERIFY(writeFile(second, id3Tag("Track Two", "Beta") +
                                  readFile(taggedMp3(2.0, QByteArray(), QByteArray()))));
    QVERIFY2(icecast.start({first, second}), qPrintable(icecast.errorString()));

    auto* stream = new myROstream(m_audio);
    TitleLog titles(stream);
    QCOMPARE(stream->Open(icecast.streamUrl()), MediaResult::Ok);
    QCOMPARE(m_audio->OpenStream(stream, 1), MediaResult::Ok);
    QCOMPARE(m_host->codec(), QStringLiteral("mpeg1 layer 3 - MP3"));
    QCOMPARE(m_host->bitrates(), QList<int>{128});
    m_audio->Start(0, 1);
    // Audio flows and the titles of the source client come through.
    QTRY_VERIFY_WITH_TIMEOUT(m_sink->sumOfDurations() > 2 * kSecond, 20000);
    QStringList seen;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            seen = titles.titles();
            return seen.contains("Alpha - Track One") || seen.contains("Beta - Track Two");
        }(),
        20000);
    QCOMPARE(seen.first(), icecast.streamName());
    QVERIFY(timesAreContiguous(m_sink->written(), 0));
    stream->Release();
    m_audio->Close();
}

void tst_CAudioPlay::stalledSinkHoldsNoRemovalOrClose_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("remove") << false;
    QTest::newRow("close") << true;
}

// A sink whose Write stalls neither holds up its removal or a close on the owner's thread
// nor, once removed, the sinks that stay.
void tst_CAudioPlay::stalledSinkHoldsNoRemovalOrClose()
{
    QFETCH(bool, close);
    constexpr int kSamples = 20;
    ScriptedReader::Script script;
    MediaOutput audio;
    audio.audio = true;
    audio.format.channels = 1;
    audio.format.samplesPerSec = 22050;
    script.outputs = {audio};
    script.onStart = {ScriptedReader::Step::report(ReaderStatus::Started)};
    // Every sample is filled with its own number, so the joined bytes show a missing, repeated or
    // swapped sample as well as the times do.
    for (int i = 0; i < kSamples; ++i)
        script.onStart << ScriptedReader::Step::sample(0, i * kSecond / 10, kSecond / 10,
                                                       QByteArray(441, char(i)));
    script.onStart << ScriptedReader::Step::report(ReaderStatus::EndOfFile);
    MediaReader::setFactory([script] { return std::make_unique<ScriptedReader>(script); });
    CAudioPlay player(m_host);
    player.Init();
    MediaReader::setFactory({});
    // Samples 0 and 1 pass and sample 2 stalls.
    StallingSink stalling(2);
    MemorySink kept;
    player.AddDevice(&stalling); // first: while it stalls, the other sink waits too
    player.AddDevice(&kept);
    QCOMPARE(player.OpenUrl(QStringLiteral("http://radio.invalid/"), 1), MediaResult::Ok);
    player.Start(0, 1);
    QTRY_VERIFY(stalling.stalled());

    QElapsedTimer clock;
    clock.start();
    if (close)
        QCOMPARE(player.Close(), MediaResult::Ok);
    else
        player.RemoveDevice(&stalling);
    const qint64 elapsed = clock.elapsed();
    // From here on a Write to the removed sink counts as late.
    stalling.markRemoved();
    // The stalled Write would last ten seconds.
    QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
    QCOMPARE(stalling.deInits(), 1);
    // The abort alone is not enough: the Write must have left the sink before DeInit is called.
    QVERIFY(!stalling.deInitDuringWrite());
    if (close) {
        QCOMPARE(m_host->statuses().last(), int(ReaderStatus::Closed));
        QCOMPARE(kept.deInits(), 1);
        // The sample under way still reaches the other sink; none follows the close.
        QCOMPARE(kept.written().size(), 3);
        QVERIFY(!stalling.lateWrite());
        // Both sinks are destroyed before the player, so they are taken out ahead of the return.
        player.RemoveDevice(&stalling);
        player.RemoveDevice(&kept);
        return;
    }

    QVERIFY(m_host->waitFor(int(ReaderStatus::EndOfFile)));
    QVERIFY(!stalling.lateWrite());
    // The aborted third sample was dropped by this sink, though the other one still gets it.
    QCOMPARE(stalling.written().size(), 2);
    // The sink that stays gets every buffer, in order.
    const QList<MemorySink::Written> written = kept.written();
    QCOMPARE(written.size(), kSamples);
    for (int i = 0; i < kSamples; ++i)
        QCOMPARE(written.at(i).time, i * kSecond / 10);
    QByteArray expected;
    for (int i = 0; i < kSamples; ++i)
        expected += QByteArray(441, char(i));
    QCOMPARE(kept.pcm(), expected);
    player.RemoveDevice(&kept);
}

void tst_CAudioPlay::bufferingReportsRisingPercents()
{
    // A stream that comes at its own pace: the pre-roll fills over seconds, and each new percent
    // is reported as it changes, rising to 100 before buffering ends.
    IcyServer server;
    IcyServer::Route route;
    route.body = readFile(taggedMp3(8.0, QByteArray(), QByteArray()));
    // 128 kbit/s are 16000 bytes a second, so the stream comes just as fast as it plays and the
    // pre-roll cannot fill at once.
    route.bytesPerSecond = 16000;
    server.setRoute("/paced", route);
    QCOMPARE(m_audio->OpenUrl(server.url("/paced"), 4), MediaResult::Ok);
    m_audio->Start(0, 4);
    QVERIFY(m_host->waitFor(int(ReaderStatus::BufferingStop)));
    const QList<int> statuses = m_host->statuses();
    const int start = int(statuses.indexOf(int(ReaderStatus::BufferingStart)));
    const int stop = int(statuses.indexOf(int(ReaderStatus::BufferingStop)));
    QList<int> percents;
    // Picks the reports between the two statuses by their count. If the start has index 3 and the
    // stop index 4, a percent between them was stored with 4 statuses before it: more than 3 and
    // not more than 4.
    for (const HostLog::Status& report : m_host->progress())
        if (report.context > start && report.context <= stop)
            percents.append(report.status);
    QVERIFY2(percents.size() >= 5, qPrintable(QString::number(percents.size())));
    // Strictly rising, so a percent reported twice fails too.
    for (int i = 1; i < percents.size(); ++i)
        QVERIFY(percents.at(i) > percents.at(i - 1));
    QVERIFY(percents.first() > 0);
    QCOMPARE(percents.last(), 100);
}

QL_TEST_MAIN(tst_CAudioPlay)
#include "tst_caudioplay.moc"
