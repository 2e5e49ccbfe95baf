#include "ctestmaster.h"
#include "fakewebservice.h"
#include "scannerresults.h"
#include "tst_cstreamplayer_support.h"

#include <QSettings>
#include <QXmlStreamReader>

using namespace LivePlayTest;

namespace
{

const QString kMp3Codec = QStringLiteral("mpeg1 layer 3 - MP3");

// Headers, then nothing: the stream never starts sound.
IcyServer::Route silentRoute()
{
    IcyServer::Route route = liveRoute();
    route.stallAfter = 0;
    return route;
}

// A short MP3 file with its size: no live stream.
IcyServer::Route jingleRoute()
{
    IcyServer::Route route;
    route.body = toneMp3(3.0);
    route.contentLength = route.body.size();
    return route;
}

QString iniValue(const QString& file, const QString& key)
{
    return QSettings(file, QSettings::IniFormat).value(key).toString();
}

// Stream ids and entry URLs of the report's items; {-1} when it is no well-formed document.
QList<int> reportedIds(const QByteArray& xml, QStringList* urls)
{
    QList<int> ids;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("streamId"))
            ids.append(reader.readElementText().toInt());
        else if (reader.name() == QLatin1String("url"))
            urls->append(reader.readElementText());
    }
    return reader.hasError() ? QList<int>{-1} : ids;
}

} // namespace

// The stream scanner over a temporary catalogue whose streams are served on 127.0.0.1, and the
// single stream test of the new-station dialog.
class tst_cTestMaster : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void resultTexts_data();
    void resultTexts();
    void scansCatalogueAndReports();
    void refusedReportIsNotShownAsSent();
    void maxTesterFromIni_data();
    void maxTesterFromIni();
    void testStream_data();
    void testStream();

private:
    // Points the program folder at a fresh ini in scanner mode.
    void writeIni(const QString& maxTester);
    cTestMaster::Timing shortTiming() const;

    FakeWebService m_service;
    IcyServer m_server;
    std::unique_ptr<QTemporaryDir> m_results;
};

void tst_cTestMaster::initTestCase()
{
    QVERIFY(m_service.start());
    writeIni(QStringLiteral("4"));
    QVERIFY(Database::instance()->isOpen());
    watchThreadWarnings();
    m_server.setRoute("/good", liveRoute());
    m_server.setRoute("/good2", liveRoute());
    m_server.setRoute("/live3", liveRoute());
    m_server.setRoute("/silent", silentRoute());
    m_server.setRoute("/jingle.mp3", jingleRoute());
    const QString base = m_server.url(QString());
    m_server.setRoute("/list.pls",
                      textRoute(QStringLiteral("[playlist]\nFile1=http://127.0.0.1:1/dead\n"
                                               "File2=%1/good2\n")
                                    .arg(base)
                                    .toUtf8(),
                                "audio/x-scpls"));
    m_server.setRoute("/jingle.pls", textRoute(QStringLiteral("[playlist]\nFile1=%1/jingle.mp3\n"
                                                              "File2=%1/live3\n")
                                                   .arg(base)
                                                   .toUtf8(),
                                               "audio/x-scpls"));
}

void tst_cTestMaster::init()
{
    m_results = std::make_unique<QTemporaryDir>();
    m_service.clearRequests();
}

void tst_cTestMaster::cleanup()
{
    LIVEPLAY_VERIFY_NO_THREAD_WARNINGS();
}

void tst_cTestMaster::writeIni(const QString& maxTester)
{
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
        "testplayer",
        "modus=STREAMSCANNER\nMAX_TESTER=" + maxTester + "\n" + m_service.serviceIni(5000)));
}

cTestMaster::Timing tst_cTestMaster::shortTiming() const
{
    cTestMaster::Timing timing;
    timing.tickMs = 200;
    timing.instanceLimitMs = 6000;
    return timing;
}

void tst_cTestMaster::resultTexts_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("xmlUrl");

    QTest::newRow("plain") << "http://a/b"
                           << "(7,'http://a/b','MP3 x',128),"
                           << "<url>http://a/b</url>";
    QTest::newRow("quote ends no literal") << "http://a/x');DROP TABLE t;--"
                                           << "(7,'http://a/x'');DROP TABLE t;--','MP3 x',128),"
                                           << "<url>http://a/x');DROP TABLE t;--</url>";
    QTest::newRow("backslash doubled") << "http://a\\b"
                                       << "(7,'http://a\\\\b','MP3 x',128),"
                                       << "<url>http://a\\\\b</url>";
    QTest::newRow("markup escaped") << "http://a/?x=1&y=<\"2\">%3A"
                                    << "(7,'http://a/?x=1&y=<\"2\">%3A','MP3 x',128),"
                                    << "<url>http://a/?x=1&amp;y=&lt;&quot;2&quot;>%3A</url>";
}

void tst_cTestMaster::resultTexts()
{
    QFETCH(QString, url);
    QFETCH(QString, sql);
    QFETCH(QString, xmlUrl);
    QCOMPARE(ScannerResultFiles::sqlTuple(7, url, QStringLiteral("MP3 x"), 128), sql);
    const QString xml =
        ScannerResultFiles::reportXml({{7, url, QStringLiteral("a&b"), 128, 16000, 2, 44100}});
    QCOMPARE(xml,
             QStringLiteral("<?xml version=\"1.0\"?><Streamscanner><item><streamId>7</streamId>"
                            "%1<format>a&amp;b</format><bandbreite>128</bandbreite><nc>2</nc>"
                            "<abr>16000</abr><sr>44100</sr></item></Streamscanner>")
                 .arg(xmlUrl));
}

void tst_cTestMaster::scansCatalogueAndReports()
{
    // Channel 1: good MP3, a 404, a stream without sound, a RealAudio stream (not tested).
    // Channel 2: a WMA playlist whose first entry is dead, and an MP3 playlist whose first
    // entry is a short file before the live stream.
    Fixture::station(1, QStringLiteral("Alpha"));
    Fixture::channel(1, 1, QStringLiteral("Live"));
    Fixture::station(2, QStringLiteral("Beta"));
    Fixture::channel(2, 2, QStringLiteral("Two"));
    Fixture::stream(11, 1, m_server.url("/good"), 3, 100);
    Fixture::stream(12, 1, m_server.url("/missing"), 3, 90);
    Fixture::stream(14, 1, m_server.url("/silent"), 3, 80);
    Fixture::stream(15, 1, m_server.url("/real"), 1, 70);
    Fixture::stream(13, 2, m_server.url("/list.pls"), 2, 100);
    Fixture::stream(16, 2, m_server.url("/jingle.pls"), 3, 90);
    const QString folder = m_results->path() + "/scanner";
    // Results of an earlier scan are removed; the report file is appended to.
    QDir().mkpath(folder);
    QSettings(folder + "/error_wma.txt", QSettings::IniFormat).setValue("Error/99", "old");
    QFile old(folder + "/sender_check.xml");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();

    cTestMaster master;
    master.setTiming(shortTiming());
    master.setResultFolder(folder);
    QSignalSpy lines(&master, &cTestMaster::LineChanged);
    QSignalSpy sent(&master, &cTestMaster::ReportSent);
    master.setup();
    QCOMPARE(master.queueSize(), 5);
    master.StartTest();
    QCOMPARE(master.maxInstances(), 4);
    QVERIFY(sent.wait(60000));
    QCOMPARE(sent.at(0).at(0).toBool(), true);

    // The failures were tested again once; the second pass changed nothing.
    QCOMPARE(master.passes(), 1);
    const QByteArrayList targets = requestedTargets(m_server);
    QVERIFY(targets.count("/silent") >= 2);
    QVERIFY(!targets.contains("/real"));
    QCOMPARE(targets.count("/good"), 1);

    const QString mp3Ok = folder + "/ok_mp3.txt";
    const QString mp3Sql = folder + "/ok_mp3_sql.txt";
    const QString wmaOk = folder + "/ok_wma.txt";
    QCOMPARE(iniValue(mp3Ok, "Ok/11").section(" - time:", 0, 0),
             QStringLiteral("Name: Alpha - URL: %1 - PlaylistEntry: %1- codec: %2")
                 .arg(m_server.url("/good"), kMp3Codec));
    QCOMPARE(iniValue(mp3Sql, "Ok/11"),
             QStringLiteral("(11,'%1','%2',128),").arg(m_server.url("/good"), kMp3Codec));
    QVERIFY(iniValue(wmaOk, "Ok/13").contains("PlaylistEntry: " + m_server.url("/good2") + "-"));
    QVERIFY(iniValue(folder + "/ok_wma_sql.txt", "Ok/13").startsWith("(13,'"));
    // The short file was passed over for the playlist's live stream.
    QVERIFY(iniValue(mp3Ok, "Ok/16").contains("PlaylistEntry: " + m_server.url("/live3") + "-"));
    QVERIFY(targets.contains("/jingle.mp3"));

    const QString errors = folder + "/error_mp3.txt";
    QVERIFY(iniValue(errors, "Error/12")
                .startsWith("Name: Alpha - URL: " + m_server.url("/missing") + " - codec: "));
    QVERIFY(iniValue(errors, "Error/14").contains(m_server.url("/silent")));
    QVERIFY(iniValue(mp3Ok, "Ok/12").isEmpty());
    QVERIFY(iniValue(mp3Ok, "Ok/14").isEmpty());
    QVERIFY(!QFile::exists(folder + "/error_wma.txt"));
    QVERIFY(!QFile::exists(folder + "/ok_real.txt"));

    // The report: posted and appended to the report file.
    const QList<FakeWebRequest> posts = m_service.requestsTo(FakeWebService::kScannerPath);
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.at(0).method, QByteArray("POST"));
    QStringList urls;
    QList<int> ids = reportedIds(posts.at(0).body, &urls);
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<int>{11, 13, 16}));
    QVERIFY(urls.contains(m_server.url("/live3")));
    QVERIFY(posts.at(0).body.contains("<format>" + kMp3Codec.toUtf8() + "</format>"));
    QVERIFY(posts.at(0).body.contains("<sr>44100</sr>"));
    QFile report(folder + "/sender_check.xml");
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(report.readAll(), "earlier" + posts.at(0).body);

    QCOMPARE(lines.last().at(1).toString(), QStringLiteral("Daten Übertragen"));
    // The counts as the last tick showed them: seven streams taken in two passes.
    QString counts;
    for (const QList<QVariant>& line : qAsConst(lines))
        if (line.at(0).toInt() == 1)
            counts = line.at(1).toString();
    QCOMPARE(counts, QStringLiteral("Streams: 0 (7) MP3: 2 | 2 WMA: 1 | 0 RA: 0 | 0"));
    // Test plays are no listening.
    QCOMPARE(Fixture::count("listen_time"), 0);
    Fixture::clear({"rdb_streams", "rdb_channels", "rdb_stations"});
}

void tst_cTestMaster::refusedReportIsNotShownAsSent()
{
    m_service.setRoute(FakeWebService::kScannerPath, FakeWebReply::withStatus(500));
    cTestMaster master;
    master.setTiming(shortTiming());
    master.setResultFolder(m_results->path());
    QSignalSpy lines(&master, &cTestMaster::LineChanged);
    QSignalSpy sent(&master, &cTestMaster::ReportSent);
    master.setup(); // nothing to test: the empty report follows at once
    master.StartTest();
    QVERIFY(sent.wait(20000));
    m_service.reset();
    QCOMPARE(sent.at(0).at(0).toBool(), false);
    QCOMPARE(lines.last().at(1).toString(), QStringLiteral("Daten nicht übertragen"));
    QFile report(m_results->path() + "/sender_check.xml");
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(report.readAll(),
             QByteArray("<?xml version=\"1.0\"?><Streamscanner></Streamscanner>"));
}

void tst_cTestMaster::maxTesterFromIni_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("10") << "10" << 10;
    QTest::newRow("69") << "69" << 69;
    QTest::newRow("0") << "0" << 70;
    QTest::newRow("negative") << "-3" << 70;
    QTest::newRow("70") << "70" << 70;
    QTest::newRow("text") << "many" << 70;
}

void tst_cTestMaster::maxTesterFromIni()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    writeIni(value);
    cTestMaster master;
    master.setResultFolder(m_results->path());
    master.StartTest();
    QCOMPARE(master.maxInstances(), expected);
    writeIni(QStringLiteral("4"));
}

void tst_cTestMaster::testStream_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("codec");
    QTest::newRow("good stream") << "/good" << true << kMp3Codec;
    QTest::newRow("playlist") << "/list.pls" << true << kMp3Codec;
    QTest::newRow("404") << "/missing" << false << QString();
    QTest::newRow("no sound in time") << "/silent" << false << QString();
}

void tst_cTestMaster::testStream()
{
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(QString, codec);
    cTestMaster master;
    master.setTiming(shortTiming());
    master.setResultFolder(m_results->path());
    QSignalSpy finished(&master, &cTestMaster::TestFinished);
    QSignalSpy lines(&master, &cTestMaster::LineChanged);
    master.TestStream(m_server.url(path));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.at(0).at(0).toBool(), ok);
    QCOMPARE(finished.at(0).at(1).toString(), codec);
    // One answer only, and nothing of the scanner's files or lines.
    QTest::qWait(300);
    QCOMPARE(finished.size(), 1);
    QVERIFY(lines.isEmpty());
    QVERIFY(QDir(m_results->path()).isEmpty());
}

QL_TEST_MAIN(tst_cTestMaster)
#include "tst_ctestmaster.moc"
