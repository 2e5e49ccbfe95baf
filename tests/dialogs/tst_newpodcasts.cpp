/*
 * Drives the dialog for a listener's own podcast through storing, refusing and editing an address,
 * and compares its widgets with the rows in the database. initTestCase() starts the local web
 * service, adds the genres and sets an answer for each path; the test functions then open a
 * dialog, press OK, mostly through check(), and look at pdb_podcasts and its relations. A dialog
 * that has stored its feed deletes itself, so the functions hold it in a QPointer. Database rows
 * outlive a test function, so counts are compared with a value taken beforehand.
 */
#include "browsedialogs.h"
#include "combobox.h"
#include "database.h"
#include "fakewebservice.h"
#include "label.h"
#include "lineedit.h"
#include "newpodcasts.h"
#include "noticehostdouble.h"
#include "playerpopup.h"
#include "podcast.h"
#include "servicetraffic.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"
#include "transfer.h"

#include <QPointer>

using SqlTest::exec;
using SqlTest::rows;
using SqlTest::value;

namespace
{
constexpr int kNews = 5; // the main genre of local news: not offered
constexpr int kComedy = 6;
constexpr int kLocalNews = 7;

// The channel content is inserted unescaped, so callers pass finished XML elements.
QByteArray feed(const QByteArray& channel)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + channel + "</channel></rss>";
}

int podcastCount()
{
    return value("select count(*) from pdb_podcasts").toInt();
}
} // namespace

// The own-podcast dialog with feeds served by a local HTTP server.
class NewPodcastsTest : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    NoticeHostDouble m_screen;
    QWidget m_host;

    // m_host owns the dialog until it deletes itself or cleanup() does. An id of 0 opens it for a
    // new podcast, another id for editing that podcast.
    NewPodcasts* open(int podcastId = 0)
    {
        auto* dialog = new NewPodcasts(podcastId, &m_host);
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }

    QString url(const QByteArray& path) const { return m_service.url(path).toString(); }

    // Types the address, presses OK and waits until the feed was read or refused.
    static void check(NewPodcasts* dialog, const QString& address, int genreIndex = 0)
    {
        dialog->urlField()->setText(address);
        dialog->genreBox()->setCurrentIndex(genreIndex);
        dialog->onOk();
        // No events are processed between onOk() and these two checks, so the reading must have
        // begun and the wait popup must exist by the time onOk() returns. A failing QVERIFY leaves
        // this helper only; the calling test function carries on.
        QVERIFY(dialog->isChecking());
        QVERIFY(dialog->waitPopup());
        // After a success the dialog is deleted while the wait below processes events. The guard
        // then becomes null and ends the wait without touching the deleted object; a refusal ends
        // it through isChecking(), with the dialog still alive.
        QPointer<NewPodcasts> guard(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isChecking(), 15000);
    }

    // Searches below the dialog, not below the host, and returns null if no popup has the failure
    // title. The title is compared as a text key.
    PlayerPopup* failurePopup(NewPodcasts* dialog) const
    {
        for (PlayerPopup* popup : dialog->findChildren<PlayerPopup*>())
            if (popup->titleLabel()->text() == "TEXT_POPUP_PODOWN_FAIL_TITEL")
                return popup;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService());
        QVERIFY(Database::instance()->isOpen());
        ServiceTrafficHost::setInstance(ServiceTraffic::shared());
        SkinFixture::load(QStringLiteral("default"));
        m_host.resize(780, 560);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
        // Lokales names Nachrichten as its main genre, and that relation takes Nachrichten out of
        // the choice. Of these three genres the dialog therefore offers two.
        exec("insert into define_podcast_genre (id, name) values (?, 'Nachrichten')", {kNews});
        exec("insert into define_podcast_genre (id, name) values (?, 'Comedy')", {kComedy});
        exec("insert into define_podcast_genre (id, name) values (?, 'Lokales')", {kLocalNews});
        exec("insert into relation_podcast_genre_genre (id, main_id) values (?, ?)",
             {kLocalNews, kNews});
        // Episodes of kept feeds are not fetched by themselves.
        QVERIFY(Database::instance()->setSysVal("PODCAST_SETTING", "2", true));

        // The single item with an enclosure must lead to one row in pdb_podcast_folgen.
        m_service.setRoute("/good.xml",
                           FakeWebReply::ok(feed("<title>Gute Sendung</title><item><title>Eins"
                                                 "</title><enclosure url=\"http://127.0.0.1:1/"
                                                 "1.mp3\" length=\"10\" type=\"audio/mpeg\"/>"
                                                 "</item>"),
                                            "application/rss+xml"));
        // A channel title without any item is enough for the feed to be accepted.
        m_service.setRoute("/second.xml",
                           FakeWebReply::ok(feed("<title>Zweite</title>"), "application/rss+xml"));
        // The request itself succeeds here, so the refusal has to come from the content and not
        // from the HTTP status.
        m_service.setRoute("/page.html", FakeWebReply::ok("<html><body>kein Feed", "text/html"));
        m_service.setRoute(
            "/untitled.xml",
            FakeWebReply::ok(feed("<description>ohne Titel</description>"), "application/rss+xml"));
    }

    void cleanup()
    {
        // Dialogs go first, together with the popups they own. The second list is collected only
        // afterwards, so it holds no popup that was already deleted with its dialog.
        qDeleteAll(m_host.findChildren<NewPodcasts*>());
        qDeleteAll(m_host.findChildren<PlayerPopup*>());
    }

    void readableFeedIsKeptSubscribedWithItsGenre()
    {
        QPointer<NewPodcasts> dialog = open();
        // Three entries are the one at index 0, which stands for no genre, and the two genres that
        // are not main genres.
        QCOMPARE(dialog->genreBox()->count(), 3);
        QCOMPARE(dialog->genreBox()->itemText(1), QString("Comedy"));
        check(dialog, url("/good.xml"), 1);
        QTRY_VERIFY(!dialog);
        const QStringList kept = rows("select id, titel, podcast_status from pdb_podcasts where "
                                      "url = '" +
                                      url("/good.xml") + "'");
        QCOMPARE(kept.size(), 1);
        // rows() joins the columns with '|', so a row looks like "1000001|Gute Sendung|1". Section
        // 0 is the id, and everything from section 1 on is compared as one string below.
        const int id = kept.first().section('|', 0, 0).toInt();
        QVERIFY(id > 1000000);
        QCOMPARE(kept.first().section('|', 1), QString("Gute Sendung|1"));
        QCOMPARE(rows(QString("select genre_id from relation_podcast_genre where podcast_id = %1")
                          .arg(id)),
                 QStringList{QString::number(kComedy)});
        QCOMPARE(
            value("select count(*) from pdb_podcast_folgen where podcast_id = ?", {id}).toInt(), 1);
        // The dialog is gone by now, so the confirmation must belong to the host to be found here.
        bool confirmed = false;
        for (PlayerPopup* popup : m_host.findChildren<PlayerPopup*>())
            confirmed = confirmed || popup->titleLabel()->text() == "TEXT_POPUP_PODOWN_OK_TITEL";
        QVERIFY(confirmed);
    }

    void unreadableFeedIsRefusedWithThePopup_data()
    {
        QTest::addColumn<QByteArray>("path");
        // No route is set for this path; the other two rows get a successful answer with unusable
        // content.
        QTest::newRow("404") << QByteArray("/missing.xml");
        QTest::newRow("not XML") << QByteArray("/page.html");
        QTest::newRow("no title") << QByteArray("/untitled.xml");
    }
    void unreadableFeedIsRefusedWithThePopup()
    {
        QFETCH(QByteArray, path);
        const int before = podcastCount();
        QPointer<NewPodcasts> dialog = open();
        check(dialog, url(path), 1);
        QVERIFY(dialog);
        QCOMPARE(podcastCount(), before);
        PlayerPopup* failure = failurePopup(dialog);
        QVERIFY(failure);
        QCOMPARE(failure->answers().size(), 1);
        QCOMPARE(failure->answers().at(0)->text(), QString("TEXT_POPUP_CHANGE"));
        QVERIFY(dialog->urlField()->hasErrorStyle());
        QCOMPARE(dialog->refusal()->line()->text(), QString("TEXT_POPUP_PODOWN_NOT_READ"));
        // The popup's only answer returns to the dialog, which must still show the refused address
        // so that it can be corrected.
        QTest::mouseClick(failure->answers().at(0), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->urlField()->text(), url(path));

        // The same dialog takes a corrected address.
        check(dialog, url("/second.xml"));
        QTRY_VERIFY(!dialog);
        QCOMPARE(podcastCount(), before + 1);
        QCOMPARE(
            value("select podcast_status from pdb_podcasts where url = ?", {url("/second.xml")})
                .toInt(),
            1);
        // Each data row stores this same address. Removing it lets the next row start without a
        // podcast of that address.
        exec("delete from pdb_podcasts where url = ?", {url("/second.xml")});
    }

    void addressMustBeAWebAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << ""
                               << "TEXT_POPUP_PODOWN_NO_URL";
        QTest::newRow("ftp") << "ftp://feeds.test/a.xml"
                             << "TEXT_POPUP_REFUSED_WEB_ADDRESS";
        QTest::newRow("no scheme") << "feeds.test/a.xml"
                                   << "TEXT_POPUP_REFUSED_WEB_ADDRESS";
    }
    void addressMustBeAWebAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, reason);
        const int before = podcastCount();
        QPointer<NewPodcasts> dialog = open();
        dialog->urlField()->setText(address);
        dialog->onOk();
        // The address is refused inside onOk() before any request starts, so there is nothing to
        // wait for and check() can't be used here.
        QVERIFY(!dialog->isChecking());
        QVERIFY(dialog->urlField()->hasErrorStyle());
        QCOMPARE(dialog->refusal()->line()->text(), reason);
        QTest::qWait(300); // nothing happens: the border stays
        QVERIFY(dialog->urlField()->hasErrorStyle());
        QCOMPARE(podcastCount(), before);
    }

    void editReadsTheFeedAgainAndReplacesTheGenre()
    {
        // The row starts with status 0 and an address that differs from both addresses tried
        // below, so every change made by the edit shows.
        exec("insert into pdb_podcasts (id, url, titel, podcast_status) values (1000077, ?, "
             "'Alt', 0)",
             {url("/gone.xml")});
        exec("insert into relation_podcast_genre (podcast_id, genre_id) values (1000077, ?)",
             {kNews});
        QPointer<NewPodcasts> dialog = open(1000077);
        QCOMPARE(dialog->urlField()->text(), url("/gone.xml"));
        // Its genre is not offered: no current entry.
        QCOMPARE(dialog->genreBox()->currentIndex(), -1);

        // A failed check leaves the cached podcast as it was.
        check(dialog, url("/page.html"));
        // Read after the refusal: the address typed into the field must not have reached the
        // podcast object that the database hands out.
        cPodcast* cached = Database::instance()->getPodcast(1000077);
        QCOMPARE(cached->getUrl(), url("/gone.xml"));
        QCOMPARE(cached->getPodcastStatus(), 0);

        // The failure popup is left unanswered, and the same dialog is used again. Index 0 means
        // no genre, so the old relation to kNews must be removed and not merely kept beside a new
        // one.
        check(dialog, url("/good.xml"), 0);
        QTRY_VERIFY(!dialog);
        // Selected by id, because readableFeedIsKeptSubscribedWithItsGenre() has already left
        // another podcast with this address in the table.
        QCOMPARE(rows("select url, podcast_status from pdb_podcasts where id = 1000077"),
                 QStringList{url("/good.xml") + "|1"});
        QCOMPARE(
            value("select count(*) from relation_podcast_genre where podcast_id = 1000077").toInt(),
            0);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output is included below it, where the
// class is already defined.
QL_TEST_WIDGETS_MAIN(NewPodcastsTest)
#include "tst_newpodcasts.moc"
