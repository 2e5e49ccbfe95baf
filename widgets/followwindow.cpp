#include "followwindow.h"

#include "playerviewhost.h"

followWindow::followWindow(QWidget* parent) : QWidget(parent), m_followed(parent)
{
    if (PlayerViewHost* host = PlayerViewHost::instance()) {
        connect(host, &PlayerViewHost::windowMoved, this, &followWindow::onParentWindowMoved);
        host->addToIndependentChildWidgets(this);
    }
}

followWindow::~followWindow()
{
    if (PlayerViewHost* host = PlayerViewHost::instance())
        host->removeFromIndependentChildWidgets(this);
}

void followWindow::initFollow()
{
    // Read before it becomes a window: afterwards pos() is a screen position.
    const QPoint inParent = pos();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    m_offsetX = inParent.x();
    m_offsetY = inParent.y();
}

void followWindow::moveWithParent(int x, int y)
{
    if (!m_offsetComplete) {
        if (m_followed) {
            m_offsetX += m_followed->x();
            m_offsetY += m_followed->y();
        }
        m_offsetComplete = true;
    }
    move(x + m_offsetX, y + m_offsetY);
    show();
}

void followWindow::onParentWindowMoved(QPoint position)
{
    moveWithParent(position.x(), position.y());
}

void followWindow::onChangeGeometrie(QRect rect)
{
    setGeometry(rect);
}
