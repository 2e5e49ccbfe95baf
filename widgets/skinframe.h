#pragma once

#include "skinapi.h"

#include <QPixmap>
#include <QSize>

// The skin pictures of a framed background: four corners drawn at their own size, four
// edges stretched between them, and a stretched middle (0: the middle stays transparent).
struct SkinFrame {
    int topLeft = 0;
    int topRight = 0;
    int bottomLeft = 0;
    int bottomRight = 0;
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int middle = 0;
};

// The framed panel of the first-steps help, the update offer and the first-start wizard
// (pictures 242 to 250).
constexpr SkinFrame kPanelFrame{
    SkinPicture::PanelTopLeft,     SkinPicture::PanelTopRight, SkinPicture::PanelBottomLeft,
    SkinPicture::PanelBottomRight, SkinPicture::PanelTop,      SkinPicture::PanelBottom,
    SkinPicture::PanelLeft,        SkinPicture::PanelRight,    SkinPicture::PanelMiddle};

// The browse screen's background; the window paints it in the screen's place while the
// screen is hidden.
constexpr SkinFrame kScreenFrame{
    SkinPicture::ScreenTopLeft,     SkinPicture::ScreenTopRight, SkinPicture::ScreenBottomLeft,
    SkinPicture::ScreenBottomRight, SkinPicture::ScreenTop,      SkinPicture::ScreenBottom,
    SkinPicture::ScreenLeft,        SkinPicture::ScreenRight,    SkinPicture::ScreenMiddle};

// A transparent pixmap of `size` with the frame painted: the top edge as tall as the top
// left corner, the bottom edge, left and right edges at their own thickness. Absent pictures
// and pieces with no room are left out.
QPixmap paintSkinFrame(const QSize& size, const SkinFrame& frame);
