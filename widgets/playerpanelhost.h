#pragma once

#include "registeredhost.h"

#include <QObject>
#include <QString>
#include <QStringList>

class HoverWidget;
class QUrl;
class QWidget;

// What the player panel, its floating pieces and its presenter need of the layers above the
// widget kit (the window itself is WindowHost's): the browse screen's detail and hover panels,
// the file dialog and the desktop's link handler. The playback controller is handed to the
// panel (PlayerView::setPlayerControl()), not found here. The main window
// registers one host at start-up; tests register their own. Every operation has a working or
// harmless default, so a host overrides only what it has.
class PlayerPanelHost : public QObject, public RegisteredHost<PlayerPanelHost>
{
    Q_OBJECT
public:
    explicit PlayerPanelHost(QObject* parent = nullptr) : QObject(parent) {}

    // instance() and setInstance(): a host that is destroyed unregisters itself.

    // Hands an id to the detail view currently shown in the content area.
    virtual void setDetailId(int /*id*/) {}
    // The option hover panel of the playing item, by play type (0 station, 1 broadcast,
    // 3 podcast, 4 station without record); null for a type without a panel.
    virtual HoverWidget* createHoverWidget(int /*playType*/, int /*id*/, QWidget* /*parent*/)
    {
        return nullptr;
    }

    // The files the user picked; the default is the system's file dialog over the main window.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& folder,
                                         const QString& filter);
    // Opens a link or a local document with the desktop's handler; false when the desktop has
    // none that could be started.
    virtual bool openUrl(const QUrl& url);
};
