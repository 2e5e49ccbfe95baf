/*
 * Runs a button that slides open into a panel of icons and back. Enter, leave, press and the
 * parent's mouse moves go to HoverPresence, whose delays come back as delayStart() and
 * delayClose(); Tab opens the panel at once through focusInEvent(). One of two geometry animations
 * then moves it, and each running step lands in slotValueChanged(), which stores m_currentRect,
 * rebuilds background and mask and updates the icons. setup() has to come before any opening,
 * since it sets the rectangles and gives the animations their target.
 */
#include "hoverwidget.h"

#include "hoverpresence.h"
#include "label.h"
#include "safehtml.h"
#include "skinatlas.h"
#include "skinwidgethelpers.h"
#include "windowhost.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace
{
// The window shape of an image: every pixel but the pure black ones.
QBitmap cutBlack(const QImage& image)
{
    // In a QBitmap used as a mask, bit 1 keeps a pixel and bit 0 cuts it. The rows are read as
    // QRgb, so the image must have a 32-bit format, as the Format_RGB32 image from buildShape()
    // has; the alpha byte is ignored.
    QImage bits(image.size(), QImage::Format_MonoLSB);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            bits.setPixel(x, y, (line[x] & 0xffffff) == 0 ? 0 : 1);
    }
    return QBitmap::fromImage(bits);
}
} // namespace

HoverWidget::HoverWidget(QWidget* parent)
    : QWidget(parent), m_openAnimation(std::make_unique<QPropertyAnimation>()),
      m_closeAnimation(std::make_unique<QPropertyAnimation>()),
      m_presence(new HoverPresence(DelayMs, this))
{
    setPaletteColor(this, {QPalette::Window}, Qt::transparent);
    setAutoFillBackground(true);
    // A click or the pointer leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    connect(m_presence, &HoverPresence::openDue, this, &HoverWidget::delayStart);
    connect(m_presence, &HoverPresence::closeDue, this, &HoverWidget::delayClose);
    watchParent(parent);
}

HoverWidget::~HoverWidget()
{
    // The animations have no parent: stop them before the panel they move goes away.
    m_openAnimation->stop();
    m_closeAnimation->stop();
}

// Both rectangles share their right edge, so a panel opening sideways grows to the left. With x
// 100, a frame 30 wide and an open width of 200, the closed panel spans 100 to 129 and the open
// one -70 to 129. The picture holds five button frames side by side.
void HoverWidget::setup(int x, int y, int pictureId, int secondPictureId, int)
{
    m_pictureId = pictureId;
    m_secondPictureId = secondPictureId;
    if (secondPictureId != -1)
        m_openWidth = OptionPanelWidth;
    const SkinAtlas* atlas = SkinAtlas::instance();
    m_frameWidth = atlas->width(pictureId) / 5;
    m_frameHeight = atlas->height(pictureId);

    m_openRect = QRect(QPoint(x + m_frameWidth - m_openWidth, y),
                       QPoint(x + m_frameWidth - 1, y + m_frameHeight - 1));
    m_closedRect = QRect(x, y, m_frameWidth, m_frameHeight);

    for (QPropertyAnimation* animation : {m_closeAnimation.get(), m_openAnimation.get()}) {
        // Drops the connections of an earlier setup(), which would otherwise run each slot twice.
        animation->disconnect(this);
        animation->setTargetObject(this);
        animation->setPropertyName("geometry");
        animation->setDuration(AnimationMs);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(animation, &QPropertyAnimation::valueChanged, this, &HoverWidget::slotValueChanged);
    }
    connect(m_closeAnimation.get(), &QPropertyAnimation::finished, this, &HoverWidget::slotDelete);
    connect(m_openAnimation.get(), &QPropertyAnimation::finished, this,
            &HoverWidget::updateIconsEnabled);
    setAnimationRects();
}

void HoverWidget::setOpenHeight(int height)
{
    // A height no greater than the button's, a call before setup() or a panel that opens downward
    // already changes nothing; the icons would otherwise be shifted a second time.
    if (height <= m_frameHeight || m_closedRect.isNull() || opensDownward())
        return;
    m_openRect.setBottom(m_openRect.top() + height - 1);
    moveIconsBelowButton();
    setAnimationRects();
}

void HoverWidget::moveIconsBelowButton()
{
    // The row beside the button is cut out of a panel opening downward, so its icons go one button
    // height lower: with a button 30 high, from y 4 to y 34.
    for (Label* icon : std::as_const(m_icons))
        if (icon)
            icon->move(icon->pos() + QPoint(0, m_frameHeight));
}

void HoverWidget::setAnimationRects()
{
    // Besides giving the animations their ends, this snaps the panel shut, so that geometry,
    // m_currentRect and mask agree from the start.
    m_closeAnimation->setStartValue(m_openRect);
    m_closeAnimation->setEndValue(m_closedRect);
    m_openAnimation->setStartValue(m_closedRect);
    m_openAnimation->setEndValue(m_openRect);
    setGeometry(m_closedRect);
    m_currentRect = m_closedRect;
    buildShape();
}

bool HoverWidget::isOpening() const
{
    return m_openAnimation->state() == QAbstractAnimation::Running;
}

bool HoverWidget::isClosing() const
{
    return m_closeAnimation->state() == QAbstractAnimation::Running;
}

void HoverWidget::setIconsEnabled(bool enabled)
{
    // A focused icon that is disabled would hand the focus on as if by Tab, which opens the
    // panel again: take the focus back to the panel first.
    if (!enabled && focusWidget() && focusWidget() != this && hasFocusedIcon())
        setFocus(Qt::OtherFocusReason);
    for (Label* icon : m_icons)
        if (icon)
            icon->setEnabled(enabled);
}

void HoverWidget::updateIconsEnabled()
{
    // While the panel slides, its icons take no clicks unless the keyboard opened it. Callers must
    // have m_currentRect and the presence flags up to date before they call this.
    setIconsEnabled(m_presence->keyboardOpened() || (m_currentRect == m_openRect && !isClosing()));
}

void HoverWidget::open()
{
    // On its way open already (a click on the button before the hover delay ran out): the
    // running animation goes on.
    if (isOpening())
        return;
    // A closing slide stopped halfway leaves m_currentRect where it got to, and the opening starts
    // from there instead of jumping. Stopped before its end, the animation emits no finished
    // signal, so slotDelete() does not run.
    m_closeAnimation->stop();
    if (m_currentRect != m_openRect) {
        m_openAnimation->setStartValue(m_currentRect);
        m_openAnimation->start();
    }
    updateIconsEnabled();
}

void HoverWidget::retract()
{
    // Clears the keyboard's hold first; otherwise updateIconsEnabled() below would leave the icons
    // of a closing panel enabled.
    m_presence->closing();
    if (isOpening())
        m_openAnimation->stop();
    // A closed panel has nothing to retract.
    if (!isClosing() && m_currentRect != m_closedRect) {
        m_closeAnimation->setStartValue(m_currentRect);
        m_closeAnimation->start();
    }
    updateIconsEnabled();
}

int HoverWidget::addToolIcon(Label* label, int x, int y, const QString& tooltip, int iconPictureId)
{
    addIcon(label, x, y, tooltip, iconPictureId, SkinPicture::ToolHover, 5);
    // Returns the x for the next icon: with a hover picture 40 wide the step is 45, so an icon at
    // 10 puts the next at 55. The wider m_openWidth reaches m_openRect through setup() or
    // iconsReplaced(), so one of them has to follow.
    const int step = SkinAtlas::instance()->width(SkinPicture::ToolHover) + 5;
    m_openWidth += step;
    return x + step;
}

void HoverWidget::removeIcons()
{
    for (const QPointer<Label>& icon : std::as_const(m_icons)) {
        if (icon) {
            icon->hide();
            // Deleted from the event loop, so a signal of the icon itself may lead here.
            icon->deleteLater();
        }
    }
    m_icons.clear();
    // Back to the width without tool icons, from which addToolIcon() adds up again;
    // iconsReplaced() then applies the result.
    m_openWidth = m_secondPictureId != -1 ? OptionPanelWidth : ToolPanelWidth;
}

void HoverWidget::iconsReplaced()
{
    if (opensDownward())
        moveIconsBelowButton();
    // Has to be read before m_openRect changes, or an open panel would no longer be recognised and
    // would keep its old width. The right edge stays: with right 129 and a width of 245 the new
    // left is -115.
    const bool open = m_currentRect == m_openRect;
    m_openRect.setLeft(m_openRect.right() - m_openWidth + 1);
    m_closeAnimation->setStartValue(m_openRect);
    m_openAnimation->setEndValue(m_openRect);
    if (open) {
        setGeometry(m_openRect);
        m_currentRect = m_openRect;
        buildShape();
        emit animDisplayed();
    }
    updateIconsEnabled();
    update();
}

void HoverWidget::addOptionIcon(Label* label, int x, int y, const QString& tooltip,
                                int iconPictureId, int gap)
{
    addIcon(label, x, y, tooltip, iconPictureId, SkinPicture::OptionHover, gap);
}

void HoverWidget::addIcon(Label* label, int x, int y, const QString& tooltip, int iconPictureId,
                          int hoverPictureId, int gap)
{
    // A null label is skipped. Accepted ones are held as QPointer, so an icon deleted elsewhere
    // turns null in the list, which is why the loops over m_icons test each entry.
    if (!label)
        return;
    label->setClickable(true);
    label->setHoverPicture(hoverPictureId);
    label->move(x, y);
    label->setToolTip(plainToolTip(tooltip));
    label->setIcon(iconPictureId, 0, 5, gap, 200);
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::TabFocus);
    label->show();
    m_icons.append(label);
    connect(label, &Label::leaved, this, &HoverWidget::slotFocusLost);
}

void HoverWidget::setCornerPictures(int topRightId, int bottomRightId)
{
    if (topRightId == m_cornerTopRight && bottomRightId == m_cornerBottomRight)
        return;
    const SkinAtlas* atlas = SkinAtlas::instance();
    m_cornerTopRight = topRightId;
    m_cornerBottomRight = bottomRightId;
    // An id of -1 stands for no corner picture. The widths are stored because corners are placed
    // from the right edge at each animation step. Mask and background take new corners in at the
    // next buildShape().
    m_cornerTopRightWidth = topRightId == -1 ? 0 : atlas->width(topRightId);
    m_cornerBottomRightWidth = bottomRightId == -1 ? 0 : atlas->width(bottomRightId);
    update();
}

bool HoverWidget::hasFocusedIcon() const
{
    for (Label* icon : m_icons)
        if (icon && icon->hasFocus())
            return true;
    return false;
}

bool HoverWidget::keepsOpen() const
{
    return m_presence->keepsOpen(hasFocus() || hasFocusedIcon());
}

bool HoverWidget::drawnLit() const
{
    // isOpening() covers the start of a slide, when m_currentRect still equals the closed
    // rectangle. A closing panel stays lit until it has reached that rectangle.
    return m_presence->pointerInside() || m_currentRect != m_closedRect || isOpening();
}

bool HoverWidget::pointerReadOver() const
{
    if (!isVisible())
        return false;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    // An icon under the pointer counts as the panel. widgetAt() gives null where no widget of this
    // program is on top.
    return under && (under == this || isAncestorOf(under));
}

bool HoverWidget::covers(const QPoint& pos) const
{
    if (!isVisible() || !geometry().contains(pos))
        return false;
    // pos and geometry() are in the parent's coordinates, the mask in the panel's own: with the
    // panel at (100, 20), the point (110, 25) is tested as (10, 5). An empty mask means none is
    // set, so the whole rectangle counts.
    const QRegion shape = mask();
    return shape.isEmpty() || shape.contains(pos - geometry().topLeft());
}

bool HoverWidget::pointerOver() const
{
    return m_presence->pointerInside();
}

void HoverWidget::pointerAt(const QPoint& pos)
{
    if (covers(pos))
        pointerArrived();
    else
        pointerLeft();
}

void HoverWidget::pointerArrived()
{
    // Enter, press and the parent's moves can report the same arrival; the first one counts, and a
    // repaint follows a real change alone.
    if (m_presence->pointerArrived())
        update();
}

void HoverWidget::pointerLeft()
{
    if (m_presence->pointerLeft())
        update();
}

void HoverWidget::watchParent(QWidget* parent)
{
    // The filter leaves the old parent first, so that a panel moved to another parent no longer
    // reacts to mouse moves over the former one.
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = parent;
    if (parent)
        parent->installEventFilter(this);
}

void HoverWidget::slotFocusLost()
{
    if (!keepsOpen())
        retract();
}

void HoverWidget::closeByKey()
{
    retract();
    WindowHost* host = WindowHost::instance();
    if (QWidget* main = host ? host->mainWindow() : nullptr)
        main->activateWindow();
}

void HoverWidget::slotRetract()
{
    // Stops both delays before snapping shut, so none opens or closes the panel afterwards. A
    // pointer still over it stays noted as inside, so it has to leave and come back before
    // hovering opens the panel again.
    m_presence->reset();
    m_openAnimation->stop();
    m_closeAnimation->stop();
    setGeometry(m_closedRect);
    m_currentRect = m_closedRect;
    buildShape();
    updateIconsEnabled();
}

void HoverWidget::slotCloseWidget()
{
    slotRetract();
    hide();
    emit deleteIndex(m_index);
}

void HoverWidget::slotDelete()
{
    // Runs when the closing slide has ended. It deletes nothing itself: it repaints the button, no
    // longer lit unless the pointer is on it, and tells the listeners.
    update();
    emit deleteIndex(m_index);
    emit animCollapsed();
}

void HoverWidget::delayStart()
{
    if (!m_presence->pointerInside())
        return;
    // The one look at the screen per arrival: no window has come over the panel meanwhile, and
    // no leave went amiss.
    if (pointerReadOver())
        open();
    else
        pointerLeft();
}

void HoverWidget::delayClose()
{
    // A leave counts as the pointer gone even where the window system still reports the last
    // position it had over the panel (an X program whose pointer went to a Wayland window).
    if (m_presence->pointerInside()) {
        m_presence->pointerTakesOver();
        return;
    }
    if (!keepsOpen())
        retract();
}

void HoverWidget::slotValueChanged(const QVariant& value)
{
    // New start or end values are reported too: only the steps of a running animation count.
    if (!isOpening() && !isClosing())
        return;
    // The animation has already set the geometry; m_currentRect follows so that background and
    // mask are built for the same size.
    m_currentRect = value.toRect();
    buildShape();
    // The last steps of the easing may not move it any more: standing open, it takes clicks.
    updateIconsEnabled();
    emit animDisplayed();
}

bool HoverWidget::event(QEvent* event)
{
    // Esc inside the panel closes the panel, not what a window shortcut does with it.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Esc as an ordinary key press, which
        // keyPressEvent() turns into closeByKey().
        event->accept();
        return true;
    }
    switch (event->type()) {
    case QEvent::ParentChange:
        // Qt sends ParentChange after the move, so parentWidget() is the new parent here.
        watchParent(parentWidget());
        break;
    case QEvent::WindowDeactivate:
        // A window that came over the pointer took the keyboard and may have left no leave.
        if (m_presence->pointerInside() && !pointerReadOver())
            pointerLeft();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool HoverWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The parent's mouse positions are in its own coordinates, as covers() expects. They also tell
    // of a pointer over a cut-out part of the panel, where the parent gets the moves.
    if (watched == m_watchedParent) {
        if (event->type() == QEvent::MouseMove)
            pointerAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            pointerLeft();
    }
    return QWidget::eventFilter(watched, event);
}

void HoverWidget::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    pointerArrived();
}

void HoverWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    pointerLeft();
}

void HoverWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    // OtherFocusReason is what setIconsEnabled() uses to take the focus back from an icon;
    // reacting to it would reopen a panel that is just closing.
    if (reason == Qt::MouseFocusReason || reason == Qt::ActiveWindowFocusReason ||
        reason == Qt::OtherFocusReason)
        return;
    // The keyboard reaches the icons at once: no click can go astray while the panel slides.
    m_presence->keyboardOpens();
    // The keyboard flag must be set before this call: open() then enables the icons, and a
    // disabled icon could not take the focus below.
    open();
    for (Label* icon : m_icons)
        if (icon) {
            icon->setFocus(reason);
            break;
        }
}

void HoverWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // When the focus passes to an icon, Qt has moved it before this event arrives, so keepsOpen()
    // finds the focused icon and the panel stays.
    slotFocusLost();
}

void HoverWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit geometrieChanged(QRect(mapToGlobal(QPoint(0, 0)), size()));
}

QRect HoverWidget::buttonRect() const
{
    // Opening downward, a panel 200 wide with a button 30 wide has it at x 170; opening sideways,
    // the button is at x 0.
    const int x = opensDownward() ? width() - m_frameWidth : 0;
    return QRect(x, 0, m_frameWidth, m_frameHeight);
}

void HoverWidget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    pointerArrived();
}

void HoverWidget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    const QPoint pos = event->position().toPoint();
    // A click counts on release, and only on the button itself: childAt() rules out a release over
    // an icon.
    if (event->button() == Qt::LeftButton && !childAt(pos) && buttonRect().contains(pos))
        emit buttonClicked();
}

void HoverWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        closeByKey();
    else
        QWidget::keyPressEvent(event);
}

void HoverWidget::drawCorners(QPainter* painter, int w, int h) const
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    // The corners reach past the panel: for a panel 200 wide, a picture 20 wide starts at x 184
    // and runs 4 px over the right edge. The upper one begins 1 px above the top, the lower one
    // ends 3 px below the bottom.
    if (m_cornerTopRight != -1)
        atlas->draw(painter, w + 4 - m_cornerTopRightWidth, -1, m_cornerTopRight);
    if (m_cornerBottomRight != -1)
        atlas->draw(painter, w + 4 - m_cornerBottomRightWidth,
                    h + 3 - atlas->height(m_cornerBottomRight), m_cornerBottomRight);
}

void HoverWidget::buildShape()
{
    const SkinAtlas* atlas = SkinAtlas::instance();
    // At least one pixel each way, so that the painters below have a real image to draw on.
    const int w = qMax(1, m_currentRect.width());
    const int h = qMax(1, m_currentRect.height());

    m_background = QPixmap(w, h);
    m_background.fill(isPlayerOptionWidget() ? Qt::transparent : Qt::white);

    QImage source;
    if (m_secondPictureId == -1) {
        source = QImage(w, h, QImage::Format_RGB32);
        // Almost black but not pure black, so cutBlack() keeps the whole area; pure black here
        // would cut it all away.
        source.fill(QColor(1, 1, 1));
    } else {
        // Transparent pixels of the shape picture become black and are cut out below.
        const QImage alpha =
            atlas->picture(m_secondPictureId).convertToFormat(QImage::Format_ARGB32);
        source = QImage(alpha.size(), QImage::Format_RGB32);
        for (int y = 0; y < alpha.height(); ++y)
            for (int x = 0; x < alpha.width(); ++x) {
                // Alpha becomes a grey level, so a pixel with alpha 0 is cut while one with alpha
                // 1 already stays.
                const int a = qAlpha(alpha.pixel(x, y));
                source.setPixel(x, y, qRgb(a, a, a));
            }
    }

    QImage shape(w, h, QImage::Format_RGB32);
    shape.fill(Qt::white);
    {
        QPainter painter(&shape);
        // The shape is stretched in three layers. With a source 200 wide and w 300, columns 0 to 6
        // stay at the left, column 7 fills the middle, and the part from column 5 on is laid flush
        // right, from x 105 to 299. In a panel narrower than the source, the right part covers the
        // rest and loses its own left side.
        painter.drawImage(0, 0, source);
        if (source.width() > 7 && w > 7)
            painter.drawImage(QRect(7, 0, w - 7, h), source, QRect(7, 0, 1, source.height()));
        if (source.width() > 5)
            painter.drawImage(QPoint(w + 5 - source.width(), 0), source,
                              QRect(5, 0, source.width() - 5, source.height()));
        const auto drawCornerMask = [&](int id, int x, int y) {
            if (id == -1)
                return;
            const QBitmap cut = atlas->mask(id);
            if (!cut.isNull()) {
                // A QBitmap is drawn with its set bits in the pen colour, so those pixels turn
                // black and drop out of the mask.
                painter.setPen(Qt::black);
                painter.drawPixmap(x, y, cut);
            }
        };
        drawCornerMask(m_cornerTopRight, w + 4 - m_cornerTopRightWidth, -1);
        if (m_cornerBottomRight != -1)
            drawCornerMask(m_cornerBottomRight, w + 4 - m_cornerBottomRightWidth,
                           h + 3 - atlas->height(m_cornerBottomRight));
        // Opening downward, the panel leaves the row beside its button to what lies there.
        if (opensDownward() && h > m_frameHeight)
            painter.fillRect(0, 0, w - m_frameWidth, m_frameHeight, Qt::black);
    }
    m_shape = QPixmap::fromImage(shape);
    m_mask = cutBlack(shape);
    // The mask limits mouse input as well as painting: clicks on cut-out parts go to what lies
    // beneath.
    setMask(m_mask);

    // Column 7 of the button's lit frame is stretched into the panel's fill. With a button 30 wide
    // and w 200 it covers x 30 to 199 when opening sideways; a closed panel, w 30, gets none.
    const QImage hover = atlas->pictureFrame(m_pictureId, 1);
    QPainter painter(&m_background);
    // The button sits at the left end of a panel opening sideways, at the top right of one
    // opening downward.
    const int fillFrom = opensDownward() ? 0 : m_frameWidth;
    if (!hover.isNull() && hover.width() > 7 && w > fillFrom)
        painter.drawImage(QRect(fillFrom, 0, w - fillFrom, h), hover,
                          QRect(7, 0, 1, hover.height()));
    drawCorners(&painter, w, h);
}

void HoverWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
    const SkinAtlas* atlas = SkinAtlas::instance();
    const int frame = drawnLit() ? 1 : 0;
    if (isPlayerOptionWidget()) {
        const QPoint button = opensDownward() ? QPoint(width() - m_frameWidth, 0) : QPoint(0, 0);
        atlas->drawFrame(&painter, button.x(), button.y(), m_pictureId, frame);
        return;
    }
    atlas->drawFrame(&painter, 0, 0, m_pictureId, frame);
    // Drawn again over the button frame, which would otherwise hide the background's corners where
    // the two overlap, as in a closed panel.
    drawCorners(&painter, width(), height());
}
