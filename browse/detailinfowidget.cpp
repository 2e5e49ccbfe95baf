/*
 * Stacks text labels in a layout and paints a bar and a five-star strip beside and above them by
 * hand. Labels and buttons made here are also listed in m_widgets, which clear() works from. The
 * rating follows one cycle: setId() names the item, setVoting() reads its votes, mouse moves set
 * the hovered stars and drive a tooltip through the two signals, and a release on the strip votes
 * and calls setVoting() again to read the new result. paintEvent() draws only from the members
 * these steps leave behind, so they call update() after changing them.
 */
#include "detailinfowidget.h"

#include "abstractviewdelegate.h"
#include "browsepopup.h"
#include "channel.h"
#include "database.h"
#include "label.h"
#include "podcast.h"
#include "safehtml.h"
#include "skinatlas.h"
#include "tooltippopup.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{

constexpr int CornerButtonFont = 40;
constexpr int BarX = 7;

// The left part of a star strip, as wide as the given number of its five stars.
void drawStarPart(QPainter* painter, const QPoint& at, int picture, int stars)
{
    SkinAtlas* atlas = SkinAtlas::instance();
    atlas->drawPart(painter, at.x(), at.y(), picture,
                    QRect(0, 0, atlas->width(picture) * stars / DetailInfoWidget::StarCount,
                          atlas->height(picture)));
}

} // namespace

DetailInfoWidget::DetailInfoWidget(QWidget* parent) : QWidget(parent)
{
    auto* main = new QVBoxLayout(this);
    main->setSpacing(0);
    main->setContentsMargins(14, 6, 0, 6);
    m_infoLayout = new QVBoxLayout;
    m_infoLayout->setContentsMargins(0, 0, 0, 0);
    m_infoLayout->setSpacing(0);
    main->addLayout(m_infoLayout);
    // The stretch below the lines takes up spare height, so the lines stay packed at the top.
    main->addStretch();
    setMinimumWidth(SkinAtlas::instance()->width(SkinPicture::InfoBarTop) + 8);
    setMinimumHeight(72);
    // Without tracking, Qt sends move events only while a button is held, and the stars would not
    // react to plain hovering.
    setAttribute(Qt::WA_MouseTracking);
    buildBackground();
}

// Keeps the bar as a ready pixmap of the widget's size, so a repaint only copies it; resizeEvent()
// has to build it again. The two end pieces keep their height and the middle is stretched between
// them: with ends 10 high in a widget 72 high, the middle runs from 10 to 62. When the ends meet
// or overlap, no middle is drawn.
void DetailInfoWidget::buildBackground()
{
    m_background = QPixmap(size());
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    SkinAtlas* atlas = SkinAtlas::instance();
    const int topHeight = atlas->height(SkinPicture::InfoBarTop);
    const int bottomTop = height() - atlas->height(SkinPicture::InfoBarBottom);
    atlas->draw(&painter, BarX, 0, SkinPicture::InfoBarTop);
    atlas->draw(&painter, BarX, bottomTop, SkinPicture::InfoBarBottom);
    if (bottomTop > topHeight)
        atlas->drawStretched(&painter, BarX, topHeight, atlas->width(SkinPicture::InfoBarMiddle),
                             bottomTop - topHeight, SkinPicture::InfoBarMiddle);
}

// The counts start at zero on each call, so an item without a record, or of a kind that takes no
// votes, does not keep the rating of the item before.
void DetailInfoWidget::setVoting(bool on, int kind)
{
    m_kind = kind;
    // The stars are painted at a fixed place near the top and take no room in the layout, so this
    // spacer holds it for them; it does so only if voting is switched on before the lines are
    // added. It is added only on the change from off to on, because a vote calls this again while
    // the stars show.
    if (on && !m_votingOn)
        m_infoLayout->addItem(new QSpacerItem(1, 15, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_votingOn = on;
    m_voteCount = 0;
    m_voteSum = 0;
    if (on) {
        SkinAtlas* atlas = SkinAtlas::instance();
        const QSize stars(atlas->width(SkinPicture::StarsEmpty),
                          atlas->height(SkinPicture::StarsEmpty));
        m_starHeight = stars.height();
        m_oneStarWidth = stars.width() / StarCount;
        m_starRect = QRect(QPoint(15, 8), stars);
        // The records count their votes in ratingsum and add up the stars in ratingcount.
        if (kind == StationKind) {
            if (const cChannel* channel = Database::instance()->getChannel(m_id)) {
                m_voteCount = channel->getRatingSum();
                m_voteSum = channel->getRatingCount();
            }
        } else if (kind == PodcastKind) {
            if (const cPodcast* podcast = Database::instance()->getPodcast(m_id)) {
                m_voteCount = podcast->getRatingSum();
                m_voteSum = podcast->getRatingCount();
            }
        }
    }
    m_average = AbstractViewDelegate::averageStars(m_voteCount, m_voteSum);
    update();
}

// A line of its own first closes the open row; the stretch added there pushes that row's labels to
// the left. Only such lines wrap, as labels in a shared row stay on one line.
Label* DetailInfoWidget::addInfoLine(int fontIndex, const QString& text, bool sameRow)
{
    if (!sameRow && m_openRow) {
        m_openRow->addStretch();
        m_openRow = nullptr;
    }
    if (fontIndex == 0)
        return nullptr;
    if (sameRow && !m_openRow) {
        m_openRow = new QHBoxLayout;
        m_openRow->setContentsMargins(0, 0, 0, 0);
        m_infoLayout->addLayout(m_openRow);
    }
    auto* label = new Label(fontIndex, text, this);
    label->setClickable(false);
    label->setWordWrap(!sameRow);
    label->setMinimumHeight(label->textHeight());
    if (sameRow)
        m_openRow->addWidget(label);
    else
        m_infoLayout->addWidget(label);
    m_widgets.append(label);
    return label;
}

// Uses an empty label instead of a spacer item, so that clear() finds the gap in m_widgets and
// removes it like a line. An open row stays open.
void DetailInfoWidget::addSpacing(int height)
{
    auto* label = new Label(this);
    label->setFixedHeight(height);
    m_infoLayout->addWidget(label);
    m_widgets.append(label);
}

// The button lies outside the layouts, so its place comes from the width the panel has at this
// call: 300 wide with a hover picture of 24 puts it at x = 270. A disabled button shows its own
// icon and has no hover picture or hand cursor.
Label* DetailInfoWidget::addCornerButton(const QString& toolTip, bool enabled, int icon,
                                         int disabledIcon, int iconX, int y)
{
    SkinAtlas* atlas = SkinAtlas::instance();
    auto* button = new Label(CornerButtonFont, QString(), this);
    button->setFixedSize(atlas->width(SkinPicture::ToolHover),
                         atlas->height(SkinPicture::ToolHover));
    button->setClickable(enabled);
    button->setEnabled(enabled);
    button->setToolTip(plainToolTip(toolTip));
    button->setHoverPicture(enabled ? SkinPicture::ToolHover : 0);
    button->setIcon(enabled ? icon : disabledIcon, 0, iconX, 5, 200);
    button->setHandCursor(enabled);
    button->move(width() - atlas->width(SkinPicture::ToolHover) - 6, y);
    // A child added to a widget that is already visible stays hidden until it is shown.
    button->show();
    m_widgets.append(button);
    return button;
}

Label* DetailInfoWidget::addTopButton(const QString& toolTip, bool enabled)
{
    Label* button = addCornerButton(toolTip, enabled, SkinPicture::HomepageIcon,
                                    SkinPicture::NoHomepageIcon, 5, 6);
    QMargins margins = m_infoLayout->contentsMargins();
    // Keeps the text lines from running underneath the corner buttons, which the layout knows
    // nothing about.
    margins.setRight(35);
    m_infoLayout->setContentsMargins(margins);
    return button;
}

Label* DetailInfoWidget::addSecondButton(const QString& toolTip, bool enabled)
{
    return addCornerButton(toolTip, enabled, SkinPicture::RecommendIcon,
                           SkinPicture::NoRecommendIcon, 4, 26);
}

void DetailInfoWidget::clear()
{
    for (Label* label : qAsConst(m_widgets)) {
        // Labels of a same-row line sit in that row's layout.
        m_infoLayout->removeWidget(label);
        for (int i = 0; i < m_infoLayout->count(); ++i)
            if (QLayout* row = m_infoLayout->itemAt(i)->layout())
                row->removeWidget(label);
        // deleteLater() waits for the event loop, so the label is hidden at once; otherwise old
        // and new lines would show together during a refill. The delay also lets a label's own
        // click lead here.
        label->hide();
        label->deleteLater();
    }
    m_widgets.clear();
}

int DetailInfoWidget::starAt(const QPoint& point) const
{
    // The lower limit of 1 avoids a division by zero while the star rectangle is still empty. The
    // upper bound matters for odd widths: a strip 101 wide gives a step of 20, and its last pixel,
    // offset 100, would count as star 6.
    const int step = qMax(1, (m_starRect.width() + 2) / StarCount);
    return qBound(1, (point.x() - m_starRect.left()) / step + 1, StarCount);
}

QWidget* DetailInfoWidget::tooltipArea() const
{
    // The QPointer turns null when the area is destroyed, and the window takes over.
    return m_tooltipArea ? m_tooltipArea.data() : window();
}

void DetailInfoWidget::openVoteTooltip(const QPoint& pos)
{
    const QString text = voteCountText(m_voteCount);
    QWidget* screen = tooltipArea();
    // The tooltip is a child of the area, so its place is converted to that widget's coordinates.
    // With the pointer at x = 100 and the stars at y = 8 it opens at (40, -4) of this panel, above
    // its edge, where a child of the panel would be cut off.
    const QPoint at =
        screen->mapFromGlobal(mapToGlobal(QPoint(pos.x() - 60, m_starRect.top() - 12)));
    auto* tooltip = new TooltipPopup(at.x(), at.y(), VoteTooltipFont, text, screen);
    connect(this, &DetailInfoWidget::leaveStartRect, tooltip, &TooltipPopup::slotCloseToolTip);
    connect(this, &DetailInfoWidget::moveOverStar, tooltip, &TooltipPopup::slotMoved);
    // While this is 1, further moves over the stars shift the open tooltip instead of creating
    // another; leaving the strip resets it.
    m_toolTipState = 1;
}

void DetailInfoWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    if (!m_votingOn)
        return;
    const QPoint pos = event->position().toPoint();
    if (!m_starRect.contains(pos)) {
        emit leaveStartRect();
        m_toolTipState = -1;
        m_hoveredStars = 0;
        update();
        return;
    }
    m_hoveredStars = starAt(pos);
    update();
    if (m_toolTipState != 1) {
        openVoteTooltip(pos);
        return;
    }
    QWidget* screen = tooltipArea();
    emit moveOverStar(screen->mapFromGlobal(mapToGlobal(pos)));
}

void DetailInfoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (!m_votingOn || !m_starRect.contains(pos))
        return;
    // The vote uses the same starAt() as the hover, so the stars lit under the pointer are the
    // ones given. The record is looked up by id again here, since no pointer to it is kept.
    const int stars = starAt(pos);
    bool voted = false;
    if (m_kind == StationKind) {
        if (cChannel* channel = Database::instance()->getChannel(m_id))
            voted = channel->rate(stars);
    } else if (m_kind == PodcastKind) {
        if (cPodcast* podcast = Database::instance()->getPodcast(m_id))
            voted = podcast->rate(stars);
    }
    if (voted)
        showBrowsePopup(tr("TEXT_POPUP_VOTE_OK_TITEL"), tr("TEXT_POPUP_VOTE_OK_TEXT"), window());
    // Reads the rating again whether or not the vote was taken, so the stars show what the record
    // holds now.
    setVoting(true, m_kind);
}

void DetailInfoWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0, m_background);
    if (!m_votingOn)
        return;
    // Painted in layers: the empty strip, the average over it, and the hovered stars on top, so
    // the listener's choice covers the average. The average is capped at five, which keeps the
    // part within the picture.
    SkinAtlas::instance()->draw(&painter, m_starRect.left(), m_starRect.top(),
                                SkinPicture::StarsEmpty);
    if (m_average > 0)
        drawStarPart(&painter, m_starRect.topLeft(), SkinPicture::StarsFull,
                     qMin(m_average, StarCount));
    if (m_hoveredStars > 0)
        drawStarPart(&painter, m_starRect.topLeft(), SkinPicture::StarsHover, m_hoveredStars);
}

void DetailInfoWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    buildBackground();
}
