/*
 * Runs the update offer against a local fake web service and checks its size and place, its
 * downloads, its failures and the file names it picks. A small translator makes the status texts
 * carry their numbers while other texts show as their bare keys, which the tests then use to find
 * labels. A recorder takes file URLs in the desktop's place. Service, translator, recorder and
 * parent window last for the whole run, so init() clears what an earlier row left behind. A
 * download test calls setup() and then onOk(), and waits in the event loop for savedFile() or
 * statusText() to tell the end.
 */
#include "fakewebservice.h"
#include "label.h"
#include "skinfixture.h"
#include "testenv.h"
#include "updateinfo.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

namespace
{
// Texts of the offer with their numbers shown.
class UpdateTexts : public QTranslator
{
public:
    // A QTranslator without a loaded file reports itself empty, and installing an empty one sends
    // no language change; this one has its texts in code.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* key, const char*, int) const override
    {
        // A null string means "no translation", so Qt falls back to the key itself: a label then
        // reads "TEXT_POPUP_OK".
        if (qstrcmp(context, "UpdateInfo") != 0)
            return QString();
        // The bare key has no %1, so the number would not appear in the status without this text.
        if (qstrcmp(key, "TEXT_UPDATE_STATUS") == 0)
            return "loaded %1 %";
        if (qstrcmp(key, "TEXT_UPDATE_STATUS_BYTES") == 0)
            return "loaded %1 bytes";
        return QString();
    }
};

// Records the folders the offer asks the desktop to open.
class DesktopRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to stay a slot with a QUrl parameter: QDesktopServices finds it by the name "open" given
    // in initTestCase().
    void open(const QUrl& url) { opened.append(url); }
};

// Searches nested children too and gives the first label whose text matches exactly, or null.
Label* labelWithText(QWidget* parent, const QString& text)
{
    for (Label* label : parent->findChildren<Label*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Hidden files are listed as well, so a leftover under a dotted name would also fail the
// comparisons.
QStringList downloadedFiles()
{
    return QDir(UpdateInfo::downloadFolder()).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

class TestUpdateInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SkinFixture::load("default");
        QVERIFY(m_service.start());
        QCoreApplication::installTranslator(&m_texts);
        // From here on an openUrl() for a file URL ends in the recorder, and no file manager opens
        // during the run.
        QDesktopServices::setUrlHandler("file", &m_desktop, "open");
        m_main.setGeometry(100, 80, 800, 600);
    }

    void cleanupTestCase() { QDesktopServices::unsetUrlHandler("file"); }

    // Runs before each data row, not just each test function. Files left by one row would
    // otherwise change the names chosen and the folder listing in the next.
    void init()
    {
        QDir(UpdateInfo::downloadFolder()).removeRecursively();
        m_desktop.opened.clear();
        m_service.reset();
    }

    // "resized" tells whether the size text is accepted, "page" whether an info page is built. A
    // good size without a URL still enlarges the window.
    void infoPageFollowsTheSize_data()
    {
        QTest::addColumn<QString>("infoUrl");
        QTest::addColumn<QString>("infoSize");
        QTest::addColumn<bool>("resized");
        QTest::addColumn<bool>("page");
        QTest::newRow("page") << "http://127.0.0.1/info.html"
                              << "600,300" << true << true;
        QTest::newRow("size without url") << ""
                                          << "600,300" << true << false;
        QTest::newRow("one number") << "http://127.0.0.1/info.html"
                                    << "600" << false << false;
        QTest::newRow("three numbers") << "http://127.0.0.1/info.html"
                                       << "600,300,2" << false << false;
        QTest::newRow("empty") << "http://127.0.0.1/info.html"
                               << "" << false << false;
    }

    void infoPageFollowsTheSize()
    {
        QFETCH(QString, infoUrl);
        QFETCH(QString, infoSize);
        QFETCH(bool, resized);
        QFETCH(bool, page);
        QUrl pageUrl;
        // A plain widget replaces the real page view, and the URL handed over is kept for the
        // check below.
        UpdateInfo::setInfoViewFactory([&](QWidget* parent, const QUrl& url) {
            pageUrl = url;
            return new QWidget(parent);
        });
        auto* offer = new UpdateInfo(&m_main);
        offer->resize(380, 190);
        offer->setup("http://127.0.0.1/update.tar.gz", infoUrl, infoSize);
        // The factory is shared by the class and refers to the local pageUrl, so it is taken out
        // before that variable goes.
        UpdateInfo::setInfoViewFactory(nullptr);

        // For "600,300" the width is 600 plus 22 on either side, 644; the height is 110 above the
        // page, 300 for it and 80 below, 490. A rejected size leaves 380 x 190.
        QCOMPARE(offer->size(), resized ? QSize(644, 490) : QSize(380, 190));
        QCOMPARE(offer->infoPage() != nullptr, page);
        if (page) {
            QCOMPARE(offer->infoPage()->geometry(), QRect(22, 110, 600, 300));
            QCOMPARE(pageUrl, QUrl(infoUrl));
        }
        QVERIFY(offer->isWindow());
        QVERIFY(offer->testAttribute(Qt::WA_DeleteOnClose));
        delete offer;
    }

    void theOfferSitsRightOfCentreAndFollowsTheWindow()
    {
        UpdateInfo offer(&m_main);
        offer.resize(380, 190);
        offer.setup("http://127.0.0.1/update.tar.gz", QString(), QString());
        // The offer is centred on the parent and shifted 40 to the right: 100 + 210 + 40 = 350 and
        // 80 + 205 = 285. After the move to (300, 200) it is (550, 405).
        QCOMPARE(offer.pos(), QPoint(100 + (800 - 380) / 2 + 40, 80 + (600 - 190) / 2));
        m_main.move(300, 200);
        offer.onParentWindowMoved(m_main.pos());
        QCOMPARE(offer.pos(), QPoint(300 + (800 - 380) / 2 + 40, 200 + (600 - 190) / 2));
        // The parent is shared by the tests, so it goes back to where initTestCase() put it.
        m_main.move(100, 80);
    }

    void theDownloadLandsInTheDownloadFolder_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("sized") << QByteArray("/files/quillmere-3.1.0.tar.gz") << true
                               << "quillmere-3.1.0.tar.gz";
        // The escaped space is decoded and kept, while the exclamation mark becomes an underscore.
        QTest::newRow("no length")
            << QByteArray("/files/setup%20new!.run") << false << "setup new_.run";
        // A path without a last part gives the fallback name.
        QTest::newRow("no name") << QByteArray("/") << true << "quillmere-update";
    }

    void theDownloadLandsInTheDownloadFolder()
    {
        QFETCH(QByteArray, path);
        QFETCH(bool, withLength);
        QFETCH(QString, fileName);
        const QByteArray body = FakeWebService::sizedBody(300000);
        FakeWebReply reply = FakeWebReply::ok(body, "application/octet-stream");
        // Ten pieces with short pauses make the body arrive bit by bit instead of in one read.
        reply.pieceSize = 30000;
        reply.pieceDelayMs = 5;
        if (!withLength)
            reply.framing = FakeWebReply::Framing::Chunked;
        m_service.setRoute(path, reply);

        // OK deletes the offer at the end, and the QPointer turns null when that happens.
        QPointer<UpdateInfo> offer = new UpdateInfo(&m_main);
        offer->resize(380, 190);
        offer->setup(m_service.url(path).toString(), QString(), QString());
        offer->onOk();
        QVERIFY(labelWithText(offer, "TEXT_POPUP_CANCEL"));
        // The failure text ends the wait too, so a broken download fails at the next check and not
        // after 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(
            !offer->savedFile().isEmpty() || offer->statusText() == "TEXT_UPDATE_FEHLER", 20000);
        QCOMPARE(offer->statusText().section('\n', 0, 0), QString("TEXT_UPDATE_KOMPLETT"));

        const QString saved = QDir(UpdateInfo::downloadFolder()).filePath(fileName);
        QCOMPARE(offer->savedFile(), saved);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), body);
        // The saved file must not be executable for owner, group or others.
        QVERIFY(!(file.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)));
        QCOMPARE(downloadedFiles(), QStringList{fileName});
        // The folder is opened, once, and not the downloaded file.
        QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl::fromLocalFile(UpdateInfo::downloadFolder())});
        // OK closes (and deletes) the offer.
        Label* ok = labelWithText(offer, "TEXT_POPUP_OK");
        QVERIFY(ok);
        QTest::keyClick(ok, Qt::Key_Return);
        QTRY_VERIFY(offer.isNull());
    }

    void progressIsCappedPercentOrBytes_data()
    {
        QTest::addColumn<bool>("withLength");
        QTest::addColumn<QString>("status");
        QTest::newRow("length") << true << "loaded 100 %";
        QTest::newRow("no length") << false << "loaded 5000 bytes";
    }

    void progressIsCappedPercentOrBytes()
    {
        // A count beyond the announced length shows 100 %; without a length the bytes show.
        QFETCH(bool, withLength);
        QFETCH(QString, status);
        FakeWebReply reply = FakeWebReply::ok(FakeWebService::sizedBody(1000));
        if (!withLength)
            reply.framing = FakeWebReply::Framing::CloseDelimited;
        m_service.setRoute("/short", reply);
        UpdateInfo offer(&m_main);
        offer.setup(m_service.url("/short").toString(), QString(), QString());
        offer.onOk();
        // Once the file is saved, the download's own progress can no longer overwrite the status
        // compared below.
        QTRY_VERIFY_WITH_TIMEOUT(!offer.savedFile().isEmpty(), 20000);
        // 5000 of 1000 announced bytes would be 500 %, hence the cap.
        offer.OnDownloadProgress(5000);
        QCOMPARE(offer.statusText(), status);
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("cancel");
        // No route is set for "/missing". The last two rows never reach the service, as their
        // schemes are not HTTP.
        QTest::newRow("not found") << "/missing" << false;
        QTest::newRow("connection reset") << "/reset" << false;
        QTest::newRow("cancelled") << "/slow" << true;
        QTest::newRow("file scheme") << "file:///etc/hostname" << false;
        QTest::newRow("ftp scheme") << "ftp://127.0.0.1/update.run" << false;
    }

    void failuresLeaveNoFile()
    {
        QFETCH(QString, url);
        QFETCH(bool, cancel);
        FakeWebReply reset = FakeWebReply::ok(FakeWebService::sizedBody(100000));
        reset.resetAfterBytes = 20000;
        m_service.setRoute("/reset", reset);
        FakeWebReply slow = FakeWebReply::ok(FakeWebService::sizedBody(100000));
        // 100 pieces, 100 ms apart, take about ten seconds, which leaves time to cancel in the
        // middle.
        slow.pieceSize = 1000;
        slow.pieceDelayMs = 100;
        m_service.setRoute("/slow", slow);

        QPointer<UpdateInfo> offer = new UpdateInfo(&m_main);
        offer->resize(380, 190);
        // Paths belong to the fake service and get its address; full URLs are used as they are.
        const QString target = url.startsWith('/') ? m_service.url(url.toUtf8()).toString() : url;
        offer->setup(target, QString(), QString());
        offer->onOk();
        if (cancel) {
            // Waits for the status to leave 0 %, so that the cancel comes after data has arrived.
            QTRY_VERIFY(offer->statusText() != "loaded 0 %");
            Label* cancelLabel = labelWithText(offer, "TEXT_POPUP_CANCEL");
            QVERIFY(cancelLabel);
            QTest::keyClick(cancelLabel, Qt::Key_Return);
        }
        // Cancelling ends in the same text as an error, and the cancel label gives way to OK.
        QTRY_COMPARE_WITH_TIMEOUT(offer->statusText(), QString("TEXT_UPDATE_FEHLER"), 20000);
        QVERIFY(offer->savedFile().isEmpty());
        QCOMPARE(downloadedFiles(), QStringList());
        QVERIFY(m_desktop.opened.isEmpty());
        QVERIFY(labelWithText(offer, "TEXT_POPUP_OK"));
        delete offer;
    }

    void namesAreCleanedAndKeptApart_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "https://example.org/dl/quillmere.deb"
                               << "quillmere.deb";
        // Decoded, this name would climb two folders; neither the separators nor the leading dots
        // may survive.
        QTest::newRow("escaped separators") << "http://example.org/dl/..%2F..%2F.bashrc"
                                            << "bashrc";
        QTest::newRow("hidden name") << "http://example.org/.profile"
                                     << "profile";
        QTest::newRow("nothing left") << "http://example.org/dl/"
                                      << "quillmere-update";
        // The name is cut to 100 characters, 96 and the four of ".run", so the ending is kept.
        QTest::newRow("long") << "http://example.org/" + QString(300, 'a') + ".run"
                              << QString(96, 'a') + ".run";
        QTest::newRow("taken") << "http://example.org/taken.run"
                               << "taken-2.run";
    }

    void namesAreCleanedAndKeptApart()
    {
        QFETCH(QString, url);
        QFETCH(QString, name);
        const QString folder = UpdateInfo::downloadFolder();
        // With "taken.run" and "taken-1.run" present, the next free number is 2. The folder was
        // removed in init(), so downloadFolder() has to provide it again for these files to open.
        for (const char* taken : {"taken.run", "taken-1.run"}) {
            QFile file(QDir(folder).filePath(taken));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString chosen = UpdateInfo::targetFileName(QUrl(url), folder);
        QCOMPARE(chosen, name);
        QVERIFY(!chosen.contains('/'));
    }

private:
    FakeWebService m_service;
    UpdateTexts m_texts;
    DesktopRecorder m_desktop;
    // Declared last and so destroyed first: an offer left under it by a failed check goes while
    // the service and the recorder still exist.
    QWidget m_main;
};

QL_TEST_WIDGETS_MAIN(TestUpdateInfo)
#include "tst_updateinfo.moc"
