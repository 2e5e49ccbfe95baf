#include "bubblepopup.h"

#include "label.h"
#include "skinatlas.h"
#include "skinframe.h"
#include "windowhost.h"
#include "windowshape.h"

#include <QPainter>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

BubblePopup::BubblePopup(bool compact, const QString& text, QWidget* parent, int width)
    : QWidget(parent), m_html("<html><body>" + text + "</body></html>"), m_compact(compact),
      m_fontIndex(compact ? 39 : 38)
{
    // A window of its own even with a parent (openers place it in screen coordinates), kept
    // above the main window.
    WindowShape::makeTopLevel(this, Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);

    if (WindowHost* host = WindowHost::instance()) {
        if (const QWidget* window = host->mainWindow()) {
            m_windowPos = window->pos();
            m_windowKnown = true;
        }
        connect(host, &WindowHost::windowMoved, this, &BubblePopup::onParentWindowMoved);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 9, 11, 11);
    m_label = new Label(m_fontIndex, QString(), this);
    m_label->setTextFormat(Qt::RichText);
    m_label->setText(m_html);
    m_label->setWordWrap(true);
    m_label->setFixedWidth(width - 22);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_label);
    layout->addItem(new QSpacerItem(1, 1, QSizePolicy::Fixed, QSizePolicy::Expanding));

    resize(width, m_label->sizeHint().height() + 30);
    m_background = paintBackground();
    WindowShape::applyShape(this, m_background);
    show();
}

QPixmap BubblePopup::paintBackground() const
{
    // The compact set is 226..234, the other 217..225, in the same order.
    const int first = m_compact ? SkinPicture::CompactBubbleTopLeft : SkinPicture::BubbleTopLeft;
    SkinFrame frame;
    frame.topLeft = first;
    frame.bottomLeft = first + 1;
    frame.topRight = first + 2;
    frame.bottomRight = first + 3;
    frame.left = first + 4;
    frame.right = first + 5;
    frame.top = first + 6;
    frame.bottom = first + 7;
    frame.middle = first + 8;
    return paintSkinFrame(size(), frame);
}

void BubblePopup::onParentWindowMoved(const QPoint& pos)
{
    // Keeps its place beside the help button: moves by as much as the main window did.
    if (m_windowKnown)
        move(this->pos() + pos - m_windowPos);
    m_windowPos = pos;
    m_windowKnown = true;
}

void BubblePopup::slotClosePopup()
{
    QTimer::singleShot(5, this, &QWidget::close);
}

void BubblePopup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}
