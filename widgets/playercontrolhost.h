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

// What the playback controller needs of the main window and the browse screen. The main window
// registers one host at start-up; tests register their own. Every operation has a working or
// harmless default, so a host overrides only what it has.
class PlayerControlHost : public RegisteredHost<PlayerControlHost>
{
public:
    virtual ~PlayerControlHost() = default;

    // The main window's player panel and the window itself; null when there is none.
    virtual PlayerView* playerView() const { return nullptr; }
    virtual QWidget* mainWindow() const { return nullptr; }

    // The main player changed: the main window keeps it as its channel player.
    virtual void setChannelPlayer(cChannelPlayer*) {}
    // Connects the main window's end-of-program notice to the player's
    // slotApplicationTerminates(). Called on the player's thread.
    virtual void connectApplicationClosing(cChannelPlayer*) {}
    // A channel without data or streams: the main window fetches it and plays it once it has
    // streams.
    virtual void requestChannelUpdate(int /*channelId*/) {}
    virtual void minimize() {}
    virtual void closeMainWindow() {}
    // Shows the browse screen when hidden, hides it when shown.
    virtual void toggleExtraScreen() {}
    // Repaints the browse screen (an episode was marked heard).
    virtual void updateExtraScreen() {}

    // A question popup over the main window; the id of the chosen answer, 0 when it was
    // closed without one. The default shows a PlayerPopup of kind 4 and waits for it.
    virtual int askQuestion(const QString& title, const QString& text,
                            const QList<QPair<int, QString>>& answers);
    // A notice popup of the given kind that closes by itself.
    virtual void showNotice(const QString& title, const QString& text, int kind);
    // A message that stays until the listener closes it with its OK answer; the rest of the
    // program goes on meanwhile.
    virtual void showMessage(const QString& title, const QString& text);
    // The files the user picked; the default is the system's file dialog.
    virtual QStringList getOpenFileNames(const QString& caption, const QString& folder,
                                         const QString& filter);
    // Opens a link or a local document with the desktop's handler.
    virtual void openUrl(const QUrl& url);
};
