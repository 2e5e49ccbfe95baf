#pragma once

#include "registeredhost.h"

#include <QObject>
#include <QString>
#include <QStringList>

class HoverWidget;
class QUrl;
class QWidget;
class cChannelPlayer;

// What the player panel, its floating pieces and the playback controller need of the layers
// above the widget kit (the window itself is WindowHost's): the controller and its level and time
// sources for the panel, the browse screen's detail and hover panels, the shell's keeping of the
// main player, the application's end, a channel update, the file dialog and the desktop's link
// handler. The main window registers one host at start-up; tests register their own. Every
// operation has a working or harmless default, so a host overrides only what it has.
class PlayerPanelHost : public QObject, public RegisteredHost<PlayerPanelHost>
{
    Q_OBJECT
public:
    explicit PlayerPanelHost(QObject* parent = nullptr) : QObject(parent) {}

    // instance() and setInstance(): a host that is destroyed unregisters itself.

    // The playback controller: an object with the slots on_btn_pressed() (reads the element
    // id of the sending Button) and OnVolumeChanged(int). Null: buttons and volume stay
    // unconnected.
    virtual QObject* playerControl() const { return nullptr; }
    // The loudspeaker sink: an object with the signal SpectrumChanged(int x 10). The level
    // meter is connected to it queued; a slot setLevelsWanted(bool), where the sink has one,
    // hears whether the meter is on screen (called on the GUI thread).
    virtual QObject* audioOutput() const { return nullptr; }
    // The source of the playing position on the GUI thread: an object with the signal
    // TimeChanged(int position, int duration), emitted from the controller's queued time
    // handler. The time bar is connected to it queued.
    virtual QObject* timeSource() const { return nullptr; }

    // Hands an id to the detail view currently shown in the content area.
    virtual void setDetailId(int /*id*/) {}
    // The option hover panel of the playing item, by play type (0 station, 1 broadcast,
    // 3 podcast, 4 station without record); null for a type without a panel.
    virtual HoverWidget* createHoverWidget(int /*playType*/, int /*id*/, QWidget* /*parent*/)
    {
        return nullptr;
    }

    // The main player changed: the main window keeps it as its channel player.
    virtual void setChannelPlayer(cChannelPlayer*) {}
    // Connects the main window's end-of-program notice to the player's
    // slotApplicationTerminates(). Called on the player's thread.
    virtual void connectApplicationClosing(cChannelPlayer*) {}
    // A channel without data or streams: the main window fetches it and plays it once it has
    // streams.
    virtual void requestChannelUpdate(int /*channelId*/) {}

    // The files the user picked; the default is the system's file dialog over the main window.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& folder,
                                         const QString& filter);
    // Opens a link or a local document with the desktop's handler.
    virtual void openUrl(const QUrl& url);
};
