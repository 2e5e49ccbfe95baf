/*
 * Drives the image lookup and its cache against a local fake web server, the logos table and the
 * skin's pictures. A first getImage() for an unknown web address returns a null image and starts a
 * download; imageLoaded ends the wait, and the next getImage() answers from what was kept. The
 * tests therefore look at the returned image, the stored row and the server's request count
 * together. Server and skin must be ready before the first lookup, so initTestCase() sets up both.
 */
#include "apppaths.h"
#include "catalogfixture.h"
#include "channeldelegate.h"
#include "channelview.h"
#include "cinternet.h"
#include "fakewebservice.h"
#include "imagemanager.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "stationrows.h"
#include "testenv.h"

#include <QApplication>
#include <QBuffer>
#include <QSignalSpy>

namespace
{

// The buffer writes straight into bytes, so the array holds the finished file once save() returns.
// A single colour lets tests check position and scaling by reading pixels.
QByteArray png(const QSize& size, const QColor& colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage picture(int id)
{
    return SkinAtlas::instance()->picture(id);
}

// Matches the exact address: 1 means stored once, 0 never stored or removed again, and 2 would
// reveal a duplicate.
int storedRows(const QString& url)
{
    return Fixture::count("logos", "url = ?", {url});
}

QByteArray storedBlob(const QString& url)
{
    return Fixture::value("select logo from logos where url = ?", {url}).toByteArray();
}

// Lets deferred deletions run.
void settle()
{
    // Deferred deletions are asked for by type, because processEvents() alone does not deliver
    // them here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Leaves room for colour shifts from scaling but demands full opacity. Pure red (255, 0, 0)
// passes; white fails because its green of 255 is not below 60.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60 && qAlpha(pixel) == 255;
}

} // namespace

// The logo cache against a web server of the test's own on 127.0.0.1 and its own database.
// Every test uses URLs of its own: the memory tier lasts for the whole run.
class TestImageManager : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so its request log outlasts a single test; requestsTo()
    // narrows it to one path.
    FakeWebService m_server;

    QString url(const QByteArray& path) const { return m_server.url(path).toString(); }
    int requestsTo(const QByteArray& path) const { return m_server.requestsTo(path).size(); }
    ImageManager* manager() const { return ImageManager::instance(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.startAsService());
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        // Failure tests compare against this picture. If it were null, the null image of a pending
        // lookup would compare equal and prove nothing.
        QVERIFY(!picture(SkinPicture::CoverFailed).isNull());
    }

    // Runs after every test function and data row, so a finished request is gone before the next
    // test counts the manager's cInternet children.
    void cleanup() { settle(); }

    void noGenreKeyIsTheSkinPicture()
    {
        QCOMPARE(manager()->getImage("DEF_IMAGE_NO_GENRE", false),
                 picture(SkinPicture::NoGenreCover));
        // Counts the requests of the whole run, so this test has to stay ahead of the ones that
        // fetch. Qt Test runs slots in the order they are declared.
        QCOMPARE(m_server.requests().size(), 0);
    }

    void twoRowsStartOneRequest()
    {
        m_server.setRoute("/shared.png",
                          FakeWebReply::ok(png(QSize(40, 30), Qt::red), "image/png"));
        const QString logo = url("/shared.png");
        QSignalSpy loaded(manager(), &ImageManager::imageLoaded);

        // Null means the logo is on its way; a failed address would give the CoverFailed picture
        // instead. The second call joins the running download.
        QVERIFY(manager()->getImage(logo, false).isNull());
        QVERIFY(manager()->getImage(logo, false).isNull());
        QVERIFY(manager()->isDownloading(logo));
        QVERIFY(loaded.wait(5000));

        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).at(0).toString(), logo);
        QCOMPARE(requestsTo("/shared.png"), 1);
        QCOMPARE(storedRows(logo), 1);
        const QImage image = manager()->getImage(logo, false);
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(manager()->getImage(logo, false).size(), QSize(40, 30));
        QCOMPARE(requestsTo("/shared.png"), 1);
        // Requests are children of the manager and are deleted later, so the deletions have to run
        // before the count can be 0.
        settle();
        QCOMPARE(manager()->findChildren<cInternet*>().size(), 0);
    }

    void stationRowsWithOneLogoFetchItOnce()
    {
        // The stations hold just a file name. Joined to this base, same.png becomes
        // /logos/same.png for both of them, the path routed below.
        Database::instance()->setSysVal("SenderLogoBaseUrl", url("/logos/"), true);
        for (int id : {301, 302}) {
            Fixture::station(id, QString("Station %1").arg(id), "same.png");
            Fixture::channel(id, id, "Live");
        }
        m_server.setRoute("/logos/same.png",
                          FakeWebReply::ok(png(QSize(60, 60), QColor(0, 0, 250)), "image/png"));
        QSignalSpy loaded(manager(), &ImageManager::imageLoaded);

        // Both rows are painted while the logo is on its way.
        StationRows::List<ChannelView, ChannelDelegate> list({301, 302}, 3);
        list.grab();
        // The signal may already have come during grab(). Waiting for another one would then run
        // into the timeout.
        QVERIFY(loaded.size() == 1 || loaded.wait(5000));
        QCOMPARE(requestsTo("/logos/same.png"), 1);
        const QImage image = list.grab();
        for (int row = 0; row < 2; ++row)
            QCOMPARE(image.pixelColor(10, list.rowTop(row) + 10), QColor(0, 0, 250));
        QCOMPARE(requestsTo("/logos/same.png"), 1);
    }

    // The 300 x 200 source keeps its 3:2 shape: at 58 wide its height is 58 * 200 / 300 = 38.67,
    // cut to 38. That leaves 22 rows, 11 above and 11 below, so red starts at row 11 and ends at
    // row 48.
    void coverIsNormalisedTo60Square()
    {
        m_server.setRoute("/cover.png",
                          FakeWebReply::ok(png(QSize(300, 200), Qt::red), "image/png"));
        const QString cover = url("/cover.png");
        QSignalSpy loaded(manager(), &ImageManager::imageLoaded);
        QVERIFY(manager()->getImage(cover, true).isNull());
        QVERIFY(loaded.wait(5000));

        const QByteArray blob = storedBlob(cover);
        QVERIFY(blob.startsWith("\x89PNG"));
        const QImage stored = QImage::fromData(blob, "PNG").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(stored.size(), QSize(60, 60));
        // 58 x 38, centred: rows 11..48, columns 1..58 (the frame covers the outer two).
        int redRows = 0;
        for (int y = 0; y < 60; ++y)
            redRows += isRed(stored.pixel(30, y)) ? 1 : 0;
        QCOMPARE(redRows, 38);
        QVERIFY(isRed(stored.pixel(30, 11)));
        QVERIFY(isRed(stored.pixel(30, 48)));
        // The rows next to the red must be opaque white: qRgb() sets alpha to 255, so a
        // transparent margin would fail.
        QCOMPARE(stored.pixel(30, 10), qRgb(255, 255, 255));
        QCOMPARE(stored.pixel(30, 49), qRgb(255, 255, 255));
        // Columns 1, 2, 57 and 58 are left out because the frame may cover them.
        for (int x = 3; x <= 56; ++x)
            QVERIFY2(isRed(stored.pixel(x, 30)), qPrintable(QString::number(x)));
        QVERIFY(!isRed(stored.pixel(0, 30)));
        QVERIFY(!isRed(stored.pixel(59, 30)));
        QCOMPARE(manager()->getImage(cover, true).size(), QSize(60, 60));
    }

    void failedDownloadLeavesPicture98_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<FakeWebReply>("reply");
        QTest::newRow("404") << QByteArray("/missing.png") << FakeWebReply::withStatus(404, "no");
        QTest::newRow("500") << QByteArray("/broken.png") << FakeWebReply::withStatus(500, "x");
        // This reply and the next are successes as far as HTTP goes, so they have to be refused
        // for their content or their size.
        QTest::newRow("not an image")
            << QByteArray("/page.png") << FakeWebReply::ok("<html>moved</html>", "text/html");
        QTest::newRow("over the cap")
            << QByteArray("/huge.png")
            << FakeWebReply::ok(FakeWebService::sizedBody(ImageManager::MaxDownloadBytes + 1));
    }

    void failedDownloadLeavesPicture98()
    {
        QFETCH(QByteArray, path);
        QFETCH(FakeWebReply, reply);
        m_server.setRoute(path, reply);
        const QString logo = url(path);
        QSignalSpy loaded(manager(), &ImageManager::imageLoaded);

        QVERIFY(manager()->getImage(logo, false).isNull());
        // Waits for the download to end rather than for the signal, so a missing signal shows up
        // as a wrong count below.
        QTRY_VERIFY_WITH_TIMEOUT(!manager()->isDownloading(logo), 10000);

        // Nothing is stored, but the rows that showed nothing meanwhile repaint.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(loaded.at(0).at(0).toString(), logo);
        QCOMPARE(storedRows(logo), 0);
        QCOMPARE(manager()->getImage(logo, false), picture(SkinPicture::CoverFailed));
        QCOMPARE(manager()->getImage(logo, true), picture(SkinPicture::CoverFailed));
        settle();
        // Still one request after the repeated lookups: the failure is remembered, so repainting
        // rows do not ask the server again.
        QCOMPARE(requestsTo(path), 1);
        // The failed request is freed like a successful one.
        QCOMPARE(manager()->findChildren<cInternet*>().size(), 0);
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::newRow("file") << QString("file:///etc/passwd");
        QTest::newRow("ftp") << QString("ftp://127.0.0.1/logo.png");
        QTest::newRow("no scheme") << QString("logo.png");
        QTest::newRow("empty") << QString();
    }

    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, logo);
        // The log already holds requests from earlier tests, so the check needs a starting count.
        const int before = m_server.requests().size();
        // The address is refused before a request is made, so the first call already returns the
        // picture and there is no signal to wait for.
        QCOMPARE(manager()->getImage(logo, false), picture(SkinPicture::CoverFailed));
        QVERIFY(!manager()->isDownloading(logo));
        QCOMPARE(manager()->findChildren<cInternet*>().size(), 0);
        QCOMPARE(m_server.requests().size(), before);
    }

    void storedBlobs_data()
    {
        QTest::addColumn<QByteArray>("blob");
        QTest::addColumn<bool>("normalise");
        QTest::addColumn<QSize>("shown"); // invalid: picture 98
        QTest::addColumn<bool>("rowKept");
        QTest::addColumn<bool>("fetchedNext"); // the next lookup downloads it again

        QTest::newRow("logo") << png(QSize(60, 40), Qt::blue) << false << QSize(60, 40) << true
                              << false;
        QTest::newRow("tall logo")
            << png(QSize(60, 90), Qt::blue) << false << QSize(60, 90) << true << false;
        // With normalise set, a stored 60 x 90 cover is shown once as it is and its row is
        // removed, so the next lookup fetches a new copy. The same size without normalise, above,
        // is kept.
        QTest::newRow("tall cover from before")
            << png(QSize(60, 90), Qt::blue) << true << QSize(60, 90) << false << true;
        // A blob that cannot be decoded loses its row and counts as failed: the next lookup gives
        // the picture again without a download.
        QTest::newRow("corrupt") << QByteArray("\x89PNG broken") << false << QSize() << false
                                 << false;
        QTest::newRow("empty") << QByteArray("") << true << QSize() << false << false;
    }

    void storedBlobs()
    {
        QFETCH(QByteArray, blob);
        QFETCH(bool, normalise);
        QFETCH(QSize, shown);
        QFETCH(bool, rowKept);
        QFETCH(bool, fetchedNext);
        // Quotes and semicolons in the address stay values of the statements.
        const QByteArray path =
            "/stored/" + QByteArray(QTest::currentDataTag()).replace(' ', '_') + ".png";
        // The part from # on is a URL fragment, which is not sent over HTTP, so the request still
        // reaches the route for path.
        const QString logo = url(path) + "#';delete from logos;--";
        // A witness row: if the address were run as SQL, its delete would take this row too.
        Fixture::exec("insert into logos (url, logo) values ('keep-me', x'00')");
        Fixture::exec("insert into logos (url, logo) values (?, ?)", {logo, blob});
        m_server.setRoute(path, FakeWebReply::ok(png(QSize(120, 120), Qt::green), "image/png"));

        const QImage image = manager()->getImage(logo, normalise);
        if (shown.isValid())
            QCOMPARE(image.size(), shown);
        else
            QCOMPARE(image, picture(SkinPicture::CoverFailed));
        QCOMPARE(storedRows(logo), rowKept ? 1 : 0);
        QCOMPARE(storedRows("keep-me"), 1);
        // Removed so that the next data row can insert it again and still count exactly 1.
        Fixture::exec("delete from logos where url = 'keep-me'");

        QSignalSpy loaded(manager(), &ImageManager::imageLoaded);
        const QImage next = manager()->getImage(logo, normalise);
        QCOMPARE(manager()->isDownloading(logo), fetchedNext);
        if (!fetchedNext) {
            QCOMPARE(next, image);
            return;
        }
        QVERIFY(next.isNull());
        QVERIFY(loaded.wait(5000));
        QCOMPARE(manager()->getImage(logo, normalise).size(), QSize(60, 60));
    }
};

// The Q_OBJECT class is defined in a .cpp, so the moc output has to be included after it.
QL_TEST_WIDGETS_MAIN(TestImageManager)
#include "tst_imagemanager.moc"
