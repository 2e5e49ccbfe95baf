// Screenshots: the own-station dialog with a refused address and after a failed stream test,
// the wish-list dialog with a sub-genre, the own-podcast dialog, the timer dialog of a station
// with a long name, the pages of the first-start wizard and a question with a long text, on a
// main-window-sized host.

#include "apppaths.h"
#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "configwizard.h"
#include "database.h"
#include "label.h"
#include "lineedit.h"
#include "manuellaufnahme.h"
#include "newpodcasts.h"
#include "newstation.h"
#include "newwishlist.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QApplication>
#include <QPainter>

namespace
{
// The dialog over the darkened host, as the listener sees it.
QImage withHost(QWidget& host, QWidget* dialog)
{
    // grab() also renders the visible children of the host, so the dark fill has to come before
    // the dialog is drawn: painted last, the dialog stays bright in the centre. On a 780x560
    // image, a 400x300 dialog would land at (190, 130).
    QImage image = host.grab().toImage();
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(0, 0, 0, 120));
    const QPoint at((image.width() - dialog->width()) / 2, (image.height() - dialog->height()) / 2);
    painter.drawPixmap(at, dialog->grab());
    return image;
}

// Handling one event can post others, such as a layout pass followed by a repaint, so a single
// round may leave a picture half updated. No time is waited for.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}
} // namespace

// Plays one scene after the other on the same host and database: fill in a dialog, let it settle,
// save the picture, delete the dialog. The exit code is 1 when the database does not open or a
// picture could not be saved.
int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(ConfigWizard::StandardPlayer));
    installProgramTexts();
    if (!Database::instance()->isOpen())
        return 1;
    SkinFixture::load(QStringLiteral("default"));
    SqlTest::exec("insert into define_genre (id, name) values (1, 'Jazz'), (2, 'Pop'), "
                  "(3, 'Klassik')");
    SqlTest::exec("insert into define_sendung_genre (id, name, sequence) values (40, 'Musik', 1), "
                  "(41, 'Jazz', 2), (42, 'Klassik', 3)");
    // Puts Jazz (41) and Klassik (42) below Musik (40), so that the wish-list scene has a
    // sub-genre to choose.
    SqlTest::exec(
        "insert into relation_sendung_genre_genre (id, main_id) values (41, 40), (42, 40)");
    SqlTest::exec(
        "insert into define_podcast_genre (id, name) values (5, 'Comedy'), (6, 'Wissen')");

    QWidget host;
    host.resize(780, 560);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, QColor("#5b6a78"));
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    host.show();
    settle();

    auto* station = new NewStation(0, &host);
    station->buildFrame();
    station->show();
    station->nameField()->setText("Mein Radio");
    station->urlField()->setText("radio.example/live");
    station->genreBox()->setCurrentIndex(2);
    station->onOk();
    settle();
    bool ok = saveScreenshot(withHost(host, station), "dialog_station_refused");
    // Hands the dialog a failed result directly, so the picture does not depend on a stream being
    // reachable.
    station->StreamTestResult(false, QString());
    settle();
    // The save stands to the left of && so that it runs even after an earlier one failed; ok stays
    // false from the first failure on.
    ok = saveScreenshot(station->warningPopup()->grab().toImage(), "dialog_station_failed") && ok;
    // As a child of the host, a dialog left alive would show up in the later pictures of the host.
    delete station;

    auto* wish = new NewWishList(&host);
    wish->buildFrame();
    wish->show();
    wish->keywordField()->setText("Live");
    wish->genreBox()->setCurrentIndex(1);
    wish->subGenreBox()->setCurrentIndex(1);
    settle();
    ok = saveScreenshot(withHost(host, wish), "dialog_wishlist") && ok;
    delete wish;

    auto* podcast = new NewPodcasts(0, &host);
    podcast->buildFrame();
    podcast->show();
    podcast->urlField()->setText("https://feeds.example/wissen.xml");
    settle();
    ok = saveScreenshot(withHost(host, podcast), "dialog_podcast") && ok;
    delete podcast;

    SqlTest::exec("insert into rdb_stations (id, name) values (1, 'Radio 1')");
    SqlTest::exec("insert into rdb_channels (id, station_id, name, changetime) values "
                  "(12, 1, 'Radio 1 Kanal 2', '')");
    // 12 is the id of the channel row inserted above, which leads through station_id 1 to the
    // station name; both rows are there before the dialog is built.
    auto* timer = new ManuellAufnahme(12, &host);
    timer->buildFrame();
    timer->show();
    settle();
    ok = saveScreenshot(withHost(host, timer), "dialog_timer_long_station") && ok;
    delete timer;

    auto* wizard = new ConfigWizard(&host);
    wizard->resize(380, 270);
    wizard->setupUi();
    wizard->show();
    settle();
    // An address without "@" keeps the wizard on the newsletter page for the first picture. The
    // same wizard then gets a complete address, and each further slotNext() leads to the next page
    // pictured.
    wizard->emailField()->setText("hoerer");
    wizard->slotNext();
    settle();
    ok = saveScreenshot(wizard->grab().toImage(), "wizard_newsletter_refused") && ok;
    wizard->emailField()->setText("hoerer@radio.example");
    wizard->interestBox(ConfigWizard::Music)->setState(Button::Checked);
    wizard->slotNext();
    settle();
    ok = saveScreenshot(wizard->grab().toImage(), "wizard_record") && ok;
    wizard->slotNext();
    settle();
    ok = saveScreenshot(wizard->grab().toImage(), "wizard_final") && ok;
    delete wizard;

    // The contexts are spelled out because translate() finds a text only under the context it is
    // given, and returns the key itself when there is none. The long address has no spaces, which
    // makes it hard to wrap.
    auto* question = new PlayerPopup(
        QCoreApplication::translate("LinksHandler", "TEXT_POPUP_LINK_FRAGE_TITEL"),
        QCoreApplication::translate("LinksHandler", "TEXT_POPUP_LINK_PLAYURL") +
            "\nSender mit einem langen Namen (http://stream.radio.example:8000/ein/langer/pfad/"
            "live.mp3)",
        4, &host);
    question->addButton(1, QCoreApplication::translate("PlayerPopup", "TEXT_POPUP_JA"));
    question->addButton(0, QCoreApplication::translate("PlayerPopup", "TEXT_POPUP_NEIN"));
    settle();
    ok = saveScreenshot(question->grab().toImage(), "popup_long_question") && ok;
    delete question;
    return ok ? 0 : 1;
}
