/*
 * A child panel that raises itself over its siblings and takes the geometry it is handed.
 */
#include "followwindow.h"

followWindow::followWindow(QWidget* parent) : QWidget(parent) {}

void followWindow::initFollow()
{
    setAttribute(Qt::WA_DeleteOnClose);
    raise();
}

void followWindow::onChangeGeometrie(QRect rect)
{
    setGeometry(rect);
}
