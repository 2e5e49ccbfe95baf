/*
 * Tests the wizard of the first start with simulated clicks and keys, against a fake web service.
 * The player's name decides the pages: the standard player gets a newsletter page first and so
 * three pages, the other one two. The forward label checks the current page and then moves on or
 * marks what is wrong; on the last page it finishes, which stores the choices, sends the
 * newsletter request and runs the import if they are wanted. The wizard deletes itself after
 * closing, so tests that close it hold it in a QPointer.
 */
#include "apppaths.h"
#include "browsedialogs.h"
#include "button.h"
#include "configwizard.h"
#include "database.h"
#include "dbcore.h"
#include "fakewebservice.h"
#include "label.h"
#include "lineedit.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "recordingsettings.h"
#include "skinatlas.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>

using SqlTest::exec;

namespace
{
// In the stored options 1 stands for WAV and 0 for MP3.
constexpr int kWavFormat = 1;

QString text(const char* key)
{
    // Looks a key up in the wizard's own translation context, so expected texts follow the
    // installed program texts; a key without a translation comes back as it is.
    return QCoreApplication::translate("ConfigWizard", key);
}

QString step(int index, int count)
{
    // The index counts from 1 here, while currentIndex() of the wizard counts from 0.
    return text("TEXT_SETTINGS_FIRST_STEP").arg(index).arg(count);
}

bool warningFont(const Label* label)
{
    const Font* warning = SkinAtlas::instance()->font(35);
    // The colour belongs to the skin's Font and is not part of a QFont, so it is compared apart
    // from the font attributes.
    return label->skinFont()->color() == warning->color() &&
           QFont(*label->skinFont()) == QFont(*warning);
}

void click(Label* link)
{
    QTest::mouseClick(link, Qt::LeftButton);
}

int recordingFormat()
{
    cRecordingSettings defaults;
    defaults.load(0);
    return defaults.getAufnahmeFormat();
}

void setRecordingFormat(int format)
{
    // load(0) fetches the defaults first; save() then writes them back with just the format
    // changed.
    cRecordingSettings defaults;
    defaults.load(0);
    defaults.setAufnahmeFormat(format);
    QVERIFY(defaults.save());
}
} // namespace

// The first-start wizard: its pages, checks and what finishing stores.
class ConfigWizardTest : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    QWidget m_main;

    void usePlayer(const QString& name)
    {
        // The folder is made for the given player name, and its service settings come from the
        // fake service, so the wizard's requests arrive there.
        AppPaths::setProgramFolder(
            TestEnvironment::makeProgramFolder(name, m_service.serviceIni(5000)));
    }

    ConfigWizard* open()
    {
        // setupUi() has to come before show(). The size of 380 x 270 matters to
        // topicsShowWholeAtTheDefaultSize(), which checks that the labels fit. The wizard is a
        // child of m_main, where cleanup() finds it.
        auto* wizard = new ConfigWizard(&m_main);
        wizard->resize(380, 270);
        wizard->setupUi();
        wizard->show();
        return wizard;
    }

    static void fillNewsletter(ConfigWizard* wizard, const QString& mail, QList<int> interests = {})
    {
        wizard->emailField()->setText(mail);
        // Every topic box is set, so a topic missing from the list is unticked even if an earlier
        // call had ticked it.
        for (int interest = 0; interest < ConfigWizard::InterestCount; ++interest)
            wizard->interestBox(interest)->setState(interests.contains(interest) ? Button::Checked
                                                                                 : 0);
    }

private slots:
    void initTestCase()
    {
        // The service has to run before usePlayer(), which puts the service's settings into the
        // program folder.
        QVERIFY(m_service.start());
        usePlayer(ConfigWizard::StandardPlayer);
        QVERIFY(Database::instance()->isOpen());
        QVERIFY(installProgramTexts());
        SkinFixture::load(QStringLiteral("default"));
        m_main.resize(780, 560);
        m_main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_main));
        // This is the standing answer to a newsletter request; a test that replaces it must put it
        // back.
        m_service.setServiceReply("NewsletterAbo", "<Resp>1</Resp>");
    }

    void cleanup()
    {
        // Runs after every test and data row, also after a failed one. An open wizard would
        // otherwise still be there for the next test, and a popup of an earlier test could be
        // found by a search for PlayerPopup.
        qDeleteAll(m_main.findChildren<ConfigWizard*>());
        qDeleteAll(m_main.findChildren<PlayerPopup*>());
        usePlayer(ConfigWizard::StandardPlayer);
        m_service.clearRequests();
    }

    void pagesFollowThePlayerName_data()
    {
        QTest::addColumn<QString>("player");
        QTest::addColumn<int>("pages");
        QTest::newRow("standard") << QString(ConfigWizard::StandardPlayer) << 3;
        QTest::newRow("other") << QString("wyvane-Recorder") << 2;
    }
    void pagesFollowThePlayerName()
    {
        QFETCH(QString, player);
        QFETCH(int, pages);
        usePlayer(player);
        QPointer<ConfigWizard> wizard = open();
        QCOMPARE(ConfigWizard::getInstance(), wizard.data());
        QCOMPARE(wizard->stepLabel()->text(), step(1, pages));
        QCOMPARE(wizard->newsletterBox() != nullptr, pages == 3);
        QVERIFY(wizard->backLabel()->isSelected());
        // Without a newsletter page the first page is the record page.
        QCOMPARE(wizard->currentPage() == wizard->mp3Box()->parentWidget(), pages == 2);
        if (pages == 3)
            fillNewsletter(wizard, "hoerer@radio.test", {ConfigWizard::Music});

        for (int page = 2; page <= pages; ++page) {
            click(wizard->forwardLabel());
            QCOMPARE(wizard->currentIndex(), page - 1);
            QCOMPARE(wizard->stepLabel()->text(), step(page, pages));
            QVERIFY(!wizard->backLabel()->isSelected());
        }
        QCOMPARE(wizard->forwardLabel()->text(), text("TEXT_SETTINGS_FIRST_SAVE"));
        click(wizard->backLabel());
        // One step back from the last page is index 1 with three pages and index 0 with two, so
        // just the shorter wizard is back at its start, where the back label is selected.
        QCOMPARE(wizard->currentIndex(), pages - 2);
        QCOMPARE(wizard->forwardLabel()->text(), text("TEXT_SETTINGS_FIRST_FORWARD"));
        QCOMPARE(wizard->backLabel()->isSelected(), pages == 2);
        // Back on the first page stays there.
        click(wizard->backLabel());
        // With three pages the click before still moved from index 1 to 0, so this is the one that
        // must do nothing.
        click(wizard->backLabel());
        QCOMPARE(wizard->currentIndex(), 0);
        QVERIFY(wizard->backLabel()->isSelected());
        wizard->close();
        QTRY_VERIFY(!wizard);
        QVERIFY(!ConfigWizard::getInstance());
    }

    void topicsShowWholeAtTheDefaultSize()
    {
        ConfigWizard* wizard = open();
        QWidget* page = wizard->currentPage();
        // The area in which a label counts as visible is the page in the wizard's coordinates, cut
        // by the wizard less 20 pixels at its right edge.
        const QRect inside = QRect(page->mapTo(wizard, QPoint()), page->size()) &
                             wizard->rect().adjusted(0, 0, -20, 0);
        // In the warning font too (a refused page), the bolder of the two.
        for (const bool refused : {false, true}) {
            if (refused) {
                // A good address without a topic is refused for the topics, which puts the topic
                // labels into the warning font.
                fillNewsletter(wizard, "hoerer@radio.test");
                click(wizard->forwardLabel());
                QCOMPARE(wizard->currentIndex(), 0);
            }
            for (int interest = 0; interest < ConfigWizard::InterestCount; ++interest) {
                const Label* label = wizard->interestLabel(interest);
                const QRect place(label->mapTo(wizard, QPoint()), label->size());
                // A label passes if its text fits its own size and the label lies wholly inside
                // the area; the message gives the numbers for a failure.
                QVERIFY2(label->width() >= label->textWidth() &&
                             label->height() >= label->textHeight() && inside.contains(place),
                         qPrintable(QString("%1 at %2,%3 %4x%5 (text %6x%7) outside %8,%9 %10x%11")
                                        .arg(label->text())
                                        .arg(place.x())
                                        .arg(place.y())
                                        .arg(place.width())
                                        .arg(place.height())
                                        .arg(label->textWidth())
                                        .arg(label->textHeight())
                                        .arg(inside.x())
                                        .arg(inside.y())
                                        .arg(inside.width())
                                        .arg(inside.height())));
            }
        }
    }

    void newsletterPageIsChecked_data()
    {
        // The last two columns tell which of the two faults is shown. The address is looked at
        // first, so "both wrong" marks the mail alone; "a@b" shows that an @ by itself is not
        // enough; and without the newsletter an empty page passes.
        QTest::addColumn<bool>("wanted");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QList<int>>("interests");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<bool>("mailMarked");
        QTest::addColumn<bool>("topicsMarked");
        QTest::newRow("address and topic")
            << true << "hoerer@radio.test" << QList<int>{2} << true << false << false;
        QTest::newRow("no topic") << true << "hoerer@radio.test" << QList<int>{} << false << false
                                  << true;
        QTest::newRow("empty address") << true << "" << QList<int>{0} << false << true << false;
        QTest::newRow("no @") << true << "hoerer.radio.test" << QList<int>{0} << false << true
                              << false;
        QTest::newRow("not an address") << true << "a@b" << QList<int>{5} << false << true << false;
        // One fault at a time, the one the refusal line names: the address before the topics.
        QTest::newRow("both wrong") << true << "x" << QList<int>{} << false << true << false;
        QTest::newRow("no address, no topic")
            << true << "" << QList<int>{} << false << true << false;
        QTest::newRow("no newsletter") << false << "" << QList<int>{} << true << false << false;
    }
    void newsletterPageIsChecked()
    {
        QFETCH(bool, wanted);
        QFETCH(QString, mail);
        QFETCH(QList<int>, interests);
        QFETCH(bool, passes);
        QFETCH(bool, mailMarked);
        QFETCH(bool, topicsMarked);
        QPointer<ConfigWizard> wizard = open();
        QVERIFY(wizard->newsletterBox()->isChecked());
        if (!wanted) {
            QTest::mouseClick(wizard->newsletterBox(), Qt::LeftButton);
            QVERIFY(!wizard->newsletterBox()->isChecked());
            QVERIFY(!wizard->emailField()->isEnabled());
            QCOMPARE(wizard->interestBox(0)->state(), int(Button::Disabled));
        }
        fillNewsletter(wizard, mail, interests);
        click(wizard->forwardLabel());
        QCOMPARE(wizard->currentIndex(), passes ? 1 : 0);
        QCOMPARE(wizard->emailField()->hasErrorStyle(), mailMarked);
        // One topic label stands for the others here; the next test checks every one of them.
        QCOMPARE(warningFont(wizard->interestLabel(ConfigWizard::Child)), topicsMarked);
        QCOMPARE(!wizard->addressRefusal()->line()->text().isEmpty(), mailMarked);
        QCOMPARE(!wizard->refusal()->line()->text().isEmpty(), topicsMarked);
        if (!passes)
            QCOMPARE(wizard->stepLabel()->text(), step(1, 3));
    }

    // Refused for its address, the page marks the field alone and says why right under it,
    // whole, in at most two lines, clear of the topics and moving none; once the address is right,
    // the missing topic is marked and named below the topics' label, and the address's reason is
    // gone.
    void aCorrectedAddressThenNamesTheMissingTopic()
    {
        QPointer<ConfigWizard> wizard = open();
        QWidget* page = wizard->currentPage();
        Label* addressReason = wizard->addressRefusal()->line();
        // Positions are taken in the page's coordinates, so widgets with different parents can be
        // compared.
        const auto placeOf = [page](const QWidget* widget) {
            return QRect(widget->mapTo(page, QPoint()), widget->size());
        };
        const QRect topicsBefore = placeOf(wizard->interestLabel(ConfigWizard::Concert));
        fillNewsletter(wizard, "");
        click(wizard->forwardLabel());
        QVERIFY(wizard->emailField()->hasErrorStyle());
        for (int interest = 0; interest < ConfigWizard::InterestCount; ++interest)
            QVERIFY(!warningFont(wizard->interestLabel(interest)));
        QCOMPARE(addressReason->text(), text("TEXT_SETTINGS_FIRST_NL_MAIL_WRONG"));
        QVERIFY(wizard->refusal()->line()->text().isEmpty());
        QVERIFY(addressReason->isVisible());
        const QRect field = placeOf(wizard->emailField());
        const QRect reason = placeOf(addressReason);
        const QRect topic = placeOf(wizard->interestLabel(ConfigWizard::Concert));
        // heightForWidth() is the height the text needs when wrapped to the label's width. The
        // label must be at least that high, or text would be cut off, and at most two lines high.
        const int lines = 2 * addressReason->fontMetrics().lineSpacing();
        const QString where =
            QString("reason %1,%2 %3x%4 (text %5 high), field %6,%7 %8x%9, topic at %10, page "
                    "%11x%12")
                .arg(reason.x())
                .arg(reason.y())
                .arg(reason.width())
                .arg(reason.height())
                .arg(addressReason->heightForWidth(reason.width()))
                .arg(field.x())
                .arg(field.y())
                .arg(field.width())
                .arg(field.height())
                .arg(topic.y())
                .arg(page->width())
                .arg(page->height());
        // Right under the field and as wide; above the topics, inside the page.
        QVERIFY2(reason.left() <= field.left() && reason.right() >= field.right() &&
                     reason.top() > field.bottom() && reason.top() <= field.bottom() + 6 &&
                     reason.bottom() < topic.top() && page->rect().contains(reason),
                 qPrintable(where));
        // Whole, in at most two lines.
        QVERIFY2(reason.height() <= lines &&
                     addressReason->heightForWidth(reason.width()) <= reason.height(),
                 qPrintable(where));
        // The refusal moved nothing.
        QCOMPARE(topic, topicsBefore);

        // Now the address passes and the check gets as far as the topics, none of which is ticked.
        wizard->emailField()->setText("hoerer@radio.test");
        click(wizard->forwardLabel());
        QCOMPARE(wizard->currentIndex(), 0);
        QVERIFY(!wizard->emailField()->hasErrorStyle());
        for (int interest = 0; interest < ConfigWizard::InterestCount; ++interest)
            QVERIFY(warningFont(wizard->interestLabel(interest)));
        QCOMPARE(wizard->refusal()->line()->text(), text("TEXT_SETTINGS_FIRST_NL_CATEG_NONE"));
        QVERIFY(addressReason->text().isEmpty());

        fillNewsletter(wizard, "hoerer@radio.test", {ConfigWizard::Info});
        click(wizard->forwardLabel());
        QCOMPARE(wizard->currentIndex(), 1);
    }

    void newsletterBoxResetsTheTopics()
    {
        QPointer<ConfigWizard> wizard = open();
        fillNewsletter(wizard, "a@radio.test", {0, 3});
        // Off and on again: the first click disables the topics, the second enables them. Topics 0
        // and 3 do not come back ticked; state 0 is enabled and unticked.
        QTest::mouseClick(wizard->newsletterBox(), Qt::LeftButton);
        QTest::mouseClick(wizard->newsletterBox(), Qt::LeftButton);
        QVERIFY(wizard->emailField()->isEnabled());
        for (int interest = 0; interest < ConfigWizard::InterestCount; ++interest)
            QCOMPARE(wizard->interestBox(interest)->state(), 0);
    }

    void folderChooserFillsTheField()
    {
        QPointer<ConfigWizard> wizard = open();
        QVERIFY(!wizard->folderField()->text().isEmpty());
        QString asked;
        QString answer = "/tmp/neu";
        // Takes the place of the folder dialog. Both variables are captured by reference, so
        // clearing the answer later changes what the same chooser returns.
        wizard->setFolderChooser([&](const QString& start) {
            asked = start;
            return answer;
        });
        const QString shown = wizard->folderField()->text();
        // Sets the hover look by hand, as if the mouse were on the button; after the chooser the
        // button must be back at state 0.
        wizard->folderButton()->setState(Button::Hover);
        wizard->slotOpenSaveDir();
        QCOMPARE(asked, shown);
        QCOMPARE(wizard->folderField()->text(), QString("/tmp/neu"));
        QCOMPARE(wizard->folderButton()->state(), 0);
        // A cancelled chooser keeps the text.
        answer.clear();
        wizard->slotOpenSaveDir();
        QCOMPARE(wizard->folderField()->text(), QString("/tmp/neu"));
    }

    void finishingStoresTheChoices_data()
    {
        QTest::addColumn<bool>("newsletter");
        QTest::addColumn<bool>("mp3");
        QTest::newRow("newsletter, mp3") << true << true;
        QTest::newRow("no newsletter, wav kept") << false << false;
    }
    void finishingStoresTheChoices()
    {
        QFETCH(bool, newsletter);
        QFETCH(bool, mp3);
        // WAV is stored first, so both cases prove something: with MP3 the format has to change to
        // 0, without it 1 has to stay.
        setRecordingFormat(kWavFormat);
        DbCore::instance()->setSysVal("ErsterStart", "", true);
        QPointer<ConfigWizard> wizard = open();
        QSignalSpy refreshed(wizard.data(), &ConfigWizard::preferencesChanged);
        QSignalSpy encoder(wizard.data(), &ConfigWizard::encoderNeeded);
        if (newsletter)
            fillNewsletter(wizard, "hoerer@radio.test", {ConfigWizard::Drama, ConfigWizard::Child});
        else
            QTest::mouseClick(wizard->newsletterBox(), Qt::LeftButton);
        click(wizard->forwardLabel());
        // The MP3 box starts ticked even though WAV is stored, so one click turns it off.
        if (!mp3)
            QTest::mouseClick(wizard->mp3Box(), Qt::LeftButton);
        QCOMPARE(wizard->mp3Box()->isChecked(), mp3);
        // The blanks set around the folder must be gone in the stored value.
        const QString folder = TestEnvironment::root() + "/Aufnahmen vom Assistenten";
        wizard->folderField()->setText(" " + folder + " ");
        // The first click leaves the record page, the second finishes on the last one.
        click(wizard->forwardLabel());
        click(wizard->forwardLabel());
        QTRY_VERIFY(!wizard);
        QCOMPARE(DbCore::instance()->getSysVal("AUFNAHME_ORDNER", false), folder);
        QCOMPARE(DbCore::instance()->getSysVal("ErsterStart", true), QString("nein"));
        QCOMPARE(recordingFormat(), mp3 ? 0 : kWavFormat);
        QCOMPARE(encoder.size(), mp3 ? 1 : 0);
        QCOMPARE(refreshed.size(), 1);
        const QList<FakeWebRequest> sent = m_service.serviceRequests("NewsletterAbo");
        QCOMPARE(sent.size(), newsletter ? 1 : 0);
        if (newsletter) {
            QCOMPARE(sent.first().element("email"), QString("hoerer@radio.test"));
            QStringList flags;
            for (const char* name : {"konzert", "hoerspiel", "musik", "dance", "info", "kinder"})
                flags << sent.first().element(name);
            // A topic is sent as an element of its own with 0 or 1. Drama and Child were ticked,
            // which are the second and the sixth, hence 0,1,0,0,0,1.
            QCOMPARE(flags, (QStringList{"0", "1", "0", "0", "0", "1"}));
        }
    }

    void aRefusedFolderKeepsTheRecordPage_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        const QString file = TestEnvironment::root() + "/eine-datei";
        QFile plain(file);
        // Opening for writing creates the file, so the path exists but is no folder.
        plain.open(QIODevice::WriteOnly);
        QTest::newRow("empty") << QString() << "TEXT_CONFIG_SETTINGS_FOLDER_EMPTY";
        QTest::newRow("relative") << "relativer/ordner"
                                  << "TEXT_CONFIG_SETTINGS_FOLDER_RELATIVE";
        QTest::newRow("a file") << file << "TEXT_CONFIG_SETTINGS_FOLDER_NO_FOLDER";
    }
    void aRefusedFolderKeepsTheRecordPage()
    {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        // This player has no newsletter page, so the record page is the first and one click
        // reaches the folder check.
        usePlayer("wyvane-Recorder");
        // A known folder is stored beforehand; it must still be there after the refusal.
        DbCore::instance()->setSysVal("AUFNAHME_ORDNER", "/bisher", false);
        QPointer<ConfigWizard> wizard = open();
        QWidget* recordPage = wizard->currentPage();
        wizard->folderField()->setText(folder);
        click(wizard->forwardLabel());
        // The page stays, the field is marked and a line says why; nothing is stored.
        QCOMPARE(wizard->currentPage(), recordPage);
        QCOMPARE(wizard->folderRefusal()->line()->text(), text(qPrintable(reason)));
        QVERIFY(wizard->folderRefusal()->line()->isVisible());
        QCOMPARE(DbCore::instance()->getSysVal("AUFNAHME_ORDNER", false), QString("/bisher"));
        // A usable folder leads on.
        wizard->folderField()->setText(TestEnvironment::root() + "/gut");
        click(wizard->forwardLabel());
        QVERIFY(wizard->currentPage() != recordPage);
        // Either will do: the line is emptied, or it is hidden along with its page.
        QVERIFY(wizard->folderRefusal()->line()->text().isEmpty() ||
                !wizard->folderRefusal()->line()->isVisible());
        wizard->close();
    }

    void theWizardHoldsTheKeyboard()
    {
        // The window below has controls of its own, as the player's buttons are.
        auto* below = new QPushButton("unten", &m_main);
        below->show();
        below->setFocus();
        // Widgets get the keyboard focus only in an active window, so the activation is waited for
        // before the wizard opens.
        m_main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_main));
        QPointer<ConfigWizard> wizard = open();
        // It takes the focus, also back from the window below.
        QTRY_VERIFY(wizard->isAncestorOf(QApplication::focusWidget()));
        below->setFocus();
        QTRY_VERIFY(wizard->isAncestorOf(QApplication::focusWidget()));
        // Tab and Backtab walk its own controls only, and come round again.
        QSet<QWidget*> seen;
        // Twenty steps forward, then ten back. The set gathers the controls reached, and after
        // every key the focus must still be inside the wizard.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), i < 20 ? Qt::Key_Tab : Qt::Key_Backtab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY2(wizard->isAncestorOf(focused), qPrintable(QString::number(i)));
            seen.insert(focused);
        }
        QVERIFY(seen.contains(wizard->emailField()));
        QVERIFY(seen.contains(wizard->forwardLabel()));
        // Enter goes forward, also from a check box: the empty address refuses the page.
        wizard->newsletterBox()->setFocus();
        // Return on the check box must not toggle it. The page is checked instead, and the address
        // is still empty.
        QTest::keyClick(wizard->newsletterBox(), Qt::Key_Return);
        QVERIFY(wizard->newsletterBox()->isChecked());
        QVERIFY(!wizard->addressRefusal()->line()->text().isEmpty());
        fillNewsletter(wizard, "hoerer@radio.test", {ConfigWizard::Music});
        wizard->emailField()->setFocus();
        // Key_Enter is the key of the number pad, Key_Return the main one; both must work.
        QTest::keyClick(wizard->emailField(), Qt::Key_Enter);
        QCOMPARE(wizard->currentIndex(), 1);
        // Esc closes it, from any control; the window below gets nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!wizard);
        delete below;
    }

    void closeButtonStoresOnlyTheFirstStart()
    {
        // Emptied first, so that "nein" afterwards has to come from this close.
        DbCore::instance()->setSysVal("ErsterStart", "", true);
        DbCore::instance()->setSysVal("AUFNAHME_ORDNER", "/keep", false);
        QPointer<ConfigWizard> wizard = open();
        wizard->folderField()->setText("/other");
        // Closing marks the first start as done but does not store the folder that was typed.
        wizard->close();
        QTRY_VERIFY(!wizard);
        QCOMPARE(DbCore::instance()->getSysVal("ErsterStart", true), QString("nein"));
        QCOMPARE(DbCore::instance()->getSysVal("AUFNAHME_ORDNER", false), QString("/keep"));
    }

    void importIsOfferedOnceAndSaysWhatItTook()
    {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/quillmere-Player/";
        // Without the older files no import row shows.
        {
            // The wizard looks for the older files when it opens, so this one is opened before the
            // file exists.
            QPointer<ConfigWizard> wizard = open();
            QVERIFY(wizard->importBox()->isHidden());
            wizard->close();
        }
        QVERIFY(QDir().mkpath(folder));
        QFile stations(folder + "user_stations.rdb");
        QVERIFY(stations.open(QIODevice::WriteOnly));
        // The second record has a file: address and is left out, so "Alt" alone arrives. Its
        // missing fields are not the reason: secondFinishWhileWaitingImportsNothing() imports a
        // record with just a name and an address.
        stations.write("<UDSe><N>Alt</N><UH>h</UH><K>1</K><F>0</F><US>http://alt.test/s</US>"
                       "<UDSe><N>Datei</N><US>file:///etc/passwd</US>");
        stations.close();
        exec("delete from rdb_user_stations");

        QPointer<ConfigWizard> wizard = open();
        QVERIFY(!wizard->importBox()->isHidden());
        QVERIFY(!wizard->importBox()->isChecked());
        QSignalSpy imported(wizard.data(), &ConfigWizard::imported);
        // Without the newsletter the first page passes unfilled and no answer has to be waited
        // for.
        QTest::mouseClick(wizard->newsletterBox(), Qt::LeftButton);
        click(wizard->forwardLabel());
        QTest::mouseClick(wizard->importBox(), Qt::LeftButton);
        click(wizard->forwardLabel());
        // A newsletter-free finish closes at once; a wizard still waiting would ignore a
        // second click rather than import again.
        click(wizard->forwardLabel());
        if (wizard)
            click(wizard->forwardLabel());
        QTRY_VERIFY(!wizard);
        QCOMPARE(imported.size(), 1);
        QCOMPARE(imported.first(), (QVariantList{0, 0, 1, 1}));
        QCOMPARE(SqlTest::rows("select name from rdb_user_stations"), QStringList{"Alt"});
        // The popup that reports the import is searched for under m_main, since the wizard is gone
        // by now.
        bool told = false;
        for (PlayerPopup* popup : m_main.findChildren<PlayerPopup*>())
            told = told ||
                   popup->titleLabel()->text() == text("TEXT_SETTINGS_FIRST_IMPORT_DONE_TITEL");
        QVERIFY(told);
        // A file left here would offer the import to later tests as well.
        QFile::remove(folder + "user_stations.rdb");
    }

    void secondFinishWhileWaitingImportsNothing()
    {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
            "/quillmere-Player/";
        // Opening a file does not create its folder. The folder comes from
        // importIsOfferedOnceAndSaysWhatItTook(), which removes just its file, so this test needs
        // that one to have run before.
        QFile stations(folder + "user_stations.rdb");
        QVERIFY(stations.open(QIODevice::WriteOnly));
        stations.write("<UDSe><N>Einmal</N><US>http://alt.test/e</US>");
        stations.close();
        exec("delete from rdb_user_stations");
        // The request gets no answer, which holds the wizard in its finishing state.
        m_service.setServiceAnswer("NewsletterAbo", FakeWebReply::hanging());

        QPointer<ConfigWizard> wizard = open();
        fillNewsletter(wizard, "hoerer@radio.test", {ConfigWizard::Info});
        click(wizard->forwardLabel());
        QTest::mouseClick(wizard->importBox(), Qt::LeftButton);
        click(wizard->forwardLabel());
        click(wizard->forwardLabel());
        // Waiting for the newsletter answer: the wizard stays; further clicks do nothing.
        QTest::qWait(100);
        // The wait lets events run, so a wizard that had wrongly closed would be null here.
        QVERIFY(wizard);
        click(wizard->forwardLabel());
        click(wizard->backLabel());
        // One row: the import had run without waiting for the newsletter answer, and the further
        // click did not run it again.
        QCOMPARE(SqlTest::rows("select count(*) from rdb_user_stations"), QStringList{"1"});
        wizard->close();
        QTRY_VERIFY(!wizard);
        m_service.setServiceReply("NewsletterAbo", "<Resp>1</Resp>");
        QFile::remove(folder + "user_stations.rdb");
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output is included here, after the
// class.
QL_TEST_WIDGETS_MAIN(ConfigWizardTest)
#include "tst_configwizard.moc"
