#pragma once

#include "registeredhost.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class PlayerView;
class QUrl;
class QWidget;
class cChannelPlayer;

// What the playback controller needs of the shell: its main player, the application's end, a
// channel update, the file dialog and the desktop's link handler (the window itself is
// WindowHost's). The main window
// registers one host at start-up; tests register their own. Every operation has a working or
// harmless default, so a host overrides only what it has.
class PlayerControlHost : public RegisteredHost<PlayerControlHost>
{
public:
    virtual ~PlayerControlHost() = default;

    // The main player changed: the main window keeps it as its channel player.
    virtual void setChannelPlayer(cChannelPlayer*) {}
    // Connects the main window's end-of-program notice to the player's
    // slotApplicationTerminates(). Called on the player's thread.
    virtual void connectApplicationClosing(cChannelPlayer*) {}
    // A channel without data or streams: the main window fetches it and plays it once it has
    // streams.
    virtual void requestChannelUpdate(int /*channelId*/) {}

    // The files the user picked; the default is the system's file dialog.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& folder,
                                         const QString& filter);
    // Opens a link or a local document with the desktop's handler.
    virtual void openUrl(const QUrl& url);
};
