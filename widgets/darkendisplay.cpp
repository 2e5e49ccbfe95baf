#include "darkendisplay.h"

#include "skinatlas.h"
#include "windowshape.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>

namespace
{
const QColor VeilColour(255, 255, 255, 130);

bool fits(const QSize& dialog, const QSize& room)
{
    return dialog.width() <= room.width() && dialog.height() <= room.height();
}
} // namespace

DarkenDisplay::DarkenDisplay(QWidget* parent) : QWidget(parent)
{
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { keepFocus(now); });
}

DarkenDisplay::~DarkenDisplay()
{
    // The focus moves while QWidget's destructor deletes the children: no call may reach the
    // members destroyed by then.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // A window that grew for the dialog returns to its size, unless it was resized since.
    QWidget* window = parentWidget();
    if (window && m_sizeBeforeGrowing.isValid() && window->size() == m_grownSize)
        window->resize(m_sizeBeforeGrowing);
}

void DarkenDisplay::cover(QWidget* host)
{
    m_host = host;
    setAttribute(Qt::WA_DeleteOnClose);
    if (host) {
        QWidget* window = host->window();
        setParent(window);
        // The veil goes with its host, and follows the host's and the window's size.
        connect(host, &QObject::destroyed, this, [this] { delete this; });
        host->installEventFilter(this);
        if (window != host)
            window->installEventFilter(this);
    } else {
        // Without a host the dialog gets a window of its own.
        WindowShape::makeTopLevel(this, Qt::Dialog);
    }
    place();
    raise();
    show();
}

void DarkenDisplay::makeRoomFor(const QSize& dialog)
{
    m_dialogSize = dialog;
    QWidget* window = m_host ? m_host->window() : nullptr;
    if (window && window != this && !fits(dialog, m_host->size())) {
        const QSize needed = dialog + QSize(2 * Margin, 2 * Margin);
        if (!fits(needed, window->size())) {
            const QSize grown = window->size().expandedTo(needed).boundedTo(window->maximumSize());
            if (!m_sizeBeforeGrowing.isValid())
                m_sizeBeforeGrowing = window->size();
            m_grownSize = grown;
            window->resize(grown);
        }
    }
    place();
}

void DarkenDisplay::place()
{
    QWidget* host = m_host;
    if (!host) {
        resize(m_dialogSize.expandedTo(QSize(1, 1)));
        return;
    }
    QWidget* window = host->window();
    m_coversWindow = window == host || !fits(m_dialogSize, host->size());
    if (m_coversWindow)
        setGeometry(window->rect());
    else
        setGeometry(QRect(host->mapTo(window, QPoint(0, 0)), host->size()));
    buildVeil();
    emit placed();
}

bool DarkenDisplay::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        if (watched == m_host || (m_host && watched == m_host->window()))
            place();
    return QWidget::eventFilter(watched, event);
}

QBitmap DarkenDisplay::shape(const QSize& size)
{
    // Set bits (black) are inside the shape.
    QImage bits(size, QImage::Format_MonoLSB);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    bits.fill(1);
    const SkinAtlas* atlas = SkinAtlas::instance();
    // Leaves out the fully transparent pixels of a corner picture.
    auto cut = [&](int id, int left, int top) {
        const QImage outside = atlas->inverseMask(id).toImage();
        for (int y = 0; y < outside.height(); ++y)
            for (int x = 0; x < outside.width(); ++x)
                if (qGray(outside.pixel(x, y)) < 128 && bits.valid(left + x, top + y))
                    bits.setPixel(left + x, top + y, 0);
    };
    const int w = size.width();
    const int h = size.height();
    cut(SkinPicture::CornerTopLeft, 0, 0);
    cut(SkinPicture::CornerTopRight, w - atlas->width(SkinPicture::CornerTopRight), 0);
    cut(SkinPicture::CornerBottomLeft, 0, h - atlas->height(SkinPicture::CornerBottomLeft));
    cut(SkinPicture::CornerBottomRight, w - atlas->width(SkinPicture::CornerBottomRight),
        h - atlas->height(SkinPicture::CornerBottomRight));
    return QBitmap::fromImage(bits);
}

void DarkenDisplay::buildVeil()
{
    m_veil = QPixmap(size().expandedTo(QSize(1, 1)));
    m_veil.fill(VeilColour);
    m_veil.setMask(shape(m_veil.size()));
    update();
}

void DarkenDisplay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_veil.size() != size())
        buildVeil();
}

QWidget* DarkenDisplay::nextFocus(QWidget* from, bool next) const
{
    // The window's focus chain is a ring through every widget in it.
    QWidget* widget = from;
    for (;;) {
        widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (!widget || widget == from)
            return nullptr;
        if (isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
            !widget->focusProxy() && (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            return widget;
    }
}

bool DarkenDisplay::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from))
        from = this;
    if (QWidget* to = nextFocus(from, next))
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Nothing outside the veil takes the focus, also when nothing inside does.
    return true;
}

void DarkenDisplay::keepFocus(QWidget* now)
{
    if (!now || !isVisible())
        return;
    if (isAncestorOf(now)) {
        m_lastFocus = now;
        return;
    }
    QWidget* window = parentWidget();
    if (!m_coversWindow || !window || now->window() != window->window())
        return;
    // Only the topmost veil over the window holds the keyboard.
    const QList<DarkenDisplay*> veils =
        window->findChildren<DarkenDisplay*>(Qt::FindDirectChildrenOnly);
    for (auto veil = veils.crbegin(); veil != veils.crend(); ++veil) {
        if ((*veil)->isVisible() && (*veil)->coversWindow()) {
            if (*veil != this)
                return;
            break;
        }
    }
    // Moving the focus announces a change again: the first answer stands.
    static bool moving = false;
    if (moving)
        return;
    QWidget* back = m_lastFocus && m_lastFocus->isVisible() ? m_lastFocus.data() : nullptr;
    if (!back)
        back = nextFocus(this, true);
    if (!back)
        return;
    moving = true;
    back->setFocus(Qt::OtherFocusReason);
    moving = false;
}

void DarkenDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_veil);
}
