#include "playeroptionbrowser.h"

#include "button.h"
#include "skinatlas.h"

#include <QPainter>

namespace
{
// Frame pictures (top, middle, bottom) and their shapes.
constexpr int kTopPicture = 194;
constexpr int kMiddlePicture = 196;
constexpr int kBottomPicture = 195;
constexpr int kTopShape = 197;
constexpr int kMiddleShape = 199;
constexpr int kBottomShape = 198;
constexpr int kOptionButtonPicture = 100;
// The option button's distance from the bottom edge.
constexpr int kButtonBottomMargin = 4;
} // namespace

PlayerOptionBrowser::PlayerOptionBrowser(QWidget* parent)
    : QWidget(parent), m_optionButton(new Button(kOptionButtonPicture, this))
{
    m_optionButton->setToggle(true);
    connect(m_optionButton, &Button::clicked, this, &PlayerOptionBrowser::onOptionButton);
    const SkinAtlas* atlas = SkinAtlas::instance();
    resize(atlas->width(kTopPicture), atlas->height(kTopPicture) + atlas->height(kBottomPicture));
}

void PlayerOptionBrowser::setPositions(int collapsedHeight, int expandedHeight)
{
    m_collapsedHeight = collapsedHeight;
    m_expandedHeight = qMax(collapsedHeight, expandedHeight);
    setAnimationPos(height());
}

void PlayerOptionBrowser::setAnimationPos(int height)
{
    resize(width(), qBound(m_collapsedHeight, height, m_expandedHeight));
}

void PlayerOptionBrowser::setCollapsed(bool collapsed)
{
    setAnimationPos(collapsed ? m_collapsedHeight : m_expandedHeight);
    const int state = m_optionButton->state();
    const bool open = m_optionButton->isChecked();
    if (open == collapsed)
        m_optionButton->setState(state ^ Button::Checked);
}

void PlayerOptionBrowser::onOptionButton()
{
    // The button has already flipped its checked bit: checked means open.
    setAnimationPos(m_optionButton->isChecked() ? m_expandedHeight : m_collapsedHeight);
}

void PlayerOptionBrowser::drawFrame(QPainter* painter, int top, int middle, int bottom) const
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    const int topHeight = atlas->height(top);
    const int bottomHeight = atlas->height(bottom);
    atlas->draw(painter, 0, 0, top);
    const int middleHeight = height() - topHeight - bottomHeight;
    if (middleHeight > 0)
        atlas->drawStretched(painter, 0, topHeight, width(), middleHeight, middle);
    atlas->draw(painter, 0, height() - bottomHeight, bottom);
}

QPixmap PlayerOptionBrowser::shapePicture() const
{
    QPixmap picture(size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawFrame(&painter, kTopShape, kMiddleShape, kBottomShape);
    return picture;
}

void PlayerOptionBrowser::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter, kTopPicture, kMiddlePicture, kBottomPicture);
}

void PlayerOptionBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_optionButton->move((width() - m_optionButton->width()) / 2,
                         height() - m_optionButton->height() - kButtonBottomMargin);
    emit MaskChanged();
}
