#include "skinlayout.h"

#include "skinapi.h"

#include <QString>

namespace
{

// Display lines of the deep display and their fonts.
struct Line {
    int id;
    int font;
    QRect rect;
    int alignment;
};

const Line kLines[] = {
    {0, 1, QRect(22, 35, 330, 18), Qt::AlignLeft | Qt::AlignVCenter},
    {1, 2, QRect(22, 55, 330, 16), Qt::AlignLeft | Qt::AlignVCenter},
    {2, 7, QRect(362, 34, 110, 13), Qt::AlignRight | Qt::AlignVCenter},
    {3, 7, QRect(362, 48, 110, 13), Qt::AlignRight | Qt::AlignVCenter},
    {4, 7, QRect(362, 62, 110, 13), Qt::AlignRight | Qt::AlignVCenter},
};

struct ButtonPlace {
    int id;
    int x;
    int y;
    bool toggle;
};

const ButtonPlace kButtons[] = {
    {SkinPicture::LogoButton, 14, 5, false},      // logo, links to the homepage
    {SkinPicture::HelpButton, 700, 5, false},     // help
    {SkinPicture::MinimiseButton, 726, 5, false}, // minimise
    {SkinPicture::CloseButton, 752, 5, false},    // close
    {SkinPicture::BackButton, 506, 38, false},
    {SkinPicture::PlayButton, 544, 32, false},
    {SkinPicture::PauseButton, 594, 38, true}, // pause, lit while paused
    {SkinPicture::StopButton, 632, 38, false},
    {SkinPicture::ForwardButton, 670, 38, false},
    {SkinPicture::RecordButton, 708, 38, true},       // record, lit while a recording runs
    {SkinPicture::ExtraScreenButton, 746, 42, false}, // shows or hides the browse
                                                      // screen
    {SkinPicture::MuteButton, 596, 76, true},         // mute, lit while muted
};

const char* const kValues[][2] = {
    {"MAIN-Pos", "0,0"},
    // A wider window widens the main panel here, between the display and the transport
    // buttons: the panel's pictures hold plain surface in this column.
    {"MAIN-StretchColumn", "488"},
    {"MAIN-OptionButtonPos", "746,76"},
    {"MAIN-PlayerOptionPos", "0,96"},
    {"MAIN-OptionHeight", "360,16"},
    {"MAIN-PlayerOptionsAnimationPos", "16"},
    {"MAIN-Navi-Option-Pos", "16,16,180,300"},
    {"EXTRA-Pos", "0,112"},
    {"EXTRA-BrowserPos", "0,300"},
    {"EXTRA-BrowserSize", "619,260"},
    {"EXTRA-BrowserAnimationPos", "236,24,16"},
    {"EXTRA-DisplayPos", "8,8,8,26"},
    {"EXTRA-DisplayMargins", "188,12,12,12"},
    {"EXTRA-Navi-Pos", "16,28,160,400"},
    {"RESIZE-Pos", "20,20"},
    {"RGBA_COLOR_LAYER", "255,255,255,150"},
    {"SplashScreen-LogoPlusTop", "0"},
    {"SplashScreen-LogoPlusLeft", "-70"},
    {"SplashScreen-InfoLabelPlusLeft", "-70"},
    {"ADDY-Art", "cx-variabel"},
    {"ADDY-Layout", "12,36,12,12"},
    {"MAIN-LogoHompage", "https://quillmere.example/"},
    {"Impressum-InfoLabel", "QLabel { color: #6b665c; }"},
    {"player_display_skin_name", "quillmere"},
#ifdef QL_SKIN_WITH_NAVI
    {"channel_list", "1,2"},
#else
    {"channel_list", ""},
#endif
};

} // namespace

void setupMainPanel(cSkinLayoutInterface* view)
{
    if (!view)
        return;
    view->setSizeLimits(780, 560, 1920, 1440);
    for (const ButtonPlace& b : kButtons)
        view->addButton(b.id, b.x, b.y, 0, b.toggle);
    for (const Line& line : kLines)
        view->addDisplay(line.id, line.font, false, line.rect, line.alignment);
    view->addTimebar(22, 82);
    view->addSpectrum(366, 78);
    view->addVolume(624, 82);
    for (const auto& value : kValues)
        view->setValue(QString::fromUtf8(value[0]), QString::fromUtf8(value[1]));
}
