/*
 * Reads local files through CROStream and http streams from a local IcyServer through myROstream,
 * and compares the bytes, results, titles and request headers with what was served. Served ties a
 * server to a stream, and StreamDrain reads on its own thread while the test's thread waits with
 * its event loop running. A local file ends with Reverted, a network stream with Pending. Streams
 * are counted references: a test gives up its own with Release, and the reading thread has to be
 * finished before that.
 */
#include "database.h"
#include "icyserver.h"
#include "myrostream.h"
#include "proxypassword.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <thread>

namespace
{

// The seed fixes the sequence, so a test can build the expected bytes a second time instead of
// keeping them; followsGrowingFile does so with seeds 10 and 11.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Releases a stream when the test ends.
struct StreamRef {
    // Takes over the reference that new left with the caller. The destructor also runs when a
    // failed check returns from the test early.
    explicit StreamRef(CROStream* stream) : stream(stream) {}
    ~StreamRef() { stream->Release(); }
    CROStream* stream;
};

// A test server and the player's stream on it.
struct Served {
    IcyServer server;
    myROstream* stream = new myROstream(nullptr);
    // The body of a destructor runs before the members are destroyed, so the stream is released
    // while its server still exists.
    ~Served() { stream->Release(); }
    int open(const QByteArray& path, const IcyServer::Route& route)
    {
        server.setRoute(path, route);
        return stream->Open(server.url(QString::fromLatin1(path)));
    }
};

// Reads a stream to its end on another thread, as the reader does, while the test's thread
// keeps serving the stream's connection.
class StreamDrain
{
public:
    // The thread starts here, in the initializer list. It uses the lock, the data and the flags at
    // once, which works because m_thread is the last member and so is constructed after them.
    StreamDrain(MediaByteStream* stream, int readSize = 32768, int pauseMs = 0)
        : m_thread([=] {
              QByteArray chunk(readSize, Qt::Uninitialized);
              for (;;) {
                  quint32 got = 0;
                  const int result = stream->Read(chunk.data(), quint32(readSize), &got);
                  // An empty read ends the loop as well as an error, since the end of a stream
                  // shows as got == 0.
                  if (result < 0 || got == 0) {
                      // Stored before m_done is set, so lastResult() is final once wait() has
                      // returned true.
                      m_lastResult = result;
                      break;
                  }
                  // The lock covers only the bookkeeping and not the Read, so data() and reads()
                  // answer while a read is waiting.
                  m_lock.lock();
                  m_data.append(chunk.constData(), got);
                  m_reads.append(got);
                  m_lock.unlock();
                  if (pauseMs > 0)
                      QThread::msleep(pauseMs);
              }
              m_done = true;
          })
    {
    }
    // Joins the reader, so the stream has to end or be cancelled first. Tests declare the drain
    // after the stream's holder, which makes the join come before the release.
    ~StreamDrain() { m_thread.join(); }

    bool wait(int ms = 20000)
    {
        // qWaitFor handles events while it waits. A false result after a short time is also used
        // as a sign that the read is still blocked.
        return QTest::qWaitFor([this] { return m_done.load(); }, ms);
    }
    QByteArray data()
    {
        QMutexLocker locker(&m_lock);
        return m_data;
    }
    // The size of every read that delivered data.
    QList<quint32> reads()
    {
        QMutexLocker locker(&m_lock);
        return m_reads;
    }
    int lastResult() const { return m_lastResult; }

private:
    QMutex m_lock;
    QByteArray m_data;
    QList<quint32> m_reads;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_lastResult{0};
    std::thread m_thread;
};

// Drops only repeats that follow each other: A, A, B, A becomes A, B, A. A title that returns
// later thus still shows.
QStringList distinct(const QList<QList<QVariant>>& signalArguments)
{
    QStringList titles;
    for (const auto& arguments : signalArguments) {
        const QString title = arguments.value(0).toString();
        if (titles.isEmpty() || titles.last() != title)
            titles.append(title);
    }
    return titles;
}

} // namespace

class tst_CROStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsLocalFile();
    void openReportsMissingFile();
    void followsGrowingFile();
    void stripsIcyMetadata();
    void titlesAreCappedAndCoalesced();
    void readAfterEndReturnsPendingAtOnce();
    void answersWithIcyStatusLine();
    void followsRedirectWithSecondAgent();
    void refusesRedirects_data();
    void refusesRedirects();
    void reportsErrorStatus();
    void drainsFastFiniteResource();
    void firstReadWaitsForData();
    void smallFirstReadWaitsOnlyForItsSize();
    void cancelEndsWaitingRead();
    void cancelEndsWaitForAnswer();
    void releaseAfterOpeningThreadEnded();
    void usesProxyFromSettings();

private:
    QTemporaryDir m_dir;
};

void tst_CROStream::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(Database::instance()->isOpen());
}

void tst_CROStream::readsLocalFile()
{
    // More than one 65536-byte buffer: the second read gets the remaining 34464 bytes.
    const QByteArray content = randomBytes(100000, 1);
    const QString path = m_dir.filePath("local.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    StreamRef ref(new CROStream);
    CROStream* stream = ref.stream;
    QCOMPARE(stream->Open(path), MediaResult::Ok);
    // Starts at 1 so that the expected 0 has to be written by Stat.
    quint64 size = 1;
    QCOMPARE(stream->Stat(&size), MediaResult::Ok);
    QCOMPARE(size, 0u); // a live source unless the size is to be reported
    stream->setReportSize(true);
    QCOMPARE(stream->Stat(&size), MediaResult::Ok);
    QCOMPARE(size, quint64(content.size()));

    QByteArray buffer(65536, Qt::Uninitialized);
    quint32 got = 0;
    QCOMPARE(stream->Read(buffer.data(), 65536, &got), MediaResult::Ok);
    QCOMPARE(got, 65536u);
    QCOMPARE(buffer, content.left(65536));
    // A short read at the end is data, the read after it is the end ...
    QCOMPARE(stream->Read(buffer.data(), 65536, &got), MediaResult::Ok);
    QCOMPARE(got, quint32(content.size() - 65536));
    QCOMPARE(stream->Read(buffer.data(), 65536, &got), MediaResult::Reverted);
    QCOMPARE(got, 0u);
    // ... and the file can still be read again from anywhere.
    quint64 position = 0;
    QCOMPARE(stream->Seek(-100, MediaByteStream::End, &position), MediaResult::Ok);
    QCOMPARE(position, quint64(content.size() - 100));
    QCOMPARE(stream->Seek(10, MediaByteStream::Begin, &position), MediaResult::Ok);
    QCOMPARE(stream->Seek(5, MediaByteStream::Current, &position), MediaResult::Ok);
    QCOMPARE(position, 15u);
    QCOMPARE(stream->Read(buffer.data(), 10, &got), MediaResult::Ok);
    QCOMPARE(buffer.left(10), content.mid(15, 10));
    // An origin of 7 is none of Begin, Current and End, and an offset of -1 from the beginning
    // lies before the file.
    QCOMPARE(stream->Seek(0, 7, &position), MediaResult::InvalidArg);
    QCOMPARE(stream->Seek(-1, MediaByteStream::Begin, &position), MediaResult::InvalidArg);

    // After cancel a read gives Pending although bytes are left in the file.
    stream->cancel();
    QCOMPARE(stream->Read(buffer.data(), 10, &got), MediaResult::Pending);
}

void tst_CROStream::openReportsMissingFile()
{
    StreamRef ref(new CROStream);
    QCOMPARE(ref.stream->Open(m_dir.filePath("absent.mp3")), MediaResult::NotFound);
    QByteArray buffer(16, '\0');
    quint32 got = 1;
    QCOMPARE(ref.stream->Read(buffer.data(), 16, &got), MediaResult::Reverted);
    QCOMPARE(got, 0u);
}

void tst_CROStream::followsGrowingFile()
{
    // A recording still being written: the reader waits at its end until it is finished.
    const QString path = m_dir.filePath("growing.bin");
    QFile writer(path);
    // Unbuffered, so that each write is in the file at once and the reader can see it.
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    writer.write(randomBytes(1000, 10));
    StreamRef ref(new CROStream);
    CROStream* stream = ref.stream;
    QCOMPARE(stream->Open(path), MediaResult::Ok);
    stream->setFollowGrowth(true);
    StreamDrain drain(stream, 4096);
    // The reader got the 1000 bytes as a short read and now waits at the end; without
    // setFollowGrowth it would have stopped there.
    QVERIFY(!drain.wait(300));
    QCOMPARE(drain.data().size(), 1000);
    writer.write(randomBytes(3000, 11));
    QTRY_COMPARE(drain.data().size(), 4000);
    QVERIFY(!drain.wait(200));
    // Cleared from this thread while the other one is waiting in Read, which has to notice the
    // change by itself.
    stream->setFollowGrowth(false); // the recording has stopped
    QVERIFY(drain.wait(1000));
    QCOMPARE(drain.lastResult(), MediaResult::Reverted);
    QCOMPARE(drain.data(), randomBytes(1000, 10) + randomBytes(3000, 11));
}

void tst_CROStream::stripsIcyMetadata()
{
    Served served;
    IcyServer::Route route;
    route.body = randomBytes(60000, 2);
    route.name = "Test Radio";
    route.metaInterval = 8192;
    // 60000 bytes hold seven metadata blocks at an interval of 8192, so the list of four starts
    // over and the first title comes back. The empty block leaves the title as it was.
    route.metaBlocks = {
        IcyServer::streamTitle("A - B"),
        QByteArray(), // length byte 0
        IcyServer::streamTitle("Long one") + "StreamUrl='" + QByteArray(2020, 'x') +
            "';", // length byte 129
        "StreamTitle='A';StreamUrl='x';",
    };
    // The length bytes the server sends, as the client will see them.
    const QByteArray wire = IcyServer::interleave(route, 1 << 20);
    // The length byte counts units of 16 bytes. The first title text has 20 characters and takes 2
    // units; the one padded with 2020 characters has 2056 and takes 129, which a signed char would
    // read as negative.
    QCOMPARE(quint8(wire.at(8192)), quint8(2));
    QCOMPARE(quint8(wire.at(2 * 8192 + 1 + 32)), quint8(0));
    QCOMPARE(quint8(wire.at(3 * 8192 + 1 + 32 + 1)), quint8(129));

    myROstream* stream = served.stream;
    QSignalSpy titles(stream, &myROstream::TitleChanged);
    QCOMPARE(served.open("/live", route), MediaResult::Ok);
    QCOMPARE(stream->metaInterval(), 8192);
    QCOMPARE(stream->title(), QStringLiteral("Test Radio"));

    // Reads paced as a player's, slower than titles are let through, so that every title shows.
    StreamDrain drain(stream, 5000, 300);
    QVERIFY(drain.wait());
    QCOMPARE(drain.lastResult(), MediaResult::Pending);
    // Exactly the audio bytes: every metadata block is gone, the long one included.
    QCOMPARE(drain.data().size(), route.body.size());
    QVERIFY(drain.data() == route.body);
    // Tried repeatedly because a held-back title may still arrive after the last read. The first
    // entry is the station name, which serves as title until metadata comes.
    QTRY_COMPARE(distinct(titles).mid(0, 5),
                 (QStringList{"Test Radio", "A - B", "Long one", "A", "A - B"}));
    const QList<IcyServer::Request> requests = served.server.requests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().headers.value("icy-metadata"), QByteArray("1"));
    QCOMPARE(requests.first().headers.value("user-agent"), QByteArray("WinampMPEG/5.09"));
    QCOMPARE(requests.first().headers.value("host"),
             QByteArray("127.0.0.1:") + QByteArray::number(served.server.port()));
}

// A stream sending a new title of some 4,000 characters in every metadata block: titles are cut
// and go out a few times a second at most, the latest one winning.
void tst_CROStream::titlesAreCappedAndCoalesced()
{
    Served served;
    IcyServer::Route route;
    route.body = randomBytes(4096, 5);
    // With an interval of 16 the 4096 bytes carry about 256 titles, eight different ones in turn.
    route.metaInterval = 16;
    for (char c = 'a'; c < 'i'; ++c)
        route.metaBlocks.append(IcyServer::streamTitle(QByteArray(4000, c)));
    myROstream* stream = served.stream;
    QSignalSpy titles(stream, &myROstream::TitleChanged);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(served.open("/chatty", route), MediaResult::Ok);
    // Small reads, each past a metadata block with a new title.
    QByteArray data;
    char chunk[16];
    while (data.size() < route.body.size() && !clock.hasExpired(20000)) {
        quint32 got = 0;
        const int result = stream->Read(chunk, sizeof chunk, &got);
        QVERIFY(result == MediaResult::Ok || result == MediaResult::Pending);
        data.append(chunk, int(got));
    }
    QCOMPARE(data, route.body);
    const qint64 elapsed = clock.elapsed();
    QVERIFY(!titles.isEmpty());
    // One title per 250 ms, with two to spare: a run of 1000 ms may show at most 6.
    QVERIFY2(titles.size() <= elapsed / 250 + 2,
             qPrintable(QString("%1 titles in %2 ms").arg(titles.size()).arg(elapsed)));
    for (const QList<QVariant>& title : qAsConst(titles))
        QVERIFY(title.first().toString().size() <= 256);
    QCOMPARE(stream->title().size(), 256); // the latest title is kept, cut as well
}

void tst_CROStream::readAfterEndReturnsPendingAtOnce()
{
    Served served;
    IcyServer::Route route;
    route.body = randomBytes(1000, 3);
    myROstream* stream = served.stream;
    QCOMPARE(served.open("/short", route), MediaResult::Ok);
    // The download has to be over before the first read, so that neither read can wait for more
    // data.
    QTRY_VERIFY(!stream->isRunning());
    QByteArray buffer(4096, '\0');
    quint32 got = 0;
    QCOMPARE(stream->Read(buffer.data(), 4096, &got), MediaResult::Ok);
    QCOMPARE(buffer.left(int(got)), route.body);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(stream->Read(buffer.data(), 4096, &got), MediaResult::Pending);
    QCOMPARE(got, 0u);
    // Not the read's wait for data (up to 10 s) while a download runs.
    QVERIFY(clock.elapsed() < 5000);
}

void tst_CROStream::answersWithIcyStatusLine()
{
    Served served;
    IcyServer::Route route;
    // The answer begins with ICY in place of an HTTP version, as old Shoutcast servers send it.
    route.icyStatusLine = true;
    route.body = randomBytes(20000, 4);
    route.metaInterval = 1000;
    route.metaBlocks = {IcyServer::streamTitle("Old Server")};
    myROstream* stream = served.stream;
    QCOMPARE(served.open("/;", route), MediaResult::Ok);
    StreamDrain drain(stream);
    QVERIFY(drain.wait());
    QVERIFY(drain.data() == route.body);
    QCOMPARE(stream->title(), QStringLiteral("Old Server"));
}

void tst_CROStream::followsRedirectWithSecondAgent()
{
    Served served;
    IcyServer& server = served.server;
    IcyServer::Route moved;
    moved.status = 302;
    // A relative address, to be resolved against the server's. The query is kept in the request
    // though the route is registered without it.
    moved.location = "/target?x=1";
    IcyServer::Route target;
    target.body = randomBytes(30000, 5);
    server.setRoute("/target", target);
    myROstream* stream = served.stream;
    QCOMPARE(served.open("/start", moved), MediaResult::Ok);
    StreamDrain drain(stream);
    QVERIFY(drain.wait());
    QVERIFY(drain.data() == target.body);
    QCOMPARE(stream->url(), QUrl(server.url("/target?x=1")));
    const QList<IcyServer::Request> requests = server.requests();
    QCOMPARE(requests.size(), 2);
    // The user agent changes with the redirect: the first request has one name, the request to the
    // target another. The wish for metadata is repeated at the target.
    QCOMPARE(requests.at(0).headers.value("user-agent"), QByteArray("WinampMPEG/5.09"));
    QCOMPARE(requests.at(1).target, QByteArray("/target?x=1"));
    QCOMPARE(requests.at(1).headers.value("user-agent"), QByteArray("quillmere-Player/3.1.8"));
    QCOMPARE(requests.at(1).headers.value("icy-metadata"), QByteArray("1"));
}

void tst_CROStream::refusesRedirects_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<int>("requests");
    // The first request plus one for each redirect followed. The other rows stop at 1, as the
    // target must not be opened.
    QTest::newRow("endless loop") << QByteArray("/loop") << myROstream::kMaxRedirects + 1;
    QTest::newRow("local file") << QByteArray("file:///etc/hostname") << 1;
    QTest::newRow("other scheme") << QByteArray("ftp://127.0.0.1/x") << 1;
}

void tst_CROStream::refusesRedirects()
{
    QFETCH(QByteArray, location);
    QFETCH(int, requests);
    Served served;
    IcyServer::Route moved;
    moved.status = 301;
    moved.location = location;
    myROstream* stream = served.stream;
    served.open("/loop", moved);
    // The requests are counted once the stream has given up, otherwise the loop could still be
    // running.
    QTRY_VERIFY(!stream->isRunning());
    QCOMPARE(served.server.requests().size(), requests);
    QByteArray buffer(16, '\0');
    quint32 got = 0;
    QCOMPARE(stream->Read(buffer.data(), 16, &got), MediaResult::Pending);
}

void tst_CROStream::reportsErrorStatus()
{
    Served served;
    myROstream* stream = served.stream;
    QCOMPARE(stream->Open(served.server.url("/nothing")), MediaResult::NotFound);
    QByteArray buffer(16, '\0');
    quint32 got = 0;
    // The server's error page never reaches the reader.
    QCOMPARE(stream->Read(buffer.data(), 16, &got), MediaResult::Pending);
    QCOMPARE(got, 0u);

    auto* refused = new myROstream(nullptr);
    StreamRef refusedRef(refused);
    QCOMPARE(refused->Open(QStringLiteral("file:///etc/hostname")), MediaResult::Refused);
}

void tst_CROStream::drainsFastFiniteResource()
{
    // A file that arrives much faster than it is read keeps coming after the download ended.
    Served served;
    IcyServer::Route route;
    route.body = randomBytes(2 * 1024 * 1024, 6);
    myROstream* stream = served.stream;
    QCOMPARE(served.open("/episode.mp3", route), MediaResult::Ok);
    StreamDrain drain(stream, 32768, 2);
    QVERIFY(drain.wait());
    QCOMPARE(drain.data().size(), route.body.size());
    QVERIFY(drain.data() == route.body);
}

void tst_CROStream::firstReadWaitsForData()
{
    // 64000 bytes a second without a burst: the first read waits for 32000 bytes.
    Served served;
    IcyServer::Route route;
    // 40000 bytes exceed the 32000 waited for, so it is the amount and not the end of the download
    // that lets the first read go.
    route.body = randomBytes(40000, 7);
    route.bytesPerSecond = 64000;
    QCOMPARE(served.open("/slow", route), MediaResult::Ok);
    StreamDrain drain(served.stream);
    QVERIFY(drain.wait());
    QVERIFY2(drain.reads().first() >= 32000, qPrintable(QString::number(drain.reads().first())));
    QVERIFY(drain.data() == route.body);
}

void tst_CROStream::smallFirstReadWaitsOnlyForItsSize()
{
    // 16000 bytes a second without a burst: 8192 bytes are there after half a second, 32000
    // only after two.
    Served served;
    IcyServer::Route route;
    route.body = randomBytes(34000, 9);
    route.bytesPerSecond = 16000;
    QCOMPARE(served.open("/slow", route), MediaResult::Ok);
    QElapsedTimer clock;
    clock.start();
    QByteArray chunk(8192, Qt::Uninitialized);
    quint32 got = 0;
    QCOMPARE(served.stream->Read(chunk.data(), quint32(chunk.size()), &got), MediaResult::Ok);
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(got, quint32(chunk.size()));
    QVERIFY(chunk == route.body.left(chunk.size()));
    // Half a second is needed for 8192 bytes and two for 32000; the limit of 1.6 s lies between
    // them.
    QVERIFY2(elapsed < 1600, qPrintable(QString::number(elapsed)));
}

void tst_CROStream::cancelEndsWaitingRead()
{
    Served served;
    IcyServer::Route route;
    route.body = randomBytes(50000, 8);
    // 1000 bytes are fewer than the first read waits for, so it stays blocked.
    route.stallAfter = 1000;
    QCOMPARE(served.open("/stall", route), MediaResult::Ok);
    StreamDrain drain(served.stream);
    QVERIFY(!drain.wait(700)); // still waiting for the stalled server
    served.stream->cancel();
    // Uncancelled, the read would wait up to 10 s for the stalled server.
    QVERIFY(drain.wait(5000));
    QCOMPARE(drain.lastResult(), MediaResult::Pending);
    // The 1000 bytes that did arrive are not handed over by the cancelled read.
    QVERIFY(drain.data().isEmpty());
}

void tst_CROStream::cancelEndsWaitForAnswer()
{
    IcyServer server;
    IcyServer::Route route;
    route.body = randomBytes(5000, 10);
    route.answerDelayMs = 60000;
    server.setRoute("/late", route);
    auto* stream = new myROstream(nullptr);
    StreamRef ref(stream);
    std::atomic<int> result{MediaResult::Ok};
    // Open blocks until the answer, so it runs on a thread of its own and this one can cancel it.
    std::thread opener([&] { result = stream->Open(server.url("/late")); });
    // Waits until the request has arrived, so that the cancel falls into the wait for the answer
    // and not before it.
    QTRY_COMPARE(server.requests().size(), 1);
    stream->cancel();
    opener.join(); // at the latest after the half second the open waits for an answer
    QCOMPARE(result.load(), MediaResult::Fail);
}

void tst_CROStream::releaseAfterOpeningThreadEnded()
{
    // The last release frees the stream and its connection although the thread that opened it
    // (a player's thread) has ended: nothing is left for that thread's event loop.
    IcyServer server;
    IcyServer::Route route;
    route.body = randomBytes(16000, 11);
    // The endless body keeps the connection open, so the release is what closes it.
    route.loop = true;
    route.bytesPerSecond = 16000;
    server.setRoute("/live", route);
    myROstream* stream = nullptr;
    std::atomic<int> result{MediaResult::Fail};
    std::unique_ptr<QThread> opener(QThread::create([&] {
        stream = new myROstream(nullptr);
        result = stream->Open(server.url("/live"));
    }));
    opener->start();
    QVERIFY(opener->wait(10000));
    QCOMPARE(result.load(), MediaResult::Ok);
    QTRY_COMPARE(server.openConnections(), 1);
    stream->Release();
    QTRY_COMPARE(server.openConnections(), 0);
}

void tst_CROStream::usesProxyFromSettings()
{
    // The test server stands in for the proxy: it sees the whole address and the credentials.
    IcyServer proxy;
    IcyServer::Route route;
    route.body = randomBytes(5000, 9);
    proxy.setRoute("/stream", route);
    Database* database = Database::instance();
    database->setSysValBool("CFG_Internet_use_proxy", true);
    database->setSysVal("CFG_Internet_proxy_server", "127.0.0.1", true);
    database->setSysVal("CFG_Internet_proxy_port", QString::number(proxy.port()), true);
    database->setSysValBool("CFG_Internet_use_auth", true);
    database->setSysVal("CFG_Internet_auth_user", "listener", true);
    ProxyPassword::set("s3cret:pw");

    auto* stream = new myROstream(nullptr);
    StreamRef ref(stream);
    // The proxy is switched off between construction and Open, yet the request still goes through
    // it: the settings are taken when the stream is created.
    database->setSysValBool("CFG_Internet_use_proxy", false);
    // Names under .invalid do not resolve, so the answer can only have come by way of the proxy.
    QCOMPARE(stream->Open(QStringLiteral("http://radio.invalid:8000/stream")), MediaResult::Ok);
    StreamDrain drain(stream);
    QVERIFY(drain.wait());
    QVERIFY(drain.data() == route.body);
    const QList<IcyServer::Request> requests = proxy.requests();
    QCOMPARE(requests.size(), 1);
    // A proxy gets the whole address as target, while the Host header names the station and not
    // the proxy.
    QCOMPARE(requests.first().target, QByteArray("http://radio.invalid:8000/stream"));
    QCOMPARE(requests.first().headers.value("host"), QByteArray("radio.invalid:8000"));
    // The password holds a colon itself; Basic credentials are split at the first one, so it stays
    // intact.
    QCOMPARE(requests.first().headers.value("proxy-authorization"),
             "Basic " + QByteArray("listener:s3cret:pw").toBase64());
}

QL_TEST_MAIN(tst_CROStream)
#include "tst_crostream.moc"
