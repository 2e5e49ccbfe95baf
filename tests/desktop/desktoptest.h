// The desktop test's driver: one run of the real program, steps in the order they are declared.
// Steps live in desktopdriver.cpp and in the desktopsteps_*.cpp files by topic.
#pragma once

#include "desktopsession.h"
#include "fakewebservice.h"
#include "icyserver.h"
#include "screenpicture.h"
#include "skinplaces.h"
#include "soundserver.h"
#include "startfixture.h"
#include "trayhost.h"
#include "xdisplay.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace desktop
{
// The null sink of the run's sound server.
inline constexpr char kSoundSink[] = "quillmere_desktop";

// Picture and button ids of the default skin.
enum Picture {
    PlayButton = 1,
    StopButton = 2,
    RecordButton = 3,
    WebPanelButton = 100,
    PopupTopLeft = 161,
    PopupBottomRight = 163,
    HelpButton = 178,
    MinimiseButton = 179,
    CloseButton = 181,
    PauseButton = 182,
};

// The player's name: the newsletter page and the import of an older installation exist only
// under it, and the program's data folder is named after it.
constexpr char kPlayerName[] = "quillmere-Player";
// The desktop's colour: nothing of the program has it, so every pixel of another colour
// outside the program's windows is something it left behind.
constexpr QRgb kDesktop = 0xff3a6e8c;
constexpr QSize kDefaultSize(780, 560);
// A black area larger than this inside the window is a window the X server could not show
// (per-pixel translucency without a compositing manager, or nothing painted): the skin has
// no black area this large.
constexpr int kBlackArea = 300;
constexpr int kStations = 3;
constexpr QSize kWideSize(1100, 560);
constexpr QSize kWizardSize(380, 270);
// Inside the first-start wizard, relative to its top left: the newsletter page's e-mail field,
// and right under it, across the page, the line that says why an address was refused.
constexpr QPoint kWizardEmail(170, 114);
constexpr QRect kWizardReason(20, 121, 340, 16);
// Pixels standing out from a line's background when it shows a word.
constexpr int kTextInk = 20;
// The level meter's area right of its place: its bars grow from the bottom of its 16 lines.
constexpr QSize kMeterSize(120, 16);
// The window's outline may let the desktop show between its panels, but not in a large block.
constexpr int kDesktopHole = 2000;
// In main window coordinates: entries of the navigation and the first row of the station list.
constexpr QPoint kSearchEntry(43, 229);
constexpr QPoint kFavouritesEntry(52, 165);
constexpr QPoint kPodcastsEntry(45, 291);
constexpr QPoint kSubscribedPodcastsEntry(53, 220);
constexpr QPoint kFirstStationRow(470, 160);
// The guide's broadcasts on air through the whole run last this long.
constexpr int kOnAirSeconds = 4 * 3600;

inline QByteArray catalogue(const IcyServer& stream)
{
    QByteArray stations = "<Stations>";
    QByteArray channels = "<Channels>";
    QByteArray streams = "<Streams>";
    for (int i = 1; i <= kStations; ++i) {
        const QByteArray n = QByteArray::number(i);
        stations += "<Se><Id>" + n + "</Id><N>Teststation " + n + "</N><T>1</T><L>49</L></Se>";
        channels += "<Ch><Id>" + n + "0</Id><SId>" + n + "</SId><N>Testkanal " + n +
                    "</N><G>7</G><S>2</S><TimeCreated>2024-01-0" + n + "</TimeCreated></Ch>";
        streams += "<St><Id>" + n + "00</Id><CId>" + n + "0</CId><U>" +
                   stream.url("/live" + n).toUtf8() + "</U><F>2</F><Q>128</Q></St>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UpdateDBResp><Timestamp>T1</Timestamp>"
           "<MorePages>0</MorePages><Page>1</Page>" +
           stations + "</Stations>" + channels + "</Channels>" + streams +
           "</Streams></UpdateDBResp>";
}

inline QString rectText(const QRect& rect)
{
    return QStringLiteral("%1x%2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}
} // namespace desktop

using namespace desktop;

class DesktopTest : public QObject
{
    Q_OBJECT

public:
    DesktopTest()
        : m_variant(qEnvironmentVariable("QL_DESKTOP_VARIANT", "nocomp")),
          m_shots(qEnvironmentVariable("QL_DESKTOP_SHOTS", "desktop-shots") + "/" + m_variant)
    {
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstStartShowsTheWizardAboveTheWindow();
    void playingShowsTheStationInTheDisplay();
    // The web panel (desktopsteps_webpanel.cpp).
    void webPanelShowsItsPage();
    void thePageTakesTheKeysWhileItHasTheFocus();
    // What the program costs (desktopsteps_cost.cpp).
    void theWebPanelLeavesTheOpenGlDriverOut();
    void recordingLightsTheRecordButton();
    // The player panel's controls while something plays (desktopsteps_player.cpp).
    void theSinkHearsTheDefaultLevelAndTheControlsAtOnce();
    void theVolumeAndMuteAnswerWhilePlaying();
    void aClickOnTheTimeBarSeeksInARecording();
    void aSilentStationIsTold();
    // A live stream that misbehaves (desktopsteps_stream.cpp).
    void aStalledStationIsToldAndItsTimeGoesOn();
    void aLivePauseResumesWhereItWasPaused();
    void theLevelMeterMovesWithTheSink();
    // The sound server goes and comes back (desktopsteps_soundserver.cpp).
    void aLostSoundServerIsWaitedFor();
    // A recording of the live stream (desktopsteps_recording.cpp).
    void aRecordingShowsItsRealLength();
    void theRecordButtonShowsTheStationThatPlays();
    void theQuestionsShowTheirAnswersWhole();
    void aPlannedRecordingCutShortKeepsItsLengthAfterARestart();
    void anOpenPageFollowsItsRecordingAndLine3TellsTwoOfOneStationApart();
    void minimisingLeavesNothingBehind();
    void aTapDoesNotMoveTheWindow_data();
    void aTapDoesNotMoveTheWindow();
    void dialogFitsTheDefaultWindow_data();
    void dialogFitsTheDefaultWindow();
    void webPanelCollapsesAndReopens();
    void optionsPanelShowsNoBlackArea();
    // Broadcast, recording and podcast lists (desktopsteps_lists.cpp).
    void programmeTipsShowDateTimeStationAndTitle();
    void aChosenDayShowsItsBroadcastsAndAllReturns();
    void aSearchShowsItsHitsAndSaysOnceWhenNoneAreFound();
    void theGenresBackLinkKeepsTheChosenDay();
    void theListenersBroadcastsOnAirAreListedAtEveryOpening();
    void aNewListenerSeesWhatTheListOfWhatRunsNowHolds();
    void helpWithoutABrowserSaysSo();
    void aPlannedSeriesPagesThroughItsParts();
    void aRecordingPlaysFromItsRow();
    void aGenreChartNumbersItsStationsFromOne();
    void theTimerOfATipPlansItAndItsRowShowsIt();
    void theTimerOfATipThatIsOverSaysSoAndPlansNothing();
    void anEpisodeStripPlaysAndNoPanelCoversThePlayersButtons();
    void aWheelUnderAnOpenRowPanelLeavesTheProgramAlive();
    void aClosedHoverButtonOpensItsPanelHoweverThePointerCame();
    void aRestingPointerOpensAClosedRowPanelHoweverItCame();
    void aRestingPointerOpensAnEpisodeLinesStripHoweverItCame();
    void anOpenRowPanelClosesWhenThePointerJumpsAway();
    void aRowPanelLeavesTheKeysInTheSearchField();
    void anExpandedPodcastDownloadsAnEpisode();
    // Dialogs, the wizard and the settings pages (desktopsteps_dialogs.cpp).
    void ownStationIsTestedBeforeItIsStored();
    void theWishListOffersEveryMainGenre();
    void aRefusedRecipientIsMarkedWhole();
    void optionsPanelStoresAValueOnEveryPage();
    // A station's detail page opened first thing after a restart with the web panel closed and
    // with it open (desktopsteps_webpanel.cpp); leaves the panel open.
    void detailsShowTheirPageFirstThingAfterARestart();
    // Last of these: the program runs again from the same home for the steps after it.
    void aRestartShowsTheStoredSettings();
    // The web panel and the window's size after a restore (desktopsteps_webpanel.cpp); after the
    // restart, so that the tray setting it stores is read fresh.
    void thePageAndTheSizeComeBackAfterARestore();
    void aLinkFromASecondStartPlaysItsChannel();
    // The status line after the player's controls (desktopsteps_playctl.cpp).
    void stopWhileBufferingLeavesNoBusyLine();
    void playAfterStopLightsThePlayButton();
    // The keyboard, the start and the window's buttons (desktopsteps_keys.cpp). The quit
    // question ends the program; the step after it starts it again as a first start.
    void aRefusedRecordingsFolderIsNotStored();
    void theListButtonLeavesNoHoleAndTheButtonsTellWhatTheyDo();
    void aListRowIsChosenWithTheArrowsAndPlayedWithEnter();
    void tabReachesTheResultListAndEnterPlaysARow();
    void enterOnAPausedStationsRowPlaysItLive();
    void escClosesTheOptionPanelOrTheOpenListOnly();
    void theQuitQuestionTakesEscAndEnter();
    void theSplashStaysUntilTheWindowAndTheWizardKeepsTheKeyboard();

private:
    // The live stream of a catalogue station: the tone with its song title.
    IcyServer::Route stationRoute(int station) const;
    // Service routes and data of the steps by topic, set before the program starts.
    void addListFixtures();
    // The lists show more rows with the web panel below them closed: closes it when it is open.
    void closeWebPanelBelowLists();
    // The lists' steps: clicks the navigation entries in turn and waits for the list shown.
    void openList(const QList<QPoint>& entries);
    // A row of the result list (plain rows are of the same height) on the screen.
    QRect listRow(int row) const;
    // Types a text into the search field (an empty one clears it) and shoots the list found.
    void searchFor(const QString& text, const QString& shot);
    // The list of the last shot shows that many rows (of what), and no row after them.
    void checkListedRows(int rows, const QString& what);
    // Clicks a place in the filter column and shoots the list once it has followed.
    void clickFilterRow(const QPoint& place, const QString& what, const QString& shot);
    // The place on the volume slider of a new home's level.
    QPoint defaultVolumePlace() const;
    // Return on the list's chosen row plays its station: the display's name line changes from
    // chosen (the screen before; a copy, since the wait overwrites m_shot) and shows text.
    void enterPlaysTheChosenRow(QImage chosen, const QRect& name, const QString& shot);
    // Moves onto a list row's hover button and waits for its panel to open over the row (the
    // list as before shows it closed); false when it did not open.
    bool openRowPanel(const QRect& row, const QImage& before);
    // The program still runs with its main window shown (what for the finding).
    void checkAlive(const QString& what);
    // Whether a row's panel is open over the row (the list as before shows it closed).
    bool rowPanelOpens(const QRect& row, const QImage& before);
    // Whether a row's panel has closed again: the panel's place shows what it showed closed.
    bool rowPanelCloses(const QRect& row, const QImage& closed);
    // Clicks a control, shoots, and returns the notices that opened after the click (windows of
    // the program's, each seen until it went by itself).
    QList<xcb_window_t> noticesAfterClick(const QPoint& place, const QString& what,
                                          const QString& shot);
    void addDialogFixtures();
    // Clicks the label at the left of the list's top line (own station, new wish list), waits
    // for the dialog it opens and shoots it; the dialog frame's top-left corners on the shot,
    // none when no dialog opened.
    QList<QPoint> openDialogFromLabel(const QString& what, const QString& shot);
    // Clicks a place that opens a dialog, waits for it and shoots it; as openDialogFromLabel.
    QList<QPoint> openDialogAt(const QPoint& place, const QString& what, const QString& shot);
    // Esc on the open dialog; shoots once its frame is gone or the wait ran out, and tells
    // whether it went.
    bool escClosesTheDialog(const QString& shot);

    // A window of the program's beside its main window as wide as a question or a notice
    // (desktopsteps_recording.cpp).
    std::optional<TopWindow> questionWindow();

    // The web panel's page (desktopsteps_webpanel.cpp): a heading, and a text field of its own
    // colour that sends what it holds to the service's "/typed".
    static QByteArray webPanelPage();
    // The page's text field on the last shot; empty when it is not shown.
    QRect webPageField() const;
    // On the last shot of a window wider than the default: its top part (the main panel and the
    // options panel's strip) spans it, with the minimise and close buttons at its right edge.
    void checkTopPartSpansTheWindow(Findings& findings);
    // What the field sent last.
    QString typedIntoThePage() const;

    // Helpers of the dialog steps (desktopsteps_dialogs.cpp).
    // Walks the first-start wizard whose top left is at origin through every page to its end.
    void walkTheWizard(const QPoint& origin);
    // Clicks a line edit, replaces its text and leaves the pointer away.
    void typeInto(const QPoint& field, const QString& text, const QString& what);
    // One value of the program's database, read beside the running program; invalid when the
    // query finds nothing.
    QVariant storedValue(const QString& sql) const;
    // Runs a statement with its bound values on the program's database beside the running
    // program; true when it ran.
    bool writeStored(const QString& sql, const QVariantList& binds = {}) const;
    // Opens the closed options panel with its button; shows the page of an entry of its tree.
    void openOptionsPanel();
    // One Esc closes the open options panel (a finding when its button is not back in place).
    void closeOptionsPanel(const QString& shot);
    void showOptionsPage(const QPoint& entry);

    // Windows and screenshots.
    QImage shoot(const QString& what);
    std::optional<TopWindow> findMainWindow(const QList<TopWindow>& windows, QString* problem);
    bool waitForMainWindow(int timeoutMs);
    void checkWindows(Findings& findings);
    void checkNoBlackArea(Findings& findings, const QRect& area, const QString& where);
    QPoint at(const QPoint& relative) const { return m_main.geometry.topLeft() + relative; }
    QPoint centreOf(const QRect& relative) const { return at(relative.center()); }
    QRect onScreen(const QRect& relative) const
    {
        return relative.translated(m_main.geometry.topLeft());
    }
    // Places of a skin picture on the screen, inside area (the whole screen when empty).
    QList<QPoint> findPicture(const QImage& picture, const QRect& area = QRect()) const;
    // Grabs the screen into m_shot until the picture shows inside area or the time is up; its
    // places, empty when it never showed.
    QList<QPoint> waitForPicture(const QImage& picture, const QRect& area, int timeoutMs,
                                 int pollMs);
    QList<QPoint> findButton(int id, const QRect& area = QRect()) const;
    // The lower half of the main window, where the web panel's button is: the options panel's
    // button below the main panel shows the same picture.
    QRect webPanelArea() const
    {
        const QRect window = m_main.geometry;
        return QRect(window.x(), window.center().y(), window.width(), window.height() / 2 + 1);
    }
    // Waits until area of the screen stays the same for two grabs in a row (an animation has
    // ended); by default the window below the main panel, whose display moves while playing.
    bool waitForStillScreen(int timeoutMs, QRect area = QRect());
    void parkPointer();
    // Clicks the stop button and parks the pointer.
    void clickStop();
    // A PulseAudio server of the run's own with a null sink, for the program's sound (when
    // installed); ends with the driver.
    void startSoundServer();
    // Ends the program as the session ends it (SIGTERM) and starts it again from the same home,
    // until its main window is shown and painted.
    void restartProgram();
    // Clicks at a place of the screen; true when the press started a window move, which is then
    // cancelled so that the next steps find the window in place.
    bool click(const QPoint& at, const QString& what);
    bool windowFollowsPointer(bool afterPress = true);

    QString m_variant;
    ShotFolder m_shots;
    XDisplay m_x;
    SkinPlaces m_skin;
    FakeWebService m_service;
    IcyServer m_stream;
    TrayHost m_trayHost; // started by the steps that need a system tray
    QTemporaryDir m_root;
    QString m_folder;
    QProcessEnvironment m_env;
    std::unique_ptr<SoundServer> m_soundServer;
    QProcessEnvironment m_soundEnv; // reaches the sound server
    std::unique_ptr<StartedProgram> m_program;
    quint32 m_pid = 0;
    TopWindow m_main;
    QList<TopWindow> m_windows;
    QImage m_playing;
    Findings m_findings; // of the running step
    QElapsedTimer m_stepClock;
    // The program and the length of its output when the step began: a failed step leaves what
    // the program said during it beside the shots.
    const StartedProgram* m_stepProgram = nullptr;
    qsizetype m_stepOutputFrom = 0;
    CrossThreadWatch m_crossThread; // a step fails on such a warning; the run on one outside them
    QPoint m_home;
    xcb_window_t m_mainId = 0;
    QImage m_shot;
    // The options pages as shown after their values were changed, by page.
    QHash<QString, QImage> m_optionPages;
};
