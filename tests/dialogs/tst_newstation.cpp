/*
 * Runs the dialog for a listener's own radio station against streams from a local server and
 * checks what is marked, asked and stored. initTestCase() fills the format and genre tables and
 * sets up a playable, a non-audio, a silent and a slow route. Most functions open a dialog and
 * call test(), which fills the fields, presses OK and waits for the stream tester. A stored
 * station makes the dialog delete itself, while a failure leaves it open with a warning popup.
 * Rows stay in the database between functions, and the order of the functions matters in two
 * places.
 */
#include "apppaths.h"
#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "icyserver.h"
#include "label.h"
#include "lineedit.h"
#include "mp3fixture.h"
#include "newstation.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"
#include "userdefinedstation.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using SqlTest::exec;
using SqlTest::value;

namespace
{
constexpr int kMp3Format = 7;
constexpr int kWmaFormat = 8;
constexpr int kRock = 30; // the main genre of indie: not offered
constexpr int kPop = 31;
constexpr int kIndie = 32;
// open() gives this limit to every dialog. It has to stay well below the 30000 ms that test()
// waits, or a slow stream would fail the wait instead of reaching the warning.
constexpr int kTestLimitMs = 8000;

// Colour and font are compared separately: the colour belongs to the skin's Font, and comparing
// the QFont parts alone would miss it.
bool warningFont(const Label* label)
{
    const Font* warning = SkinAtlas::instance()->font(35);
    return label->skinFont()->color() == warning->color() &&
           QFont(*label->skinFont()) == QFont(*warning);
}

int stationCount()
{
    return value("select count(*) from rdb_user_stations").toInt();
}

QByteArray toneMp3()
{
    // Being static, the folder lasts until the program ends, so the tone is written on the first
    // call and read from the file on later ones.
    static QTemporaryDir folder;
    const QString path = folder.filePath("tone.mp3");
    // Without the tone no stream could play, so the whole run is aborted instead of letting single
    // tests fail for a misleading reason.
    if (!QFile::exists(path) && !Mp3Fixture::writeTone(path, 4.0))
        qFatal("MP3 fixture: %s", qPrintable(Mp3Fixture::errorString()));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A port on which nothing listens.
quint16 deadPort()
{
    // listen() without a port lets the system choose a free one. The server is closed when it goes
    // out of scope, so the returned number belongs to a port that was just released.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}
} // namespace

// The own-station dialog against streams served on 127.0.0.1 and the real stream tester.
class NewStationTest : public QObject
{
    Q_OBJECT

    QWidget m_host;
    IcyServer m_server;

    NewStation* open(int stationId = 0)
    {
        auto* dialog = new NewStation(stationId, &m_host);
        // This is only a default: testTimesOut() sets a shorter limit on the open dialog before it
        // presses OK.
        dialog->setStreamTestLimit(kTestLimitMs);
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }

    // Fills the dialog, presses OK and waits for the tester's answer.
    static bool test(NewStation* dialog, const QString& name, const QString& url,
                     const QString& homepage = QString(), int genreIndex = 0)
    {
        dialog->nameField()->setText(name);
        dialog->urlField()->setText(url);
        dialog->homepageField()->setText(homepage);
        dialog->genreBox()->setCurrentIndex(genreIndex);
        dialog->onOk();
        // False means that onOk() refused the input and no stream test began. True means that the
        // test began and the wait is over, not that the stream played; callers look at the dialog
        // or the database for that.
        if (!dialog->isTesting())
            return false;
        // QVERIFY contains a plain return, which a function returning bool can't compile. The
        // lambda takes that return; a failure is still recorded, but this function goes on.
        [&] { QVERIFY(dialog->waitPopup()); }();
        // As the tester's answer may delete the dialog during the wait, the guard is checked
        // before isTesting() is called.
        QPointer<NewStation> guard(dialog);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!guard || !guard->isTesting(), 30000); }();
        return true;
    }

    // Hidden popups are skipped, so one that was already answered but not yet deleted is not taken
    // for a new one.
    PlayerPopup* popupTitled(QWidget* parent, const QString& key) const
    {
        for (PlayerPopup* popup : parent->findChildren<PlayerPopup*>())
            if (popup->titleLabel()->text() == key && popup->isVisible())
                return popup;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("testplayer"));
        QVERIFY(Database::instance()->isOpen());
        SkinFixture::load(QStringLiteral("default"));
        m_host.resize(780, 560);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
        exec("insert into define_streamformat (id, name) values (?, 'MP3')", {kMp3Format});
        exec("insert into define_streamformat (id, name) values (?, 'Windows Media')",
             {kWmaFormat});
        exec("insert into define_genre (id, name) values (?, 'Rock')", {kRock});
        exec("insert into define_genre (id, name) values (?, 'Pop')", {kPop});
        exec("insert into define_genre (id, name) values (?, 'Indie')", {kIndie});
        // This relation alone makes Rock a main genre and takes it out of the choice.
        exec("insert into relation_genre_genre (id, main_id) values (?, ?)", {kIndie, kRock});

        IcyServer::Route live;
        live.body = toneMp3();
        // The tone is short, so it is repeated to keep the stream from ending during a test.
        live.loop = true;
        live.bytesPerSecond = 16000;
        // 64 * 1024 is 65536 bytes, about four seconds of this stream at 16000 bytes a second.
        live.burstBytes = 64 * 1024;
        m_server.setRoute("/live", live);
        IcyServer::Route page;
        // The page has a body of more than 4000 bytes, so it is refused for not being audio and
        // not for being empty.
        page.body = QByteArray("<html><body>").append(4000, 'x').append("</body></html>");
        page.contentType = "text/html";
        m_server.setRoute("/page", page);
        IcyServer::Route hanging = live;
        // The delay is longer than the stream test limit and the 30000 ms wait in test(), so this
        // route can't end a test by answering.
        hanging.answerDelayMs = 60000;
        m_server.setRoute("/hang", hanging);
        // Answers at once, but too slowly to be played (3 KB/s of a 16 KB/s stream).
        IcyServer::Route slow = live;
        slow.bytesPerSecond = 3000;
        slow.burstBytes = 0;
        m_server.setRoute("/slow", slow);
    }

    void cleanup()
    {
        // The popups are collected after the dialogs are deleted, because popups owned by a dialog
        // go with it and must not be deleted twice.
        qDeleteAll(m_host.findChildren<NewStation*>());
        qDeleteAll(m_host.findChildren<PlayerPopup*>());
    }

    void codecNamesGiveFormats_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("format");
        QTest::newRow("mp3") << "mpeg1 layer 3 - MP3" << kMp3Format;
        // Both format names occur in this codec text. kMp3Format is 7 and kWmaFormat is 8, and the
        // first match wins.
        QTest::newRow("both, MP3 first in the table") << "Windows Media MP3" << kMp3Format;
        QTest::newRow("wma") << "Windows Media Audio 9" << kWmaFormat;
        // Format 1 is expected although initTestCase() adds no such row to define_streamformat.
        QTest::newRow("real") << "RealAudio 10" << 1;
        // The names are matched with their case, so "mp3" does not find "MP3" and gives 0, the
        // value for no known format.
        QTest::newRow("lower case") << "mp3" << 0;
        QTest::newRow("other") << "aac" << 0;
    }
    void codecNamesGiveFormats()
    {
        QFETCH(QString, codec);
        QFETCH(int, format);
        QCOMPARE(NewStation::formatIdForCodec(codec), format);
    }

    void genresOfferNoMainGenres()
    {
        QPointer<NewStation> dialog = open();
        QCOMPARE(dialog->genreBox()->count(), 3);
        QCOMPARE(dialog->genreBox()->itemText(0), QString("TEXT_POPUP_CHOOSE"));
        // Pop was inserted first and has the lower id, yet Indie comes first, so the entries
        // follow the names. Other functions rely on this order: index 2 is Pop.
        QCOMPARE(dialog->genreBox()->itemText(1), QString("Indie"));
        QCOMPARE(dialog->genreBox()->itemText(2), QString("Pop"));
        QCOMPARE(dialog->genreBox()->currentIndex(), 0);
        QCOMPARE(dialog->titleLabel()->text(), QString("TEXT_POPUP_ADDOWN_TITEL"));
    }

    void refusedInputIsMarkedUntilEdited_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("nameMarked");
        QTest::addColumn<bool>("urlMarked");
        QTest::addColumn<QString>("reason");
        // With both fields wrong, both are marked, but the reason shown is the one for the name.
        QTest::newRow("both empty") << ""
                                    << "" << true << true << "TEXT_POPUP_ADDOWN_NO_NAME";
        // Spaces alone count as no name. The address in this row is good, so only the name is
        // marked.
        QTest::newRow("blank name")
            << "  " << m_server.url("/live") << true << false << "TEXT_POPUP_ADDOWN_NO_NAME";
        QTest::newRow("no stream") << "Radio"
                                   << "" << false << true << "TEXT_POPUP_ADDOWN_NO_STREAM";
        QTest::newRow("file address")
            << "Radio"
            << "file:///etc/passwd" << false << true << "TEXT_POPUP_REFUSED_WEB_ADDRESS";
        QTest::newRow("no scheme")
            << "Radio"
            << "radio.test/live" << false << true << "TEXT_POPUP_REFUSED_WEB_ADDRESS";
    }
    void refusedInputIsMarkedUntilEdited()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(bool, nameMarked);
        QFETCH(bool, urlMarked);
        QFETCH(QString, reason);
        QPointer<NewStation> dialog = open();
        dialog->window()->activateWindow();
        dialog->nameField()->setText(name);
        dialog->urlField()->setText(url);
        dialog->onOk();
        QVERIFY(!dialog->isTesting());
        QCOMPARE(dialog->refusal()->line()->text(), reason);
        QCOMPARE(warningFont(dialog->nameLabel()), nameMarked);
        QCOMPARE(dialog->nameField()->hasErrorStyle(), nameMarked);
        QCOMPARE(warningFont(dialog->streamLabel()), urlMarked);
        QCOMPARE(dialog->urlField()->hasErrorStyle(), urlMarked);
        // The first marked field has its whole text selected, so that typing replaces it. The name
        // comes before the address when both are marked.
        LineEdit* first = nameMarked ? dialog->nameField() : dialog->urlField();
        QCOMPARE(first->selectedText(), first->text());
        // The border stays (no flash) until the listener edits the field.
        QTest::qWait(400);
        QVERIFY(first->hasErrorStyle());
        // The End key drops the selection, so "x" is appended: "radio.test/live" becomes
        // "radio.test/livex". That is still no web address, which shows that any edit clears the
        // mark, not only a correct one.
        QTest::keyClick(first, Qt::Key_End);
        QTest::keyClicks(first, "x");
        QVERIFY(!first->hasErrorStyle());
        QVERIFY(!warningFont(nameMarked ? dialog->nameLabel() : dialog->streamLabel()));
        // Only one field was edited. If both were marked, the other one is still wrong and a
        // reason must remain; otherwise the line must be empty.
        QCOMPARE(dialog->refusal()->line()->text().isEmpty(), !(nameMarked && urlMarked));
        // This expects an empty table instead of comparing with an earlier count, so the function
        // has to run before those that store stations.
        QCOMPARE(stationCount(), 0);
        QVERIFY(dialog->isVisible());
    }

    void playingStreamIsStoredWithGenreAndFormat_data()
    {
        QTest::addColumn<QString>("homepage");
        QTest::addColumn<QString>("storedHomepage");
        QTest::newRow("without scheme") << "radio.test"
                                        << "http://radio.test";
        QTest::newRow("https kept") << "https://radio.test/"
                                    << "https://radio.test/";
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("upper-case scheme kept") << "HTTP://radio.test"
                                                << "HTTP://radio.test";
    }
    void playingStreamIsStoredWithGenreAndFormat()
    {
        QFETCH(QString, homepage);
        QFETCH(QString, storedHomepage);
        const int before = stationCount();
        QPointer<NewStation> dialog = open();
        QSignalSpy changed(dialog.data(), &NewStation::stationChanged);
        // Index 2 is Pop, so the stored genre must be kPop. The format is not entered anywhere: it
        // comes from the codec the tester found.
        QVERIFY(test(dialog, "Mein Radio", m_server.url("/live"), homepage, 2));
        QCOMPARE(changed.size(), 1);
        QTRY_VERIFY(!dialog);
        QCOMPARE(stationCount(), before + 1);
        // The highest id is the station just added, which keeps rows from earlier data rows out of
        // the comparison.
        QCOMPARE(SqlTest::rows("select name, homepage, genre_id, format_id, stream_url from "
                               "rdb_user_stations order by id desc limit 1"),
                 QStringList{QString("Mein Radio|%1|%2|%3|%4")
                                 .arg(storedHomepage)
                                 .arg(kPop)
                                 .arg(kMp3Format)
                                 .arg(m_server.url("/live"))});
        // The confirmation hangs on the host and so outlives the dialog.
        QVERIFY(popupTitled(&m_host, "TEXT_POPUP_ADDOWN_OK_TITEL"));
    }

    void failingStreamOffersChangeOrIgnore_data()
    {
        QTest::addColumn<QString>("url");
        // The three rows fail at different stages: no connection, an error status, and a good
        // answer that holds no sound.
        QTest::newRow("dead port") << QString("http://127.0.0.1:%1/live").arg(deadPort());
        QTest::newRow("404") << m_server.url("/missing");
        QTest::newRow("not audio") << m_server.url("/page");
    }
    void failingStreamOffersChangeOrIgnore()
    {
        QFETCH(QString, url);
        const int before = stationCount();
        QPointer<NewStation> dialog = open();
        QVERIFY(test(dialog, "Tot", url));
        QVERIFY(dialog);
        QCOMPARE(stationCount(), before);
        PlayerPopup* warning = dialog->warningPopup();
        QVERIFY(warning);
        QCOMPARE(warning->titleLabel()->text(), QString("TEXT_POPUP_ADDOWN_FAIL_TITEL"));
        QCOMPARE(warning->answers().size(), 2);
        QCOMPARE(warning->answers().at(0)->text(), QString("TEXT_POPUP_CHANGE"));
        QCOMPARE(warning->answers().at(1)->text(), QString("TEXT_POPUP_IGNORE"));
        QVERIFY(dialog->urlField()->hasErrorStyle());
        QCOMPARE(dialog->refusal()->line()->text(), QString("TEXT_POPUP_ADDOWN_NOT_PLAYED"));

        // "Change" brings the dialog back with the address for a correction.
        QTest::mouseClick(warning->answers().at(0), Qt::LeftButton);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->urlField()->text(), url);
        QCOMPARE(stationCount(), before);

        // A second failure, answered "ignore": stored as MP3 by the listener's choice.
        QVERIFY(test(dialog, "Tot", url));
        // The popup is asked for again, because the pointer above belongs to the first failure,
        // which has already been answered.
        QTest::mouseClick(dialog->warningPopup()->answers().at(1), Qt::LeftButton);
        QTRY_VERIFY(!dialog);
        QCOMPARE(stationCount(), before + 1);
        // The tester found no format, so MP3 is stored in its place. Genre 0 comes from index 0,
        // the entry that asks for a choice.
        QCOMPARE(SqlTest::rows("select name, format_id, genre_id from rdb_user_stations order by "
                               "id desc limit 1"),
                 QStringList{QString("Tot|%1|0").arg(kMp3Format)});
    }

    void cancelledOrClosedTestStoresNothing()
    {
        const int before = stationCount();
        QPointer<NewStation> dialog = open();
        dialog->nameField()->setText("Wartet");
        dialog->urlField()->setText(m_server.url("/hang"));
        dialog->onOk();
        QVERIFY(dialog->isTesting());
        QPointer<PlayerPopup> wait = dialog->waitPopup();
        QVERIFY(wait);
        QCOMPARE(wait->answers().size(), 1);
        // The wait popup's single answer cancels. The test has to be over as soon as the click
        // returns, while the popup itself may disappear a little later.
        QTest::mouseClick(wait->answers().at(0), Qt::LeftButton);
        QVERIFY(!dialog->isTesting());
        QTRY_VERIFY(!wait);
        QVERIFY(dialog->isVisible());

        // The second round ends the dialog itself during a running test. The fields still hold the
        // same input, so pressing OK is enough to start again.
        dialog->onOk();
        QVERIFY(dialog->isTesting());
        dialog->onFadeOutReady();
        QTRY_VERIFY(!dialog);
        QTest::qWait(300); // nothing happens: no station is added later
        QCOMPARE(stationCount(), before);
    }

    void testTimesOut()
    {
        QPointer<NewStation> dialog = open();
        // The limit is changed after the dialog was built and must still count for the test
        // started below.
        dialog->setStreamTestLimit(1500);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(test(dialog, "Still", m_server.url("/hang")));
        QVERIFY(clock.elapsed() < 20000);
        QVERIFY(dialog->warningPopup());
    }

    // A server that answers too slowly to be played gets the failure's answer within the test's
    // time, and is not stored unless the listener says so.
    void slowServerIsAnsweredInTime()
    {
        const int before = stationCount();
        QPointer<NewStation> dialog = open();
        QElapsedTimer clock;
        clock.start();
        // At 3000 bytes a second, the 8000 ms limit allows at most 24000 bytes, which is 1.5
        // seconds of a stream that needs 16000 bytes a second.
        QVERIFY(test(dialog, "Langsam", m_server.url("/slow")));
        // The limit plus a margin makes 18000 ms, so the answer has to come from the dialog's own
        // limit and not from the end of the wait in test().
        QVERIFY(clock.elapsed() < kTestLimitMs + 10000);
        QVERIFY(dialog);
        QVERIFY(dialog->warningPopup());
        QVERIFY(dialog->warningPopup()->isVisible());
        QCOMPARE(dialog->warningPopup()->titleLabel()->text(),
                 QString("TEXT_POPUP_ADDOWN_FAIL_TITEL"));
        QCOMPARE(stationCount(), before);
        QVERIFY(!popupTitled(&m_host, "TEXT_POPUP_ADDOWN_OK_TITEL"));
    }

    void editShowsTheStationAndKeepsItsRow()
    {
        exec("insert into rdb_user_stations (name, homepage, genre_id, format_id, stream_url) "
             "values ('Alt', 'http://alt.test', ?, 0, ?)",
             {kPop, m_server.url("/live")});
        // Ids grow with each insert, so the highest one belongs to the row just added.
        const int id = value("select max(id) from rdb_user_stations").toInt();
        exec("insert into rdb_user_stations (name, genre_id, format_id, stream_url) values "
             "('Rock', ?, 0, 'http://127.0.0.1:1/x')",
             {kRock});
        const int rock = value("select max(id) from rdb_user_stations").toInt();

        // The dialog takes a station by its row id or by its channel id, which is the row id plus
        // 1000000: row 5 is also 1000005. This call uses the channel id, the one below the row id.
        QPointer<NewStation> other = open(rock + 1000000);
        QCOMPARE(other->nameField()->text(), QString("Rock"));
        // Rock is a main genre and not offered, so no entry can be current.
        QCOMPARE(other->genreBox()->currentIndex(), -1);
        other->onClose();

        QPointer<NewStation> dialog = open(id);
        QCOMPARE(dialog->titleLabel()->text(), QString("TEXT_POPUP_ADDOWN_TITEL_EDIT"));
        QCOMPARE(dialog->nameField()->text(), QString("Alt"));
        QCOMPARE(dialog->homepageField()->text(), QString("http://alt.test"));
        QCOMPARE(dialog->genreBox()->currentText(), QString("Pop"));
        // Fetched before the edit and read again after it: the object must be updated in place,
        // since replacing it would leave other holders of the pointer with the old name.
        auto* cached =
            dynamic_cast<cUserDefinedStation*>(Database::instance()->getChannel(id + 1000000));
        QVERIFY(cached);
        const int before = stationCount();
        // test() writes every field, so the homepage is passed again; its default would empty the
        // field. Index 0 takes the genre away.
        QVERIFY(test(dialog, "Neu", m_server.url("/live"), "http://alt.test", 0));
        QTRY_VERIFY(!dialog);
        // An edit must change the existing row, so the count stays the same while name, genre and
        // format differ.
        QCOMPARE(stationCount(), before);
        QCOMPARE(cached->getDisplayName(), QString("Neu"));
        QCOMPARE(SqlTest::rows(QString("select name, genre_id, format_id from rdb_user_stations "
                                       "where id = %1")
                                   .arg(id)),
                 QStringList{QString("Neu|0|%1").arg(kMp3Format)});
    }

    // Last: it shows the program's own texts, the other functions compare keys.
    void aMarkedAddressLeavesTheHelpWhole()
    {
        // The texts stay installed for the rest of the run, so a function placed after this one
        // could no longer find popups by their keys.
        QVERIFY(installProgramTexts());
        QPointer<NewStation> dialog = open();
        dialog->nameField()->setText("Radio");
        // The missing scheme gets the address refused, which puts the stream label into the
        // warning font. The geometry is only of interest in that state.
        dialog->urlField()->setText("radio.test/live");
        dialog->onOk();
        QVERIFY(warningFont(dialog->streamLabel()));
        // Lets pending layout events run, so that the positions below are the ones after the font
        // change.
        QTest::qWait(50);
        const Button* help = dialog->helpButton();
        QVERIFY(!help->geometry().intersects(dialog->urlField()->geometry()));
        QVERIFY(!dialog->streamLabel()->geometry().intersects(dialog->urlField()->geometry()));
        // Avoiding the field is not enough: the button must not be pushed over the edge of its
        // parent either, where it would be cut off.
        QVERIFY(help->parentWidget()->rect().contains(help->geometry()));
    }
};

QL_TEST_WIDGETS_MAIN(NewStationTest)
#include "tst_newstation.moc"
