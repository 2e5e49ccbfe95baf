#pragma once

#include "registeredhost.h"

#include <QObject>
#include <QPoint>

class QTreeWidget;
class QWidget;

// What the dialog frame, the popups and the style need of the main window and the browse
// screen. The shell registers one host at start and forwards the main window's moves and the
// content area's resizes through its signals; without a host the widgets place themselves
// on their parent alone.
class PopupHost : public QObject, public RegisteredHost<PopupHost>
{
    Q_OBJECT
public:
    explicit PopupHost(QObject* parent = nullptr) : QObject(parent) {}

    // instance() and setInstance(): a host that is destroyed unregisters itself.

    // The main window; popups on it open higher up.
    virtual QWidget* mainWindow() const = 0;
    // The content area's host widget: parent of dialogs, list popups and first-help panels.
    virtual QWidget* contentArea() const = 0;
    // The content area's navigation tree; a click in it closes an open dialog.
    virtual QTreeWidget* navigationTree() const = 0;

signals:
    // The main window moved to `pos` (global).
    void windowMoved(const QPoint& pos);
    // The content area changed its size.
    void contentResized();
};
