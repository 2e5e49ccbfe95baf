/*
 * Shows a list of rows in a panel that is collapsed to a strip and slides open upwards when its
 * header button is clicked. The owner places the strip with setStartGeometry(), adds the rows and
 * finishes with a null row, which fixes the open rectangle from the height gathered so far.
 * openMe() and closeMe() then animate between the two stored rectangles.
 */
#include "seqwidget.h"

#include "playerpanelhost.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "skinwidgethelpers.h"
#include "stretchbutton.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
// The panel's nine-slice frame: normal and hover pictures.
constexpr SkinFrame NormalFrame{
    SkinPicture::SeqTopLeft,     SkinPicture::SeqTopRight, SkinPicture::SeqBottomLeft,
    SkinPicture::SeqBottomRight, SkinPicture::SeqTop,      SkinPicture::SeqBottom,
    SkinPicture::SeqLeft,        SkinPicture::SeqRight,    SkinPicture::SeqMiddle};
// Only the border changes on hover; the middle picture is the same as in the normal frame.
constexpr SkinFrame HoverFrame{SkinPicture::SeqHoverTopLeft,    SkinPicture::SeqHoverTopRight,
                               SkinPicture::SeqHoverBottomLeft, SkinPicture::SeqHoverBottomRight,
                               SkinPicture::SeqHoverTop,        SkinPicture::SeqHoverBottom,
                               SkinPicture::SeqHoverLeft,       SkinPicture::SeqHoverRight,
                               SkinPicture::SeqMiddle};
} // namespace

SeqWidget::SeqWidget(QWidget* parent)
    : QWidget(parent), m_scrollArea(new QScrollArea(this)), m_content(new QWidget),
      m_contentLayout(new QVBoxLayout(m_content)), m_headerButton(new StretchButton(this))
{
    setPaletteColor(this, {QPalette::Window}, Qt::transparent);
    setStyleSheet(resourceText(QStringLiteral(":/channel_scrollbar")));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 4, 5);
    outer->setSpacing(0);
    m_headerButton->setPictures(SkinPicture::SeqHeaderLeft, SkinPicture::SeqHeaderMiddle,
                                SkinPicture::SeqHeaderRight, SkinPicture::RelatedBarArrow);
    m_headerButton->setMaximumHeight(SkinAtlas::instance()->height(SkinPicture::SeqHeaderLeft));
    m_headerButton->setMinimumHeight(9);
    outer->addWidget(m_headerButton, 5);
    connect(m_headerButton, &Button::clicked, this, &SeqWidget::onClickWidget);

    auto* inner = new QVBoxLayout;
    inner->setSpacing(0);
    inner->setContentsMargins(0, 5, 3, 5);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_content->setAutoFillBackground(true);
    setPaletteColor(m_content, {QPalette::Window}, QColor("#fdf9ed"));
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    // The scroll area takes ownership of the content widget, which was created without a parent.
    m_scrollArea->setWidget(m_content);
    inner->addWidget(m_scrollArea);
    outer->addLayout(inner);
}

void SeqWidget::setStartGeometry(int x, int y, int width)
{
    // Both rectangles share their bottom edge, so the panel grows upwards. With a strip of 20 at y
    // 500 and an open height of 120, it covers 500 to 519 collapsed and 400 to 519 open.
    m_collapsedRect = QRect(QPoint(x, y), QPoint(x + width - 1, y + StripHeight - 1));
    m_openRect = QRect(QPoint(x, y + StripHeight - m_openHeight),
                       QPoint(x + width - 1, y + StripHeight - 1));
    setGeometry(m_collapsedRect);
}

void SeqWidget::addWidget(QWidget* row)
{
    // A null row marks the end of the list: the stretch pushes the rows to the top, and the
    // rectangles are computed again with the final height. The panel has to be collapsed here, as
    // its current position is taken for that of the strip.
    if (!row) {
        m_contentLayout->addStretch();
        setStartGeometry(x(), y(), width());
        return;
    }
    m_contentLayout->addWidget(row);
    m_rows.append(row);
    // The limit is tested before adding, so the last row counted may exceed it: with a limit of
    // 200 and 190 reached, a row of 50 gives 240. Rows beyond that are reached by scrolling. The
    // height is read at once, so a row needs its height set beforehand.
    if (m_openHeight < GrowLimit)
        m_openHeight += row->height();
}

void SeqWidget::clear()
{
    for (QWidget* row : m_rows) {
        m_contentLayout->removeWidget(row);
        // Deferred, so a row whose own signal led here can still finish its handler.
        row->deleteLater();
    }
    m_rows.clear();
}

void SeqWidget::animate(const QRect& from, const QRect& to)
{
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(AnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // The animation deletes itself at its end, so no pointer to it is kept.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void SeqWidget::openMe()
{
    animate(m_collapsedRect, m_openRect);
    // Set when the animation starts, not when it ends, so a click during the slide already asks
    // for the opposite direction.
    m_isOpen = true;
}

void SeqWidget::closeMe()
{
    animate(m_openRect, m_collapsedRect);
    m_isOpen = false;
}

void SeqWidget::onClickWidget()
{
    if (m_isOpen)
        closeMe();
    else
        openMe();
}

void SeqWidget::slotSetId(int id)
{
    // Without a registered host the id is dropped.
    if (PlayerPanelHost* host = PlayerPanelHost::instance())
        host->setDetailId(id);
}

void SeqWidget::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // paintEvent() chooses the frame by underMouse(), so entering and leaving each need a repaint.
    update();
}

void SeqWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    update();
}

void SeqWidget::paintEvent(QPaintEvent*)
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    const SkinFrame& shown = underMouse() ? HoverFrame : NormalFrame;
    // Positions and sizes come from the normal frame even while the hover pictures are drawn, so
    // the layout does not shift under the mouse.
    const SkinFrame& n = NormalFrame;
    const auto w = [atlas](int id) { return atlas->width(id); };
    const auto h = [atlas](int id) { return atlas->height(id); };
    const int W = width();
    const int H = height();
    QPainter painter(this);
    // In a panel smaller than its corners the space between them is zero or negative, and that
    // piece is left out.
    const auto stretch = [&](int x, int y, int width, int height, int id) {
        if (width > 0 && height > 0)
            atlas->drawStretched(&painter, x, y, width, height, id);
    };
    atlas->draw(&painter, 0, 0, shown.topLeft);
    atlas->draw(&painter, W - w(n.topRight), 0, shown.topRight);
    atlas->draw(&painter, 0, H - h(n.bottomLeft), shown.bottomLeft);
    atlas->draw(&painter, W - w(n.bottomRight), H - h(n.bottomRight), shown.bottomRight);
    // The edges fill what the corners leave: at a width of 100 with corners of 8, the top edge
    // runs from x 8 for 84 px.
    stretch(w(n.topLeft), 0, W - w(n.topRight) - w(n.topLeft), h(n.top), shown.top);
    stretch(w(n.bottomLeft), H - h(n.bottom), W - w(n.bottomRight) - w(n.bottomLeft), h(n.bottom),
            shown.bottom);
    stretch(0, h(n.topLeft), w(n.left), H - h(n.bottomLeft) - h(n.topLeft), shown.left);
    stretch(W - w(n.right), h(n.topRight), w(n.right), H - h(n.bottomRight) - h(n.topRight),
            shown.right);
    stretch(w(n.left), h(n.topLeft), W - w(n.topRight) - w(n.topLeft),
            H - h(n.bottomLeft) - h(n.topLeft), shown.middle);
}
