#pragma once

#include "linkswindow.h"

#include <QObject>
#include <QPointer>

class LinksHandler;
class Player;

// The main window's side of "qlradio" links: the link handler's window (it brings the window up,
// asks and tells over it, hands navigation and details to the browse screen through the
// window's signals and holds links back until the window has been shown the first time, or
// start-up said it is done) and the scheme's registration with the desktop.
class PlayerLinksWindow : public QObject, public LinksWindow
{
    Q_OBJECT

public:
    explicit PlayerLinksWindow(Player* window);

    LinksHandler* handler() const { return m_handler; }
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* popupParent() const;

    Player* m_window;
    LinksHandler* m_handler;
    bool m_started = false;
};
