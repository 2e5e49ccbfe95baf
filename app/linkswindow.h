#pragma once

#include <QString>

#include <functional>

// What the link handler needs of the main window: bringing it up, questions and notices, the
// browse screen's navigation and details, the splash and the record button. The main window
// implements it; tests give their own.
class LinksWindow
{
public:
    virtual ~LinksWindow() = default;

    // Start-up has finished: links run at once instead of waiting in the queue.
    virtual bool isStarted() const = 0;
    // Restores the window from the tray or the task bar, raises and activates it.
    virtual void bringToFront() = 0;
    // A yes/no question over the window; done gets true for yes, later (the call returns at
    // once).
    virtual void confirm(const QString& title, const QString& text,
                         const std::function<void(bool)>& done) = 0;
    // A notice popup of a kind that closes by itself (0 information, 5 failure).
    virtual void notify(const QString& title, const QString& text, int kind) = 0;
    // The browse screen's navigation tree exists.
    virtual bool hasNavigation() const = 0;
    // Selects an entry of the navigation tree.
    virtual void navigate(int topId, int menuId) = 0;
    // Shows the details of a broadcast (a while after a planned recording was made).
    virtual void showBroadcast(int broadcastId) = 0;
    virtual void setSplashTimer(int seconds) = 0;
    // Presses the player panel's record button, as the listener would.
    virtual void pressRecordButton() = 0;
    // A podcast subscribed by link was read (or failed).
    virtual void podcastInserted() = 0;
    virtual void podcastFailed() = 0;
};
