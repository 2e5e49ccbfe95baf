#pragma once

#include "linkswindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

class LinksHandler;
class PlayerControl;
class QWidget;
class WindowParts;

// The main window's side of "qlradio" links: the link handler's window (it brings the window up,
// asks and tells over it, hands navigation, details and podcast notices on by its signals and
// holds links back until the window has been shown the first time, or start-up said it is
// done) and the scheme's registration with the desktop for the player `playerName`.
class PlayerLinksWindow : public QObject, public LinksWindow
{
    Q_OBJECT

public:
    PlayerLinksWindow(QWidget* window, const WindowParts* parts, const QString& playerName);

    LinksHandler* handler() const { return m_handler; }
    // What links that play go through.
    void setPlayerControl(PlayerControl* control);
    // Start-up has finished: waiting links run.
    void setStarted();
    // Makes this program the desktop's handler of the links; writes only what changed.
    void registerProtocol();

    bool isStarted() const override { return m_started; }
    void bringToFront() override;
    void confirm(const QString& title, const QString& text,
                 const std::function<void(bool)>& done) override;
    void notify(const QString& title, const QString& text, int kind) override;
    bool hasNavigation() const override;
    void navigate(int topId, int menuId) override;
    void showBroadcast(int broadcastId) override;
    void setSplashTimer(int seconds) override;
    void pressRecordButton() override;
    void podcastInserted() override;
    void podcastFailed() override;

signals:
    // The window must show normal again (from the tray or minimised).
    void restoreRequested();
    void navigationRequested(int topId, int menuId);
    void broadcastRequested(int broadcastId);
    void splashTimerRequested(int seconds);
    void podcastWasInserted();
    void podcastInsertFailed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* popupParent() const;

    QWidget* m_window;
    const WindowParts* m_parts;
    QString m_playerName;
    LinksHandler* m_handler;
    bool m_started = false;
};
