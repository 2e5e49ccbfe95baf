#pragma once

// The contract between the program and a skin plug-in. Both sides are built by the same
// compiler against the same Qt, so the C-linkage entry points pass Qt types by value.

#include "fontdescription.h"

#include <QImage>
#include <QRect>
#include <QString>

// The version record of the program and of every skin.
// Defined alike in the skin contract and the database header, which one unit may both include.
#ifndef QL_VERSION_INFO_DEFINED
#define QL_VERSION_INFO_DEFINED
struct VersionInfo {
    QString version; // three dotted numbers, "a.b.c"
    QString moduleId;
    QString name;
};
#endif

// An extra top-level navigation entry a skin supplies. Owned by the skin; valid while the
// skin library stays loaded.
struct SkinNaviEntry {
    QString text;
    int position = 0; // child of the top entry after which the entry is inserted
    int group = 0;    // one of the skin-dependent list groups 2, 4, 9, 13, 18
    QString query;    // base list query of that group's skin-dependent filter model
};

// What a skin's SetupElements sees of the main panel. The operations are declared in the
// order a skin's table of virtual operations expects them.
class cSkinLayoutInterface
{
public:
    virtual void setSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    virtual int addButton(int id, int x, int y, int reserved, bool toggle) = 0;
    virtual int addDisplay(int lineId, int fontIndex, bool clickable, QRect rect,
                           int alignment) = 0;
    virtual void setValue(QString key, QString value) = 0;
    virtual int addSpectrum(int x, int y) = 0;
    virtual int addTimebar(int x, int y) = 0;
    virtual int addVolume(int x, int y) = 0;
    virtual int addNavigationButton(int id, int x, int y, bool toggle) = 0;

protected:
    ~cSkinLayoutInterface() = default;
};

// The skin's entry points, in the order of the program's entry table.
enum class SkinEntry {
    GetResourceRect = 0,
    SetupElements,
    GetResourceImage,
    GetAnimFrameCount,
    GetFontDescription,
    GetVersionInfo,
    OnSkinButton,
    GetSkinDependNavi,
    HasSkinDependProgrammRequest,
};
constexpr int SkinEntryCount = 9;

// Picture ids 0..338 and font indices 0..59 are shared by the program and every skin.
constexpr int SkinPictureCount = 339;
constexpr int SkinFontCount = 60;

// The skin's pictures by what they show. The numbers are the ids the program and every skin
// library exchange (a skin's getResourceRect and getAnimFrameCount take them as int) and
// must not change. Numbers between the named ones belong to no picture. A plain enum, since
// the level meter's pictures are computed as the range's first id plus the band.
namespace SkinPicture
{
enum Id : int {
    // Main panel buttons; a main panel button's element id is its picture id.
    PlayButton = 1,
    StopButton = 2,
    RecordButton = 3,
    // Up and down arrows of the filter tree and the scrolled texts.
    ListUpArrow = 12,
    ListDownArrow = 13,
    // Result list rows, plain and hovered: nine-part frames.
    RowTopLeft = 18,
    RowBottomLeft = 19,
    RowLeft = 20,
    RowTop = 21,
    RowBottom = 22,
    RowTopRight = 23,
    RowBottomRight = 24,
    RowRight = 25,
    RowMiddle = 26,
    HoveredRowTopLeft = 27,
    HoveredRowBottomLeft = 28,
    HoveredRowLeft = 29,
    HoveredRowTop = 30,
    HoveredRowBottom = 31,
    HoveredRowTopRight = 32,
    HoveredRowBottomRight = 33,
    HoveredRowRight = 34,
    HoveredRowMiddle = 35,
    // The hover button at the right end of a row.
    RowHoverButton = 36,
    // Main panel background and window shape.
    MainBackground = 40,
    MainShape = 41,
    // Content screen background (nine parts).
    ScreenTopLeft = 42,
    ScreenBottomLeft = 43,
    ScreenLeft = 44,
    ScreenTop = 45,
    ScreenBottom = 46,
    ScreenTopRight = 47,
    ScreenBottomRight = 48,
    ScreenRight = 49,
    ScreenMiddle = 50,
    // Web panel frame (nine parts and the two halves of its button tab).
    WebFrameTopLeft = 52,
    WebFrameBottomLeft = 53,
    WebFrameLeft = 54,
    WebFrameTop = 55,
    WebFrameBottom = 56,
    WebFrameTopRight = 57,
    WebFrameBottomRight = 58,
    WebFrameRight = 59,
    WebFrameMiddle = 60,
    WebFrameTabLeft = 61,
    WebFrameTabRight = 62,
    // Content screen frame (nine parts).
    ScreenFrameTopLeft = 63,
    ScreenFrameBottomLeft = 64,
    ScreenFrameLeft = 65,
    ScreenFrameTop = 66,
    ScreenFrameBottom = 67,
    ScreenFrameTopRight = 68,
    ScreenFrameBottomRight = 69,
    ScreenFrameRight = 70,
    ScreenFrameMiddle = 71,
    // Web panel shape, laid out like its frame.
    WebMaskTopLeft = 73,
    WebMaskBottomLeft = 74,
    WebMaskLeft = 75,
    WebMaskTop = 76,
    WebMaskBottom = 77,
    WebMaskTopRight = 78,
    WebMaskBottomRight = 79,
    WebMaskRight = 80,
    WebMaskMiddle = 81,
    WebMaskTabLeft = 82,
    WebMaskTabRight = 83,
    // Chart marks of the top stations.
    TopStationMark = 93,
    PlaceUpMark = 94,
    PlaceDownMark = 95,
    PlaceSameMark = 96,
    // Cover placeholder, navigation entry, the button that slides a panel open.
    CoverFailed = 98,
    NavigationEntry = 99,
    PanelToggleButton = 100,
    // Level meter: 18 slots and 18 bars, each as its range's first id plus the band.
    LevelSlotFirst = 101,
    LevelSlotLast = 118,
    LevelBarFirst = 119,
    LevelBarLast = 136,
    // Equaliser background.
    EqualiserBackground = 137,
    // Five stars: full, empty and hovered.
    StarsFull = 138,
    StarsEmpty = 139,
    StarsHover = 140,
    // Size grip, volume track and fill.
    SizeGrip = 141,
    VolumeTrack = 142,
    VolumeFilled = 143,
    // Mute button.
    MuteButton = 145,
    // Option and tool icons of hover panels and detail pages.
    DetailsIcon = 146,
    FavoriteAddIcon = 147,
    FavoriteRemoveIcon = 148,
    ProtectedIcon = 149,
    TimerIcon = 150,
    EditIcon = 151,
    CategoryIcon = 152,
    RecommendIcon = 153,
    HomepageIcon = 154,
    SubscribeIcon = 155,
    SettingsIcon = 156,
    DeleteIcon = 157,
    // Hover plate of an option icon.
    OptionHover = 159,
    // Dialog frame (without a middle).
    DialogTopRight = 160,
    DialogTopLeft = 161,
    DialogTop = 162,
    DialogBottomRight = 163,
    DialogBottomLeft = 164,
    DialogBottom = 165,
    DialogRight = 166,
    DialogLeft = 167,
    // Message popups: small and big backgrounds, and the tall popups' parts.
    PopupBackground = 169,
    PopupBigBackground = 170,
    PopupTallTop = 171,
    PopupTallBottom = 172,
    PopupTallMiddle = 173,
    PopupBigTallTop = 174,
    PopupBigTallBottom = 175,
    PopupBigTallMiddle = 176,
    // Main panel buttons, volume knob, time bar, option button.
    LogoButton = 177,
    HelpButton = 178,
    MinimiseButton = 179,
    CloseButton = 181,
    PauseButton = 182,
    BackButton = 183,
    ForwardButton = 184,
    VolumeKnob = 185,
    TimebarPlayed = 186,
    TimebarTrack = 187,
    OptionButton = 188,
    // The bar under the content screen.
    ScreenBarLeft = 189,
    ScreenBarRight = 190,
    ScreenBarMiddle = 191,
    // Animations: the options panel and the busy mark.
    OptionsAnimation = 192,
    BusyAnimation = 193,
    // Options panel below the main panel and its shape.
    OptionsTop = 194,
    OptionsBottom = 195,
    OptionsMiddle = 196,
    OptionsShapeTop = 197,
    OptionsShapeBottom = 198,
    OptionsShapeMiddle = 199,
    // Window corners.
    CornerTopLeft = 201,
    CornerBottomLeft = 202,
    CornerTopRight = 203,
    CornerBottomRight = 204,
    // Splash screen.
    SplashLogo = 205,
    SplashProgressTrack = 206,
    SplashProgressFill = 207,
    SplashFrame = 216,
    // Help bubbles: the wide set and the compact set.
    BubbleTopLeft = 217,
    BubbleBottomLeft = 218,
    BubbleTopRight = 219,
    BubbleBottomRight = 220,
    BubbleLeft = 221,
    BubbleRight = 222,
    BubbleTop = 223,
    BubbleBottom = 224,
    BubbleMiddle = 225,
    CompactBubbleTopLeft = 226,
    CompactBubbleBottomLeft = 227,
    CompactBubbleTopRight = 228,
    CompactBubbleBottomRight = 229,
    CompactBubbleLeft = 230,
    CompactBubbleRight = 231,
    CompactBubbleTop = 232,
    CompactBubbleBottom = 233,
    CompactBubbleMiddle = 234,
    // Shapes of the option panel and of a row's hover panel.
    OptionPanelShape = 235,
    RowPanelShape = 236,
    // Time bar while nothing can be sought.
    TimebarDisabled = 240,
    // Framed panel of the first steps, the update offer and the wizard.
    PanelTopLeft = 242,
    PanelBottomLeft = 243,
    PanelLeft = 244,
    PanelTopRight = 245,
    PanelBottomRight = 246,
    PanelRight = 247,
    PanelTop = 248,
    PanelBottom = 249,
    PanelMiddle = 250,
    // Detail pages: arrows, info bar, edge line, icons and status marks.
    DetailUpArrow = 251,
    DetailDownArrow = 252,
    InfoBarTop = 253,
    InfoBarBottom = 254,
    InfoBarMiddle = 255,
    DetailEdgeLine = 256,
    ListenIcon = 257,
    // Check box, genre placeholder.
    CheckBox = 258,
    NoGenreCover = 259,
    // Recording icons and status marks of detail pages and broadcast rows.
    RegularRecordingIcon = 260,
    RegularMark = 261,
    SubscribedMark = 262,
    StopRecordingIcon = 263,
    ShutdownIcon = 264,
    TimeIcon = 265,
    CutIcon = 266,
    RecordingSettingsIcon = 267,
    RecordingTimerIcon = 268,
    RecordingNowMark = 269,
    RecordingRowMark = 270,
    PlannedMark = 271,
    PlannedRowMark = 272,
    OverlapMark = 273,
    OverlapRowMark = 274,
    ProgrammeRowMark = 275,
    // Related rows: the expand bar, its arrow and the row button.
    RelatedBarLeft = 276,
    RelatedBarMiddle = 277,
    RelatedBarRight = 278,
    RelatedBarArrow = 279,
    RelatedRow = 280,
    // Episode download state, hover plate of a tool icon.
    DownloadState = 281,
    ToolHover = 282,
    // First-steps pictures.
    FirstStepsFavorites = 283,
    // Header of a row sequence.
    SeqHeaderLeft = 284,
    SeqHeaderMiddle = 285,
    SeqHeaderRight = 286,
    // Episode downloads and the folder button.
    DownloadIcon = 296,
    CancelDownloadIcon = 297,
    FolderButton = 298,
    // Row sequence frame, plain and hovered.
    SeqMiddle = 300,
    SeqHoverLeft = 301,
    SeqLeft = 302,
    SeqHoverRight = 303,
    SeqRight = 304,
    SeqHoverTopRight = 305,
    SeqTopRight = 306,
    SeqHoverTop = 307,
    SeqTop = 308,
    SeqHoverTopLeft = 309,
    SeqTopLeft = 310,
    SeqHoverBottomRight = 311,
    SeqBottomRight = 312,
    SeqHoverBottom = 313,
    SeqBottom = 314,
    SeqHoverBottomLeft = 315,
    SeqBottomLeft = 316,
    // First-steps pictures.
    FirstStepsRecordings = 318,
    FirstStepsTimer = 319,
    FirstStepsPodcasts = 320,
    FirstStepsDownloads = 321,
    FirstStepsLists = 322,
    // Equaliser band and preset button.
    EqualiserFilled = 323,
    EqualiserTrack = 324,
    EqualiserPresetButton = 325,
    // Splash wave, contact links, disabled corner icons, animations, cover frame.
    SplashWave = 326,
    LinkButton = 327,
    LinkArrow = 328,
    NoHomepageIcon = 329,
    WizardAnimation = 334,
    NoRecommendIcon = 335,
    CoverFrame = 337,
    // The button that shows or hides the browse screen.
    ExtraScreenButton = 338,
};
} // namespace SkinPicture

using GetResourceRectFn = QRect (*)(int pictureId);
using SetupElementsFn = void (*)(cSkinLayoutInterface* view);
using GetResourceImageFn = QImage* (*)();
using GetAnimFrameCountFn = int (*)(int pictureId);
using GetFontDescriptionFn = FontDescription (*)(int fontIndex);
using GetVersionInfoFn = VersionInfo (*)();
using OnSkinButtonFn = void (*)(int elementId);
using GetSkinDependNaviFn = SkinNaviEntry* (*)(int topId);
using HasSkinDependProgrammRequestFn = bool (*)();

#ifdef QL_BUILDING_SKIN
// A skin library defines and exports these (the optional ones may be left out).
extern "C" {
Q_DECL_EXPORT QRect getResourceRect(int pictureId);
Q_DECL_EXPORT void SetupElements(cSkinLayoutInterface* view);
Q_DECL_EXPORT QImage* getResourceImage();
Q_DECL_EXPORT int getAnimFrameCount(int pictureId);
Q_DECL_EXPORT FontDescription getFontDescription(int fontIndex);
Q_DECL_EXPORT VersionInfo getVersionInfo();
Q_DECL_EXPORT void onSkinButton(int elementId);
Q_DECL_EXPORT SkinNaviEntry* getSkinDependNavi(int topId);
Q_DECL_EXPORT bool hasSkinDependProgrammRequest();
}
#endif
