/*
 * Tests the pages of the options panel: stations, general, equaliser, recording, podcasts and
 * internet, along with the contact and imprint pages. The settings tests build a page, call load
 * to fill it from the database, work its controls and compare what is then stored. The database,
 * the window and the host that stands for the options panel are shared by all tests, so a test
 * clears the keys it depends on, sets them itself or builds on what an earlier one left. Folder
 * dialogs and the browser are replaced by recorders, and refused writes are simulated to see that
 * a page falls back to the stored values.
 */
#include "bubblepopup.h"
#include "button.h"
#include "cequilizerbank.h"
#include "combobox.h"
#include "contactform.h"
#include "cwavoutput.h"
#include "desktopentry.h"
#include "equilizerslider.h"
#include "impressum.h"
#include "label.h"
#include "lineedit.h"
#include "radiobutton.h"
#include "recordingsettings.h"
#include "settingschannel.h"
#include "settingsequilizer.h"
#include "settingsfixture.h"
#include "settingsgeneral.h"
#include "settingsinternet.h"
#include "settingspodcasts.h"
#include "settingsrecord.h"
#include "textbutton.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTranslator>
#include <QUrl>

#include <cmath>

using namespace SettingsFixture;

namespace
{
// The order matters: the expected lists of flags and the indexes used in the tests refer to these
// positions.
const QStringList kChannelKeys = {"CFG_Channel_Play_last_Channel", "CFG_Channel_Use_Big_Cache",
                                  "CFG_Channel_Use_HTTP_Stream"};
const QStringList kInternetKeys = {"CFG_Internet_use_proxy",    "CFG_Internet_use_auth",
                                   "CFG_Internet_proxy_server", "CFG_Internet_proxy_port",
                                   "CFG_Internet_auth_user",    "CFG_Internet_auth_pw"};

// Fires the press directly, without mouse events, so it also works on pages that were never shown.
void click(Button* button)
{
    button->firePressedEvent();
}

// Reads with false as second argument, the way the plain switches are kept; enciphered values such
// as the proxy server are read with true.
QStringList flags(const QStringList& keys)
{
    QStringList values;
    for (const QString& key : keys)
        values << stored(key, false);
    return values;
}

// The desktop's browser, played by the test: notes the addresses it is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by QDesktopServices through its name, so it has to stay a slot with a single URL
    // parameter.
    void open(const QUrl& url) { opened.append(url); }
};

// One translated text, found before the program's texts.
class OneText : public QTranslator
{
public:
    OneText(const char* key, const QString& text) : m_key(key), m_text(text) {}
    // Answers for its one key in whatever context. For other texts it returns a null string, which
    // makes Qt go on to the translators installed earlier.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return m_key == source ? m_text : QString();
    }
    // No file was loaded, so the base class would report an empty translator, for which Qt
    // announces no language change.
    bool isEmpty() const override { return false; }

private:
    QByteArray m_key;
    QString m_text;
};

// Chooses folders for the pages, as the listener would in the folder dialog.
struct Chooser {
    // An empty answer stands for a cancelled dialog, which is the state each test starts with.
    QString answer;
    // Folder in which the page asked the dialog to begin.
    QString start;
    int calls = 0;
};
// Kept outside the class because the chooser installed in initTestCase captures nothing.
Chooser g_chooser;
} // namespace

class TestSettingsPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(setUp(m_window));
        // The pages reach autostart, encoder and keyring through this host, so the tests can steer
        // and record these calls.
        OptionsHost::setInstance(&m_host);
        FolderField::setChooser([](QWidget*, const QString&, const QString& start) {
            ++g_chooser.calls;
            g_chooser.start = start;
            return g_chooser.answer;
        });
        // From here on links are noted in m_browser and no real browser is started.
        QDesktopServices::setUrlHandler("http", &m_browser, "open");
        QDesktopServices::setUrlHandler("https", &m_browser, "open");
    }

    void cleanupTestCase()
    {
        // The handlers refer to m_browser, a member of the test object, and must not outlive it.
        QDesktopServices::unsetUrlHandler("http");
        QDesktopServices::unsetUrlHandler("https");
    }

    void init()
    {
        // Throws away notices left by earlier tests; the tests on failed writes count on exactly
        // one.
        takeNotices(m_window);
        g_chooser = Chooser();
    }

    // ---- station page ------------------------------------------------------------------

    void stationPageWritesAllThreeSwitchesOnEveryClick()
    {
        // Without stored keys the switches have to come up off.
        forget(kChannelKeys);
        SettingsChannel page(&m_window);
        page.load();
        for (Button* check :
             {page.playLastChannelCheck(), page.bigCacheCheck(), page.httpStreamCheck()})
            QVERIFY(!check->isChecked());
        // Loading this page only reads: the key is still missing afterwards, unlike on the
        // internet page, whose first load writes its keys.
        QVERIFY(!exists(kChannelKeys[1]));

        click(page.playLastChannelCheck());
        // One click stores all three keys, the two untouched switches as "0".
        QCOMPARE(flags(kChannelKeys), QStringList({"1", "0", "0"}));
        click(page.httpStreamCheck());
        click(page.playLastChannelCheck());
        QCOMPARE(flags(kChannelKeys), QStringList({"0", "0", "1"}));

        // Stored elsewhere (the first-start wizard): the next show reads it.
        Database::instance()->setSysValBool(kChannelKeys[1], true);
        page.load();
        QVERIFY(page.bigCacheCheck()->isChecked());
        QVERIFY(!page.playLastChannelCheck()->isChecked());
    }

    void helpBubblesNameThePlayerAndCloseWhenThePointerLeaves()
    {
        SettingsChannel page(&m_window);
        // A help text naming the player twice gets the name in both places.
        OneText translation("TEXT_CONFIG_SETTINGS_STATION_BUFFER_HELP",
                            "##player## puffert. ##player## wartet.");
        QCoreApplication::installTranslator(&translation);
        // Hovering is simulated by the signal, so the pointer does not have to move.
        emit page.bigCacheHelp()->hoverActionStart();
        // The bubble has built its text by now, so the translation can go before the checks
        // without changing them.
        QCoreApplication::removeTranslator(&translation);
        QPointer<BubblePopup> bubble = page.bubble();
        QVERIFY(bubble);
        QVERIFY(bubble->html().contains("testplayer puffert. testplayer wartet."));
        emit page.bigCacheHelp()->hoverActionEnd();
        // The bubble may be deleted or merely hidden; either counts as closed.
        QTRY_VERIFY(!bubble || !bubble->isVisible());
    }

    // ---- general page ------------------------------------------------------------------

    void generalPageWritesTheAutostartEntryAndBothKeys()
    {
        forget({"CFG_General_Player_in_SystemTray", "CFG_General_Get_UpdateInfo"});
        const QString entry = DesktopEntry::autostartFile(AppPaths::playerName());
        // An entry left by an earlier run would make the page start with autostart on.
        QFile::remove(entry);
        SettingsGeneral page(&m_window);
        page.load();
        QVERIFY(!page.autostartCheck()->isChecked());
        QVERIFY(!page.systemTrayCheck()->isChecked());
        QVERIFY(!page.updateInfoCheck()->isChecked());

        click(page.systemTrayCheck());
        QCOMPARE(stored("CFG_General_Player_in_SystemTray", false), QString("1"));
        QCOMPARE(stored("CFG_General_Get_UpdateInfo", false), QString("0"));
        // The click on another switch writes the autostart state too, and since that is off no
        // file may appear.
        QVERIFY(!QFile::exists(entry));

        click(page.autostartCheck());
        QVERIFY(QFile::exists(entry));
        QVERIFY(m_host.isAutostart());
        // Any click writes the entry again from the switch.
        QFile::remove(entry);
        click(page.updateInfoCheck());
        QVERIFY(QFile::exists(entry));
        QCOMPARE(stored("CFG_General_Get_UpdateInfo", false), QString("1"));

        // Switching off deletes the entry, and the reload then shows the switch off as well.
        click(page.autostartCheck());
        QVERIFY(!QFile::exists(entry));
        page.load();
        QVERIFY(!page.autostartCheck()->isChecked());
        QVERIFY(page.systemTrayCheck()->isChecked());
    }

    // ---- equaliser page ----------------------------------------------------------------

    void presetsSetAllBandsAndAreStored_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("values");
        // One row per preset with its ten bands. The values are tenths of a decibel shifted by
        // 180: 180 is 0 dB, 240 is +6 dB and 120 is -6 dB.
        const char* const table[] = {
            "180,180,180,180,180,180,180,180,180,180", "175,185,210,215,210,170,200,200,170,170",
            "220,205,160,150,170,180,220,240,240,240", "180,180,180,180,180,180,140,140,140,120",
            "200,180,175,170,175,200,220,230,235,240", "180,180,175,200,180,200,200,180,180,180",
            "240,230,200,180,180,160,150,140,140,180", "180,180,200,220,220,220,200,180,180,180",
            "220,205,180,155,165,180,215,235,230,225", "230,230,230,200,180,160,150,140,130,130",
            "220,220,180,180,180,180,180,180,210,210", "160,180,200,210,220,220,205,200,200,195"};
        for (int i = 0; i < 12; ++i)
            QTest::addRow("preset %d", i) << i << QString(table[i]);
    }
    void presetsSetAllBandsAndAreStored()
    {
        QFETCH(int, preset);
        QFETCH(QString, values);
        SettingsEquilizer page(&m_window);
        page.load();
        // The spy is created after load, so it counts the click alone.
        QSignalSpy announced(Database::instance(), &Database::EQ_SettingsChanged);
        click(page.presetButtons().at(preset));
        QCOMPARE(stored("EQ_BUTTON", true), QString::number(preset));
        QCOMPARE(stored("EQ_VALUES", true), values);
        // Button and values are two keys, yet the change is announced once.
        QCOMPARE(announced.count(), 1);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(page.presetButtons().at(i)->isChecked(), i == preset);
    }

    // The ten sliders fill their box on the default skin, edge to edge.
    void theSlidersFillTheirBox()
    {
        SettingsEquilizer page(&m_window);
        const QWidget* box = page.sliders().first()->parentWidget();
        QVERIFY(box);
        const int left = page.sliders().first()->geometry().left();
        // QRect::right() is the last column inside the slider, hence the 1. In a box 300 wide with
        // the last slider ending at column 297, 300 - 1 - 297 = 2 columns are free.
        const int right = box->width() - 1 - page.sliders().last()->geometry().right();
        // A negative value on the right would mean that the last slider sticks out of the box.
        QVERIFY2(left <= 4 && right >= 0 && right <= 4,
                 qPrintable(QStringLiteral("box %1 wide, %2 free left and %3 right of the sliders")
                                .arg(box->width())
                                .arg(left)
                                .arg(right)));
    }

    void movingASliderSwitchesToManual()
    {
        SettingsEquilizer page(&m_window);
        page.load();
        click(page.presetButtons().at(3)); // CLASSIC
        page.sliders().at(0)->setValue(200);
        // -1 stands for manual values that belong to no preset.
        QCOMPARE(stored("EQ_BUTTON", true), QString("-1"));
        // Only the moved band changes; the other nine keep the values of preset 3.
        QCOMPARE(stored("EQ_VALUES", true), QString("200,180,180,180,180,180,140,140,140,120"));
        for (TextButton* button : page.presetButtons())
            QVERIFY(!button->isChecked());
        // The manual state has to survive a reload, with no button marked again.
        page.load();
        QCOMPARE(page.values().first(), 200);
        for (TextButton* button : page.presetButtons())
            QVERIFY(!button->isChecked());
    }

    // Nothing stored (as after the full reset) means neutral bands, as the loudspeaker plays
    // them; a stored preset that names no button marks none.
    void loadShowsTheStoredPreset_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("marked");
        QTest::addColumn<int>("firstBand");
        // Empty strings mean that the key is not written at all. Preset 0 is the neutral one, so
        // it is marked and its first band is 180.
        QTest::newRow("nothing stored") << QString() << QString() << 0 << 180;
        // Two values instead of ten are not taken in part: the first band is the neutral 180 and
        // not the stored 200.
        QTest::newRow("short values") << QString() << QString("200,200") << 0 << 180;
        QTest::newRow("manual") << "-1"
                                << "190,180,180,180,180,180,180,180,180,180" << -1 << 190;
        // The last preset is 11, so 12 marks no button, but the stored bands are still shown.
        QTest::newRow("beyond the presets")
            << "12"
            << "170,180,180,180,180,180,180,180,180,180" << -1 << 170;
        QTest::newRow("rock") << "2"
                              << "220,205,160,150,170,180,220,240,240,240" << 2 << 220;
    }
    void loadShowsTheStoredPreset()
    {
        QFETCH(QString, button);
        QFETCH(QString, values);
        QFETCH(int, marked);
        QFETCH(int, firstBand);
        // Earlier tests stored presets of their own, which would hide the case of missing keys.
        forget({"EQ_BUTTON", "EQ_VALUES"});
        if (!button.isEmpty())
            Database::instance()->setSysVal("EQ_BUTTON", button, true);
        if (!values.isEmpty())
            Database::instance()->setSysVal("EQ_VALUES", values, true);
        SettingsEquilizer page(&m_window);
        QSignalSpy announced(Database::instance(), &Database::EQ_SettingsChanged);
        page.load();
        QCOMPARE(announced.count(), 0); // showing the page changes nothing
        QCOMPARE(page.values().first(), firstBand);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(page.presetButtons().at(i)->isChecked(), i == marked);
    }

    // The loudspeaker takes the new bands on the signal, before its next buffer.
    void presetReachesTheLoudspeaker()
    {
        // Has to be set before the output is created, so that the test needs no sound hardware.
        qputenv("QUILLMERE_AUDIO_DEVICE", "null");
        // The speaker exists before the click because it is meant to take the new bands from the
        // signal.
        cWavOutput speaker;
        SettingsEquilizer page(&m_window);
        page.load();
        click(page.presetButtons().at(3)); // CLASSIC: 12 kHz at 120 = -6 dB
        // 120 / 10 - 18 = -6 dB, and 10^(-6/20) gives a factor of about 0.501 for the last band.
        const float expected = std::pow(10.0f, (120 / 10.0f - 18.0f) / 20.0f);
        QVERIFY(std::abs(speaker.equalizer().gain(9) - expected) < 1e-4f);
        // Band 0 of this preset is 180, thus 0 dB and a factor of 1.
        QVERIFY(std::abs(speaker.equalizer().gain(0) - 1.0f) < 1e-4f);
    }

    // ---- recording defaults page -------------------------------------------------------

    void recordPageFirstVisitStoresTheDefaults()
    {
        // Both keys are removed, so load has to supply the defaults and store them.
        forget({"MaxFileSystemSpace", "AUFNAHME_ORDNER"});
        SettingsRecord page(&m_window);
        page.load();
        QCOMPARE(page.diskSpaceBox()->currentIndex(), 0);
        QCOMPARE(stored("MaxFileSystemSpace", true), QString("0"));
        // The folder the program uses is stored as shown, even without a change.
        const QString folder = stored("AUFNAHME_ORDNER", false);
        QVERIFY(!folder.isEmpty());
        QVERIFY(QDir(folder).exists());
        // The field shows the path in the system's own notation, while the store keeps forward
        // slashes.
        QCOMPARE(QDir::fromNativeSeparators(page.folderField()->edit()->text()), folder);
    }

    void recordPageStoresEachBox_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("index");
        QTest::newRow("lead") << "lead" << 6;
        QTest::newRow("over-run") << "overrun" << 9;
        QTest::newRow("cut") << "cut" << 7;
        QTest::newRow("quality") << "quality" << 5;
    }
    void recordPageStoresEachBox()
    {
        QFETCH(QString, box);
        QFETCH(int, index);
        SettingsRecord page(&m_window);
        page.load();
        // Boxes, names and the values read back below must stay in the same order, because one
        // index is used for all three.
        ComboBox* boxes[] = {page.leadBox(), page.overrunBox(), page.cutBox(), page.qualityBox()};
        const QStringList names = {"lead", "overrun", "cut", "quality"};
        boxes[names.indexOf(box)]->setCurrentIndex(index);
        // Created after the change, so it shows what was stored rather than what the page holds.
        cRecordingSettings row;
        const int values[] = {row.getAnfangVerlaengern(), row.getEndeVerlaengern(),
                              row.getSchneiden(), row.getFormatSetting()};
        QCOMPARE(values[names.indexOf(box)], index);
    }

    void diskLimitIsStoredAsItsIndex()
    {
        SettingsRecord page(&m_window);
        page.load();
        // Goes on to the screen behind the first one before the limit is changed.
        page.slotNext();
        page.diskSpaceBox()->setCurrentIndex(4);
        QCOMPARE(stored("MaxFileSystemSpace", true), QString("4"));
        // Several visits still store a change once.
        page.load();
        page.load();
        // If each load connected the box again, one change would be written several times.
        WriteCounter writes("MaxFileSystemSpace");
        page.diskSpaceBox()->setCurrentIndex(2);
        QCOMPARE(writes.count(), 1);
        QCOMPARE(stored("MaxFileSystemSpace", true), QString("2"));
        // An index beyond the entries shows and stores no limit.
        Database::instance()->setSysVal("MaxFileSystemSpace", "9", true);
        page.load();
        QCOMPARE(page.diskSpaceBox()->currentIndex(), 0);
        QCOMPARE(stored("MaxFileSystemSpace", true), QString("0"));
    }

    void recordPageHasTwoScreens()
    {
        SettingsRecord page(&m_window);
        QCOMPARE(page.screens()->currentIndex(), 0);
        QCOMPARE(page.stepLabel()->text(), QString("Schritt 1 von 2"));
        emit page.forwardLink()->clicked();
        QCOMPARE(page.screens()->currentIndex(), 1);
        QCOMPARE(page.stepLabel()->text(), QString("Schritt 2 von 2"));
        // The selected link marks the screen that is showing: forward on the second, back on the
        // first.
        QVERIFY(page.forwardLink()->isSelected());
        QVERIFY(!page.backLink()->isSelected());
        // Showing the page again keeps the screen.
        page.load();
        QCOMPARE(page.screens()->currentIndex(), 1);
        emit page.backLink()->clicked();
        QCOMPARE(page.screens()->currentIndex(), 0);
        QCOMPARE(page.stepLabel()->text(), QString("Schritt 1 von 2"));
        QVERIFY(page.backLink()->isSelected());
    }

    void mp3NeedsTheEncoder_data()
    {
        // Format 0 is MP3 and needs the encoder; format 1 does without it and has no quality
        // setting.
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("format");
        QTest::newRow("encoder present") << true << 0;
        QTest::newRow("encoder missing, fetch declined") << false << 1;
    }
    void mp3NeedsTheEncoder()
    {
        QFETCH(bool, present);
        QFETCH(int, format);
        SettingsRecord page(&m_window);
        page.load();
        // Leaving MP3 first makes the later switch to index 0 a real change, since a box reports
        // nothing when its index stays the same.
        page.formatBox()->setCurrentIndex(1);
        QVERIFY(page.qualityBox()->isHidden());
        // The description is a single space here, not an empty text.
        QCOMPARE(page.qualityDescription()->text(), QString(" "));
        QCOMPARE(cRecordingSettings().getAufnahmeFormat(), 1);

        // With the encoder missing, the host's answer stands for a listener who declines to fetch
        // it.
        m_host.lamePresent = present;
        m_host.lameQuestions = 0;
        page.formatBox()->setCurrentIndex(0);
        // Reset before the checks, because a failing QCOMPARE leaves the test and later tests
        // share this host.
        m_host.lamePresent = true;
        // Asked once in both cases; falling back to format 1 must not raise the question again.
        QCOMPARE(m_host.lameQuestions, 1);
        QCOMPARE(page.formatBox()->currentIndex(), format);
        QCOMPARE(cRecordingSettings().getAufnahmeFormat(), format);
        // The quality box follows the format that was finally taken, not the one that was chosen.
        QCOMPARE(page.qualityBox()->isHidden(), format == 1);
    }

    void recordingsFolderIsTakenOnlyWhenUsable()
    {
        SettingsRecord page(&m_window);
        // The page is shown and moved to its next screen, because isVisibleTo(&page) is false for
        // a label on a hidden screen.
        page.show();
        page.load();
        page.slotNext();
        const QString before = stored("AUFNAHME_ORDNER", false);
        LineEdit* field = page.folderField()->edit();

        // A file is no folder: refused, marked, said why; the stored folder stays.
        const QString file = TestEnvironment::root() + "/a-file";
        // Opening for writing creates the file; the temporary QFile closes it again at the end of
        // the statement.
        QFile(file).open(QIODevice::WriteOnly);
        field->setText(file);
        // setText does not emit this signal, so the end of the input is announced by hand.
        emit field->editingFinished();
        QCOMPARE(stored("AUFNAHME_ORDNER", false), before);
        QVERIFY(page.folderField()->reason()->isVisibleTo(&page));
        QVERIFY(!page.folderField()->reason()->text().isEmpty());
        // Typing clears the mark.
        QTest::keyClick(field, Qt::Key_X);
        QVERIFY(!page.folderField()->reason()->isVisibleTo(&page));

        // A folder that does not exist yet is created and taken.
        const QString fresh = TestEnvironment::root() + "/recordings/new";
        // Both levels, "recordings" and "new" below it, are missing and have to be made.
        field->setText(fresh);
        emit field->editingFinished();
        QVERIFY(QDir(fresh).exists());
        QCOMPARE(stored("AUFNAHME_ORDNER", false), fresh);

        // The folder dialog starts at the field's folder; cancelling changes nothing.
        page.slotOpenSaveDir();
        QCOMPARE(g_chooser.start, fresh);
        QCOMPARE(stored("AUFNAHME_ORDNER", false), fresh);
        g_chooser.answer = TestEnvironment::root();
        page.slotOpenSaveDir();
        QCOMPARE(stored("AUFNAHME_ORDNER", false), TestEnvironment::root());
        // Puts back the folder from the start, since later tests use the same database.
        Database::instance()->setSysVal("AUFNAHME_ORDNER", before, false);
    }

    void aRefusedFolderNeverReachesTheStore_data()
    {
        // A refused folder, then another change of the same page stores the page.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("typed");
        const QString file = TestEnvironment::root() + "/a-file";
        QTest::newRow("recordings, a file") << "record" << file;
        QTest::newRow("recordings, relative") << "record"
                                              << "relative/folder";
        QTest::newRow("podcasts, relative") << "podcasts"
                                            << "relative/folder";
        QTest::newRow("podcasts, empty") << "podcasts"
                                         << "";
    }
    void aRefusedFolderNeverReachesTheStore()
    {
        QFETCH(QString, page);
        QFETCH(QString, typed);
        // Created again here, so that the test does not depend on another one having run before.
        QFile(TestEnvironment::root() + "/a-file").open(QIODevice::WriteOnly);
        const bool record = page == "record";
        const char* key = record ? "AUFNAHME_ORDNER" : "PODCAST_ORDNER";
        // Both pages are built, but only the one under test is loaded and used.
        SettingsRecord recordPage(&m_window);
        SettingsPodcasts podcastPage(&m_window);
        FolderField* folder = record ? recordPage.folderField() : podcastPage.folderField();
        if (record) {
            recordPage.show();
            recordPage.load();
            recordPage.slotNext();
        } else {
            podcastPage.load();
        }
        const QString before = stored(key, false);
        const QString shown = folder->edit()->text();

        folder->edit()->setText(typed);
        emit folder->edit()->editingFinished();
        // Asked relative to the folder field itself, which also works for the podcast page that is
        // never shown.
        QVERIFY(folder->reason()->isVisibleTo(folder));
        // The field shows the stored folder again.
        QCOMPARE(folder->edit()->text(), shown);
        // The refused text must not linger inside the field either, or the next change of the page
        // would store it.
        QCOMPARE(folder->folder(), shown);
        if (record) {
            // The next index, wrapping round at the end, always differs from the current one if
            // there are two entries or more, so the page really stores.
            recordPage.diskSpaceBox()->setCurrentIndex(
                (recordPage.diskSpaceBox()->currentIndex() + 1) %
                recordPage.diskSpaceBox()->count());
        } else {
            // Chooses a button that is not checked yet, for the same reason: clicking the checked
            // one would change nothing.
            const bool all = podcastPage.choiceButton(SettingsPodcasts::All)->isChecked();
            podcastPage.choiceButton(all ? SettingsPodcasts::Newest : SettingsPodcasts::All)
                ->click();
        }
        QCOMPARE(stored(key, false), before);
    }

    void folderCheck_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("usable");
        QTest::newRow("existing") << TestEnvironment::root() << true;
        // A folder that does not exist is usable if it can be created, parents included.
        QTest::newRow("to be created") << TestEnvironment::root() + "/x/y" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("relative") << "Aufnahmen" << false;
        // The parent is a plain file, so no folder can be made below it.
        QTest::newRow("under a file") << TestEnvironment::root() + "/a-file/sub" << false;
        // Nobody can create folders in /proc, not even root, so the row holds for any user who
        // runs the tests.
        QTest::newRow("not writable") << "/proc/quillmere" << false;
    }
    void folderCheck()
    {
        QFETCH(QString, folder);
        QFETCH(bool, usable);
        QFile(TestEnvironment::root() + "/a-file").open(QIODevice::WriteOnly);
        // checkFolder returns the reason for refusing a folder; an empty text means that it can be
        // used.
        QCOMPARE(FolderField::checkFolder(folder).isEmpty(), usable);
    }

    // ---- podcast page ------------------------------------------------------------------

    void podcastChoiceIsStoredAtOnce()
    {
        // Without stored values the page chooses the newest episode and stores that as 0, together
        // with a folder that exists.
        forget({"PODCAST_SETTING", "PODCAST_ORDNER"});
        SettingsPodcasts page(&m_window);
        page.load();
        QVERIFY(page.choiceButton(SettingsPodcasts::Newest)->isChecked());
        QCOMPARE(stored("PODCAST_SETTING", true), QString("0"));
        QVERIFY(QDir(stored("PODCAST_ORDNER", false)).exists());

        // Each choice is written at once, as its number: newest 0, all 1, none 2.
        page.choiceButton(SettingsPodcasts::All)->click();
        QCOMPARE(stored("PODCAST_SETTING", true), QString("1"));
        page.choiceButton(SettingsPodcasts::None)->click();
        QCOMPARE(stored("PODCAST_SETTING", true), QString("2"));

        // A choice beyond the three shows (and stores) the newest episode.
        Database::instance()->setSysVal("PODCAST_SETTING", "7", true);
        page.load();
        QVERIFY(page.choiceButton(SettingsPodcasts::Newest)->isChecked());
        QCOMPARE(stored("PODCAST_SETTING", true), QString("0"));
    }

    void podcastFolderDialogStartsAtHome()
    {
        SettingsPodcasts page(&m_window);
        page.load();
        const QString before = stored("PODCAST_ORDNER", false);
        page.slotOpenSaveDir();
        // Other than on the recordings page, the dialog starts in the home folder and not in the
        // folder shown. The empty answer then leaves the store as it was.
        QCOMPARE(g_chooser.start, QDir::homePath());
        QCOMPARE(stored("PODCAST_ORDNER", false), before);
        g_chooser.answer = TestEnvironment::root() + "/episodes";
        page.slotOpenSaveDir();
        QCOMPARE(stored("PODCAST_ORDNER", false), g_chooser.answer);
        QCOMPARE(page.folderField()->edit()->text(), g_chooser.answer);
    }

    // ---- internet page -----------------------------------------------------------------

    void internetPageFirstVisit()
    {
        forget(kInternetKeys);
        // The password is held outside the database, so forgetting the keys does not clear it.
        ProxyPassword::set(QString());
        SettingsInternet page(&m_window);
        page.load();
        QVERIFY(!page.proxyCheck()->isChecked());
        QVERIFY(!page.authCheck()->isChecked());
        for (LineEdit* field :
             {page.serverField(), page.portField(), page.userField(), page.passwordField()}) {
            QVERIFY(!field->isEnabled());
            QVERIFY(field->text().isEmpty());
            QVERIFY(!field->hintText().isEmpty());
        }
        // The first load writes the keys with their defaults, the server too although it is empty.
        QCOMPARE(stored("CFG_Internet_use_proxy", false), QString("0"));
        QCOMPARE(stored("CFG_Internet_use_auth", false), QString("0"));
        QVERIFY(exists("CFG_Internet_proxy_server"));
        QCOMPARE(page.passwordField()->echoMode(), QLineEdit::Password);
    }

    void proxyOffKeepsServerAndPort()
    {
        SettingsInternet page(&m_window);
        page.load();
        // Counts on the proxy being off, as the test before leaves it; the first click then
        // switches it on and opens the fields.
        click(page.proxyCheck());
        QVERIFY(page.serverField()->isEnabled());
        page.serverField()->setText("proxy.lan");
        page.portField()->setText("3128");
        click(page.proxyCheck());
        QVERIFY(!page.serverField()->isEnabled());
        // Switching off changes the switch alone: the server and port typed before stay stored and
        // come back with the next click.
        QCOMPARE(stored("CFG_Internet_use_proxy", false), QString("0"));
        QCOMPARE(stored("CFG_Internet_proxy_server", true), QString("proxy.lan"));
        QCOMPARE(stored("CFG_Internet_proxy_port", true), QString("3128"));
        click(page.proxyCheck());
        QCOMPARE(page.serverField()->text(), QString("proxy.lan"));
    }

    void eachKeystrokeIsStoredOnceAfterManyVisits()
    {
        SettingsInternet page(&m_window);
        page.show();
        // Three visits, so that a handler connected on each load would show up as extra writes.
        for (int i = 0; i < 3; ++i)
            page.load();
        click(page.proxyCheck());
        // The state left by earlier tests is not known here; clicking again if needed leaves the
        // proxy on either way.
        if (!page.proxyCheck()->isChecked())
            click(page.proxyCheck());
        page.serverField()->clear();
        WriteCounter writes("CFG_Internet_proxy_server");
        QTest::keyClicks(page.serverField(), "abc");
        // Three keys give three writes. With one more connection per visit there would be nine.
        QCOMPARE(writes.count(), 3);
        QCOMPARE(stored("CFG_Internet_proxy_server", true), QString("abc"));
        // Enciphered in the table.
        QVERIFY(!SqlTest::rows("select value from sys_val where key = 'CFG_Internet_proxy_server'")
                     .contains("abc"));
    }

    // The switches follow the store both ways: a key cleared elsewhere is not written back.
    void switchesFollowTheStore()
    {
        SettingsInternet page(&m_window);
        // Written past the page, so only load can bring the switch on.
        Database::instance()->setSysValBool("CFG_Internet_use_auth", true);
        page.load();
        QVERIFY(page.authCheck()->isChecked());
        forget({"CFG_Internet_use_auth"});
        page.load();
        QVERIFY(!page.authCheck()->isChecked());
        // After the key was removed, load stores the default "0" and not the "1" that the page
        // still showed.
        QCOMPARE(stored("CFG_Internet_use_auth", false), QString("0"));
    }

    void passwordGoesToTheKeyringNotTheDatabase()
    {
        forget({"CFG_Internet_auth_pw"});
        SettingsInternet page(&m_window);
        page.show();
        page.load();
        // The password field is usable only while authentication is on.
        if (!page.authCheck()->isChecked())
            click(page.authCheck());
        // Cleared only now, so that anything the switch may have passed on is not counted.
        m_host.passwords.clear();
        page.passwordField()->clear();
        QTest::keyClicks(page.passwordField(), "pw");
        QTest::keyClick(page.passwordField(), Qt::Key_Return);
        // The host notes each password it is given for the keyring, so the list also shows how
        // often that happened.
        QCOMPARE(m_host.passwords, QStringList{"pw"});
        QCOMPARE(ProxyPassword::get(), QString("pw"));
        QVERIFY(!exists("CFG_Internet_auth_pw"));
        // Without a keyring the page says that it lasts for this session.
        QVERIFY(page.sessionOnlyNote()->isVisibleTo(&page));
        // The password comes back into the field on the next visit, although the database never
        // had it.
        page.load();
        QCOMPARE(page.passwordField()->text(), QString("pw"));
        QVERIFY(!exists("CFG_Internet_auth_pw"));
    }

    // The password reaches the keyring once and whole when the listener is done with it, never
    // a prefix per keystroke: the focus goes elsewhere, Return, the options panel closes (the
    // page hides), the program closes, or the page goes.
    void passwordIsStoredWhenTheListenerIsDone_data()
    {
        QTest::addColumn<QString>("done");
        for (const char* done :
             {"focus elsewhere", "Return", "page hidden", "program closing", "page gone"})
            QTest::newRow(done) << QString(done);
    }

    void passwordIsStoredWhenTheListenerIsDone()
    {
        QFETCH(QString, done);
        const QString typed = "geheim-1234";
        // A widget gets the keyboard focus only in an active window, and one of the cases rests on
        // losing that focus.
        m_window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_window));
        // Created on the heap because one case deletes the page halfway through.
        auto* page = new SettingsInternet(&m_window);
        page->show();
        page->load();
        if (!page->authCheck()->isChecked())
            click(page->authCheck());
        page->passwordField()->setFocus();
        QVERIFY(page->passwordField()->hasFocus());
        page->passwordField()->clear();
        // Emptied after the field was cleared, so only what follows is recorded.
        m_host.passwords.clear();
        QTest::keyClicks(page->passwordField(), typed);
        // Typing alone must not pass anything on, not even the first letters.
        QCOMPARE(m_host.passwords, QStringList());

        if (done == "focus elsewhere")
            page->userField()->setFocus();
        else if (done == "Return")
            QTest::keyClick(page->passwordField(), Qt::Key_Return);
        else if (done == "page hidden")
            page->hide();
        else if (done == "program closing")
            emit m_host.closing();
        // Becomes null when the page is deleted, so the second delete further down does nothing in
        // that case.
        QPointer<SettingsInternet> guard(page);
        if (done == "page gone")
            delete page;
        // Checked on the host, which is still there when the page is gone.
        QCOMPARE(m_host.passwords, QStringList{typed});
        QCOMPARE(ProxyPassword::get(), typed);
        // Stored once: what follows finds nothing new to store.
        delete guard.data();
        QCOMPARE(m_host.passwords, QStringList{typed});
    }

    void oneHelpBubbleAtATime()
    {
        SettingsInternet page(&m_window);
        emit page.proxyHelp()->hoverActionStart();
        emit page.authHelp()->hoverActionStart();
        // The first bubble is really deleted and not just hidden, as findChildren would count a
        // hidden one too.
        QCOMPARE(page.findChildren<BubblePopup*>().size(), 1);
        // The end signal of the first button also closes the bubble that the second one opened.
        emit page.proxyHelp()->hoverActionEnd();
        QVERIFY(!page.isBubbleOpen());
        emit page.authHelp()->hoverActionStart();
        QVERIFY(page.isBubbleOpen());
    }

    // ---- failed writes -----------------------------------------------------------------

    // A write that fails is told once, and the page shows what is stored, not what was
    // clicked.
    void failedWriteShowsTheStoredValue()
    {
        // The rows have to exist before the refusal is set, as it applies to updates and not to
        // inserts.
        for (const QString& key : kChannelKeys)
            Database::instance()->setSysValBool(key, false);
        SettingsChannel page(&m_window);
        page.load();
        {
            // Refuses only the third key although the first one is clicked: the page writes all
            // three, so the failure comes after the first key was written. The refusal ends with
            // the block.
            SqlTest::RefuseGuard refuse("update", "sys_val",
                                        "new.key = 'CFG_Channel_Use_HTTP_Stream'");
            click(page.playLastChannelCheck());
            // One failed click gives one notice, however many keys it was about to write.
            QCOMPARE(takeNotices(m_window), 1);
            QVERIFY(!page.playLastChannelCheck()->isChecked());
        }
        // One unit: the key written before the failing one is not kept either.
        QCOMPARE(stored(kChannelKeys[0], false), QString("0"));
    }

    void failedEqualiserWriteKeepsTheStoredPreset()
    {
        SettingsEquilizer page(&m_window);
        page.load();
        // Puts a known preset into the store, to which the page has to return.
        click(page.presetButtons().at(1));
        {
            // Only the band values are refused, so the button number must not be kept on its own.
            SqlTest::RefuseGuard refuse("update", "sys_val", "new.key = 'EQ_VALUES'");
            click(page.presetButtons().at(2));
            QCOMPARE(takeNotices(m_window), 1);
        }
        QCOMPARE(stored("EQ_BUTTON", true), QString("1"));
        QVERIFY(page.presetButtons().at(1)->isChecked());
        QVERIFY(!page.presetButtons().at(2)->isChecked());
        // The sliders go back too and match the preset that is stored.
        QCOMPARE(page.values(), SettingsEquilizer::presetValues(1));
    }

    // ---- contact and imprint -----------------------------------------------------------

    void contactLinksOpenTheMakersPages()
    {
        ContactForm page(&m_window);
        QCOMPARE(page.links().size(), 5);
        // The recorder is shared by all tests, so addresses noted earlier are dropped.
        m_browser.opened.clear();
        for (Label* link : page.links())
            emit link->clicked();
        QCOMPARE(m_browser.opened.size(), 5);
        // Addresses are noted in the order of the clicks, so the index here is also the index of
        // the link.
        QCOMPARE(m_browser.opened.at(0),
                 QUrl("http://web.test.invalid/quillmere_player/support/allgemeine_fragen.php"));
        QCOMPARE(m_browser.opened.at(2),
                 QUrl("http://web.test.invalid/darezivizuro/podcasts/podcast_melden/"));
    }

    void imprintScrollButtonsFollowTheList()
    {
        Impressum page(&m_window);
        QVERIFY(page.infoLabel()->text().startsWith("testplayer"));
        QScrollBar* bar = page.scrollArea()->verticalScrollBar();
        // High enough for the whole text: the scroll bar has no range and both buttons are off.
        page.resize(300, 600);
        page.show();
        QTRY_COMPARE(bar->maximum(), 0);
        QCOMPARE(page.upButton()->state() & Button::Disabled, int(Button::Disabled));
        QCOMPARE(page.downButton()->state() & Button::Disabled, int(Button::Disabled));

        // Now the text no longer fits. The range appears only once the layout has been worked out,
        // hence the waiting check.
        page.resize(300, 190);
        QTRY_VERIFY(bar->maximum() > 0);
        // Still at the top, so only scrolling down is possible; at the bottom it is the other way
        // round.
        QCOMPARE(page.downButton()->state() & Button::Disabled, 0);
        bar->setValue(bar->maximum());
        QCOMPARE(page.downButton()->state() & Button::Disabled, int(Button::Disabled));
        QCOMPARE(page.upButton()->state() & Button::Disabled, 0);
        bar->setValue(0);
        QCOMPARE(page.upButton()->state() & Button::Disabled, int(Button::Disabled));
    }

private:
    // Parent of the pages and the place where notices are collected.
    QWidget m_window;
    // Records passwords and encoder questions and says whether the encoder is there; a test that
    // changes these has to reset them.
    Host m_host;
    UrlRecorder m_browser;
};

QL_TEST_WIDGETS_MAIN(TestSettingsPages)
#include "tst_settingspages.moc"
