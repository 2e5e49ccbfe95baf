/*
 * Checks the station detail page against a small database: which functions and corner buttons a
 * station gets, its info lines, and what each click stores, opens or deletes. One fixture is
 * written before the first test and shared by the rest, so a test that changes a row either puts
 * it back or uses a row of its own. Each test builds a page in its own window and triggers labels
 * by emitting their signal. Helper objects stand in for the desktop, the main window and the
 * dialogs, and are created before the page that needs them.
 */
#include "catalogfixture.h"
#include "channel.h"
#include "channeldetailview.h"
#include "detailcontentwidget.h"
#include "detailfunctionwidget.h"
#include "detailinfowidget.h"
#include "detailpageactions.h"
#include "dialogrecorder.h"
#include "label.h"
#include "playercontrol.h"
#include "playerpanelhost.h"
#include "playerpopup.h"
#include "popupwidget.h"
#include "questionanswer.h"
#include "skinfixture.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace
{

// Stations of the fixture.
enum Id {
    Favourite = 301,   // genre, country, language, type, https homepage; a favourite
    Plain = 302,       // genre only, no homepage
    CountryOnly = 303, // country without languages, a file: homepage
    Shadowed = 7,      // catalogue station with the row id of an own station; a favourite
    Own = kUserStationOffset + 7,
    // Own record 8, reserved for deleteAsksFirst(), which removes it for good; no other test may
    // rely on it.
    Doomed = kUserStationOffset + 8,
};

// Shared by the fixture and by the test that renames the station, which writes this name back
// afterwards.
const QString kOwnName = QStringLiteral("Mein Sender");

// Takes the addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    UrlCatcher()
    {
        // "file" is caught as well, so a file address opened by mistake ends up in the list and
        // fails the comparison instead of reaching the desktop.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Hands the schemes back, so a catcher affects only the test that holds it.
    ~UrlCatcher() override
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Compared as a whole list, so an address opened twice fails as well.
    QList<QUrl> opened;

public slots:
    // Qt finds this method by the name given to setUrlHandler(), so it has to stay a slot called
    // "open" that takes a QUrl.
    void open(const QUrl& url) { opened.append(url); }
};

// Records what the player controller asks of the main window.
class ControlHost : public PlayerPanelHost
{
public:
    // The instance is global. Declare the host before the PlayerControl and the page, so that it
    // is destroyed after them.
    ControlHost() { PlayerPanelHost::setInstance(this); }
    ~ControlHost() override { PlayerPanelHost::setInstance(nullptr); }
};

// The own-station dialog as far as the page sees it: it reports a saved edit.
class StationDialog : public PopupWidget
{
    Q_OBJECT
public:
    using PopupWidget::PopupWidget;

signals:
    void stationChanged();
};

// Opens a StationDialog for own stations; records the other dialogs.
class StationEditor : public DialogRecorder
{
public:
    // Ignores the station id and does not call the recorder, so this dialog is missing from its
    // list; tests look at the dialog member instead.
    PopupWidget* openNewStation(int, QWidget* host) override
    {
        dialog = new StationDialog(host);
        return dialog;
    }
    // Turns null when the dialog is deleted by its parent, so testing or deleting it stays valid
    // either way.
    QPointer<StationDialog> dialog;
};

// A station page in a window of its own, built and shown.
struct Page {
    // Must stay declared before page: it is constructed first, because the page takes it as
    // parent, and its destructor deletes the page.
    QWidget window;
    ChannelDetailView* page;

    explicit Page(int id) : page(new ChannelDetailView(&window))
    {
        window.resize(760, 480);
        page->buildWidgets();
        page->setGeometry(window.rect());
        page->SetId(id, 0);
        window.show();
    }

    // Keeps the order of the function block, so comparing with a list checks the order as well as
    // the set.
    QStringList actions() const
    {
        QStringList texts;
        for (Label* label : page->functionBlock()->functions())
            texts.append(label->text());
        return texts;
    }

    // The first function with this text, or null if the station does not offer it.
    Label* action(const QString& text) const
    {
        for (Label* label : page->functionBlock()->functions())
            if (label->text() == text)
                return label;
        return nullptr;
    }

    // Emits the signal directly instead of sending a mouse event, so position and visibility play
    // no part. A missing function fails the test, but the failed check returns only from here and
    // the calling test runs on.
    void click(const QString& text) const
    {
        Label* label = action(text);
        QVERIFY2(label, qPrintable(text));
        emit label->clicked();
    }

    // The text lines of the info block, top down.
    QStringList infoLines() const
    {
        // A label dropped with deleteLater() remains a child until its event is delivered.
        // Delivering these events first keeps old lines out of the result after a refresh().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList lines;
        // The two corner buttons are labels in the same block and are skipped. Children come in
        // the order they were added, which gives the lines their order.
        for (Label* label :
             page->infoBlock()->findChildren<Label*>(QString(), Qt::FindDirectChildrenOnly))
            if (label != page->homeButton() && label != page->recommendButton())
                lines.append(label->text());
        return lines;
    }

    QString title() const { return page->contentBlock()->titleLabel()->accessibleName(); }

    // Titles of the popups on the page and its window, oldest first.
    QStringList popups() const
    {
        QStringList titles;
        for (PlayerPopup* popup : window.findChildren<PlayerPopup*>())
            titles.append(popup->titleLabel()->text());
        return titles;
    }
};

// Takes the id exactly as stored, without removing the offset of own stations. A station entered
// twice would not pass as a favourite.
bool isFavourite(int id)
{
    return Fixture::count("rdb_favoriten", "id = ?", {id}) == 1;
}

} // namespace

// The station page on the default skin with stations of the test's own database.
class TestChannelDetailView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before all tests. Foreign ids match the rows written here: type 3 is "Privat",
    // country 1 is "Deutschland", and 0 leaves the type out.
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        SkinFixture::load(QStringLiteral("default"));
        Fixture::exec("insert into define_land (id, name) values (1, 'Deutschland')");
        Fixture::exec(
            "insert into define_sprache (id, name) values (1, 'Deutsch'), (2, 'Englisch')");
        Fixture::exec("insert into define_stationtyp (id, name) values (3, 'Privat')");
        Fixture::exec("insert into define_genre (id, name) values (1, 'Jazz'), (2, 'Rock')");

        Fixture::station(Favourite, "Jazz FM", QString(), 3, 1, "https://jazz.example/");
        Fixture::station(Plain, "Rock Radio");
        Fixture::station(CountryOnly, "Pop Welle", QString(), 0, 1, "file:///etc/passwd");
        Fixture::station(Shadowed, "Schatten");
        // Two votes of seven stars in all show four.
        Fixture::channel(Favourite, Favourite, "Live", 2, 7);
        // Each channel has the id of its station, so the same constant serves as channel_id in the
        // genre and language relations below.
        for (int id : {int(Plain), int(CountryOnly), int(Shadowed)})
            Fixture::channel(id, id, "Live");
        Fixture::exec("insert into relation_channel_genre (channel_id, genre_id) values "
                      "(?, 1), (?, 2), (?, 2)",
                      {int(Favourite), int(Plain), int(CountryOnly)});
        Fixture::exec("insert into relation_channel_sprachen (channel_id, sprachen_id) values "
                      "(?, 1), (?, 2)",
                      {int(Favourite), int(Favourite)});
        // Row 7 means the catalogue station. Code that cut the offset off Own would hit this row
        // by mistake.
        Fixture::exec("insert into rdb_favoriten (id) values (?), (?)",
                      {int(Favourite), int(Shadowed)});

        // Own stations are stored under the bare record number, 7 and 8, while pages are given
        // that number plus kUserStationOffset.
        Fixture::userStation(7, kOwnName, "http://127.0.0.1:9/live", 0, 0, "http://own.example/");
        Fixture::userStation(8, "Alter Sender", "http://127.0.0.1:9/old");
        // The recent list holds the id with the offset, unlike rdb_user_stations, so deleting the
        // station has to clear two differently numbered rows.
        Fixture::exec("insert into rdb_recent_sender (id) values (?)", {int(Doomed)});
    }

    void actionsAndButtonsByKind_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("home");
        QTest::addColumn<bool>("recommend");
        QTest::addColumn<int>("stars"); // -1: none shown
        QTest::newRow("catalogue favourite")
            << int(Favourite) << "Jazz FM"
            << QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_FAVDEL", "TEXT_OPTIONS_KATEGORIE",
                           "TEXT_OPTIONS_TIMER"}
            << true << true << 4;
        QTest::newRow("not a favourite, no homepage")
            << int(Plain) << "Rock Radio"
            << QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_FAVADD", "TEXT_OPTIONS_TIMER"}
            << false << true << 0;
        // An own station counts as a favourite, yet has no favourite of its own to toggle.
        QTest::newRow("own station")
            << int(Own) << kOwnName
            << QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_TIMER", "TEXT_OPTIONS_DELETE",
                           "TEXT_OPTIONS_SETTINGS_DET"}
            << true << false << -1;
    }

    void actionsAndButtonsByKind()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QStringList, actions);
        QFETCH(bool, home);
        QFETCH(bool, recommend);
        Page page(id);
        QCOMPARE(page.title(), title);
        QCOMPARE(page.actions(), actions);
        QFETCH(int, stars);
        // A value of -1 stands for voting switched off; the average is then not compared. For the
        // favourite, 7 stars over 2 votes are 3.5, shown as 4.
        QCOMPARE(page.page->infoBlock()->votingOn(), stars >= 0);
        if (stars >= 0)
            QCOMPARE(page.page->infoBlock()->average(), stars);

        // Disabled corner buttons are not connected either.
        QCOMPARE(page.page->homeButton()->isEnabled(), home);
        // disconnect() returns true only if the connection existed, which makes it a test for one.
        // It also removes the connection, so the button does nothing on this page afterwards.
        QCOMPARE(QObject::disconnect(page.page->homeButton(), &Label::clicked, page.page,
                                     &ChannelDetailView::slotGoHome),
                 home);
        QCOMPARE(page.page->recommendButton()->isEnabled(), recommend);
        QCOMPARE(QObject::disconnect(page.page->recommendButton(), &Label::clicked, page.page,
                                     &ChannelDetailView::slotRecommend),
                 recommend);

        // Showing the page again builds the same set, not a second one.
        page.page->refresh();
        QCOMPARE(page.actions(), actions);
    }

    void infoLines_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("genre, country and languages, type")
            << int(Favourite) << QStringList{"Jazz", "Deutschland | Deutsch | Englisch", "Privat"};
        QTest::newRow("no country, no languages") << int(Plain) << QStringList{"Rock"};
        // The separator follows the country even without a language, so the expected line ends in
        // a bar and a blank.
        QTest::newRow("country only") << int(CountryOnly) << QStringList{"Rock", "Deutschland | "};
        // Without a genre the line shows the text for an unknown one; missing country and type add
        // no lines.
        QTest::newRow("own station") << int(Own) << QStringList{"TEXT_GENRE_UNBEKANNT"};
    }

    void infoLines()
    {
        QFETCH(int, id);
        QFETCH(QStringList, lines);
        Page page(id);
        QCOMPARE(page.infoLines(), lines);
        // The second pass catches lines that a refresh would append to the old ones instead of
        // replacing them.
        page.page->refresh();
        QCOMPARE(page.infoLines(), lines);
    }

    void homepageOpensOnlyWebPages_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("https") << int(Favourite) << QList<QUrl>{QUrl("https://jazz.example/")};
        QTest::newRow("own station") << int(Own) << QList<QUrl>{QUrl("http://own.example/")};
        QTest::newRow("file address") << int(CountryOnly) << QList<QUrl>{};
    }

    void homepageOpensOnlyWebPages()
    {
        QFETCH(int, id);
        QFETCH(QList<QUrl>, opened);
        UrlCatcher catcher;
        Page page(id);
        // Holds for the file address too: a stored homepage enables the button, and the scheme is
        // only judged on the click.
        QVERIFY(page.page->homeButton()->isEnabled());
        emit page.page->homeButton()->clicked();
        QCOMPARE(catcher.opened, opened);
    }

    void onlyWebAddressesOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        QTest::newRow("http") << "http://radio.example/jazz?x=1"
                              << "http://radio.example/jazz?x=1";
        QTest::newRow("blanks around") << " https://radio.example/ "
                                       << "https://radio.example/";
        // An address without a scheme gets http, but the local path below must not be completed in
        // this way.
        QTest::newRow("no scheme") << "www.radio.example/jazz"
                                   << "http://www.radio.example/jazz";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("local path") << "/etc/passwd"
                                    << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void onlyWebAddressesOpen()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        UrlCatcher catcher;
        // The return value must agree with what was opened. For the javascript row it carries the
        // check alone, since the catcher handles no such scheme.
        QCOMPARE(DetailPageActions::openHomepage(address), !opened.isEmpty());
        QCOMPARE(catcher.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    }

    void listenPlaysTheStation_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("logged");
        QTest::newRow("own record 7") << int(Own) << "ChannelDetailView - Play Mein Sender";
        QTest::newRow("catalogue") << int(Plain) << "ChannelDetailView - Play Rock Radio";
    }

    void listenPlaysTheStation()
    {
        QFETCH(int, id);
        QFETCH(QString, logged);
        // Destroyed in reverse order: the page goes first, then the controller it points to, then
        // the host.
        ControlHost host;
        PlayerControl control;
        Page page(id);
        page.page->setPlayerControl(&control);
        page.click("TEXT_OPTIONS_LISTEN");
        // The controller gets the full id. With the offset lost, Own would become 7 and play the
        // catalogue station of that number.
        QCOMPARE(control.channelId(), id);
        // The log is shared by all tests, so exactly one entry holds only while no other test
        // plays the same station.
        QCOMPARE(Fixture::count("logging_data", "name = ?", {logged}), 1);
    }

    // Plain starts and ends as no favourite, which leaves the fixture as the other tests expect
    // it.
    void favouriteToggleStoresAndRelabels()
    {
        Page page(Plain);
        page.click("TEXT_OPTIONS_FAVADD");
        QVERIFY(isFavourite(Plain));
        // The category function comes and goes with the favourite, so the whole list is compared
        // and not just the toggle.
        QCOMPARE(page.actions(), (QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_FAVDEL",
                                              "TEXT_OPTIONS_KATEGORIE", "TEXT_OPTIONS_TIMER"}));
        QCOMPARE(page.popups(), QStringList{"TEXT_POPUP_FAVADD_OK_TITEL"});

        page.click("TEXT_OPTIONS_FAVDEL");
        QVERIFY(!isFavourite(Plain));
        QCOMPARE(page.actions(),
                 (QStringList{"TEXT_OPTIONS_LISTEN", "TEXT_OPTIONS_FAVADD", "TEXT_OPTIONS_TIMER"}));
        // Only the newest popup is checked, as the one from adding may still be open.
        QCOMPARE(page.popups().last(), QString("TEXT_POPUP_FAVDEL_OK_TITEL"));
        QCOMPARE(page.page->findChildren<PlayerPopup*>().last()->textLabel()->text(),
                 QString("TEXT_POPUP_FAVDEL_OK_TEXT"));
    }

    // The favourites hold catalogue ids: the own station 7 must not touch catalogue station 7.
    void ownStationLeavesTheCatalogueFavouriteAlone()
    {
        // The slot is called directly because an own station offers no toggle to click. Neither
        // the stored row nor the screen may change.
        Page page(Own);
        page.page->slotAddToFavorites();
        QVERIFY(isFavourite(Shadowed));
        QVERIFY(page.popups().isEmpty());
    }

    void dialogsGetTheStationId_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("action"); // a function label, or "recommend" for the button
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<int>("dialogId");
        QTest::newRow("category") << int(Favourite) << "TEXT_OPTIONS_KATEGORIE"
                                  << "category0" << int(Favourite);
        QTest::newRow("timer") << int(Favourite) << "TEXT_OPTIONS_TIMER"
                               << "timer" << int(Favourite);
        QTest::newRow("own timer") << int(Own) << "TEXT_OPTIONS_TIMER"
                                   << "timer" << int(Own);
        QTest::newRow("recommend") << int(Favourite) << "recommend"
                                   << "recommend0" << int(Favourite);
        // The settings dialog gets the record number 7, whereas the timer above gets the id with
        // the offset.
        QTest::newRow("own settings") << int(Own) << "TEXT_OPTIONS_SETTINGS_DET"
                                      << "station" << 7;
    }

    void dialogsGetTheStationId()
    {
        QFETCH(int, id);
        QFETCH(QString, action);
        QFETCH(QString, dialog);
        QFETCH(int, dialogId);
        // Nobody hands the recorder to the page; it only has to exist before the click.
        DialogRecorder dialogs;
        Page page(id);
        if (action == "recommend")
            emit page.page->recommendButton()->clicked();
        else
            page.click(action);
        // Compares the whole list, so a second dialog or a wrong id fails too.
        QCOMPARE(dialogs.opened, (QList<QPair<QString, int>>{{dialog, dialogId}}));
    }

    void editedOwnStationShowsAtOnce()
    {
        StationEditor editor;
        Page page(Own);
        page.click("TEXT_OPTIONS_SETTINGS_DET");
        QVERIFY(editor.dialog);
        Fixture::exec("update rdb_user_stations set name = 'Neuer Name' where id = 7");
        emit editor.dialog->stationChanged();
        QCOMPARE(page.title(), QString("Neuer Name"));
        // Later tests expect the old name.
        Fixture::exec("update rdb_user_stations set name = ? where id = 7", {kOwnName});
        delete editor.dialog;
    }

    void deleteAsksFirst()
    {
        Page page(Doomed);
        page.click("TEXT_OPTIONS_DELETE");
        // Answer 0 declines and answer 1 confirms, as the row counts after each show.
        QVERIFY(answerQuestion(&page.window, 0));
        QCOMPARE(Fixture::count("rdb_user_stations", "id = 8"), 1);
        // The answered question goes with the next turn of the event loop.
        QTRY_VERIFY(page.popups().isEmpty());

        page.click("TEXT_OPTIONS_DELETE");
        // The click alone must delete nothing; the row goes only with the answer.
        QCOMPARE(Fixture::count("rdb_user_stations", "id = 8"), 1);
        QVERIFY(answerQuestion(&page.window, 1));
        QCOMPARE(Fixture::count("rdb_user_stations", "id = 8"), 0);
        QCOMPARE(Fixture::count("rdb_recent_sender", "id = ?", {int(Doomed)}), 0);
        // Retried because the answered question is still among the popups at first; in the end
        // only the confirmation may remain.
        QTRY_COMPARE(page.popups(), QStringList{"TEXT_POPUP_DELETE_OK_TITEL"});

        // The gone station stays on the page until another one is shown.
        page.page->refresh();
        QCOMPARE(page.title(), QString("Alter Sender"));
    }

    void unknownIdLeavesThePage_data()
    {
        QTest::addColumn<int>("unknown");
        QTest::newRow("catalogue") << 999;
        // Has the offset of an own station but no record 99, so the lookup of own stations fails
        // just as the catalogue's does above.
        QTest::newRow("own") << kUserStationOffset + 99;
    }

    void unknownIdLeavesThePage()
    {
        QFETCH(int, unknown);
        Page page(Favourite);
        const QStringList actions = page.actions();
        // An id that is not found must leave station, title, functions and info lines as they
        // were, not a half-emptied page.
        page.page->SetId(unknown, 0);
        QCOMPARE(page.page->channel()->getId(), int(Favourite));
        QCOMPARE(page.title(), QString("Jazz FM"));
        QCOMPARE(page.actions(), actions);
        QCOMPARE(page.infoLines().first(), QString("Jazz"));
    }
};

// The classes with Q_OBJECT are defined in this source file, so their generated moc code has to be
// included after them.
QL_TEST_WIDGETS_MAIN(TestChannelDetailView)
#include "tst_channeldetailview.moc"
