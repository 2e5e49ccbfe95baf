#include "darkendisplay.h"

#include "popuphost.h"
#include "skinatlas.h"

#include <QImage>
#include <QPainter>

namespace
{
enum CornerPicture { TopLeft = 201, BottomLeft = 202, TopRight = 203, BottomRight = 204 };
const QColor VeilColour(255, 255, 255, 130);
} // namespace

DarkenDisplay::DarkenDisplay(QWidget* parent) : QWidget(parent)
{
    if (PopupHost* popupHost = PopupHost::instance())
        connect(popupHost, &PopupHost::windowMoved, this, &DarkenDisplay::onParentWindowMoved);
}

void DarkenDisplay::cover(QWidget* host)
{
    setParent(host);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    m_host = host;
    if (host)
        setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
    buildVeil();
    show();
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
    cut(TopLeft, 0, 0);
    cut(TopRight, w - atlas->width(TopRight), 0);
    cut(BottomLeft, 0, h - atlas->height(BottomLeft));
    cut(BottomRight, w - atlas->width(BottomRight), h - atlas->height(BottomRight));
    return QBitmap::fromImage(bits);
}

void DarkenDisplay::buildVeil()
{
    m_veil = QPixmap(size().expandedTo(QSize(1, 1)));
    m_veil.fill(VeilColour);
    m_veil.setMask(shape(m_veil.size()));
    update();
}

void DarkenDisplay::onParentWindowMoved(const QPoint&)
{
    if (m_host)
        move(m_host->mapToGlobal(QPoint(0, 0)));
}

void DarkenDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_veil);
}
