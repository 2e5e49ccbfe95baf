#pragma once

#include "registeredhost.h"

#include <QObject>
#include <QPoint>
#include <QRect>

class PlayerView;
class QTreeWidget;
class QWidget;

// The main window as the widget kit and the screens above it see it: the window itself, its
// content area and child panels, its moves, minimising and closing. The shell registers one
// host at start and forwards the main window's moves and the content area's resizes through its
// signals; tests register their own. Without a host the widgets place themselves on their parent
// alone and the window calls do nothing.
class WindowHost : public QObject, public RegisteredHost<WindowHost>
{
    Q_OBJECT
public:
    explicit WindowHost(QObject* parent = nullptr) : QObject(parent) {}

    // instance() and setInstance(): a host that is destroyed unregisters itself.

    // The main window; popups on it open higher up. Null when there is none.
    virtual QWidget* mainWindow() const { return nullptr; }
    // The content area's host widget: parent of dialogs, list popups, first-help panels and the
    // navigation buttons. Null when there is none.
    virtual QWidget* contentArea() const { return nullptr; }
    // Where popups must not lie, in global coordinates (the first-start wizard while it is
    // open); invalid when nothing is kept clear.
    virtual QRect keptClear() const { return QRect(); }
    // The content area's navigation tree; a click in it closes an open dialog.
    virtual QTreeWidget* navigationTree() const { return nullptr; }
    // The main window's player panel; null when there is none.
    virtual PlayerView* playerView() const { return nullptr; }
    // The panels changed: the window orders its tab chain again.
    virtual void updateTabOrder() {}
    virtual void minimize() {}
    virtual void closeMainWindow() {}
    // Shows the browse screen when hidden, hides it when shown.
    virtual void toggleExtraScreen() {}
    // Repaints the browse screen (an episode was marked heard).
    virtual void updateExtraScreen() {}

signals:
    // The main window moved to `pos` (global).
    void windowMoved(const QPoint& pos);
    // The content area changed its size.
    void contentResized();
    // What keptClear() gives has changed (the wizard closed).
    void keptClearChanged();
};
