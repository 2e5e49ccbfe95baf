#pragma once

#include "windowhost.h"

#include <QTreeWidget>
#include <QWidget>

#include <memory>

// A host made of plain widgets: a main window holding the content area and the navigation
// tree. Registers itself while it lives.
class PlainHost : public WindowHost
{
public:
    PlainHost()
    {
        window->setGeometry(100, 80, 800, 600);
        content->setGeometry(200, 40, 560, 520);
        tree->setGeometry(0, 40, 200, 520);
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList() << "entry"));
        window->show();
        setInstance(this);
    }
    ~PlainHost() override { setInstance(nullptr); }

    QWidget* mainWindow() const override { return window.get(); }
    QWidget* contentArea() const override { return content; }
    QTreeWidget* navigationTree() const override { return tree; }

    // Moves the main window and tells the widgets, as the shell does.
    void moveWindow(const QPoint& pos)
    {
        window->move(pos);
        emit windowMoved(pos);
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QWidget* content = new QWidget(window.get());
    QTreeWidget* tree = new QTreeWidget(window.get());
};
