#pragma once

#include <QObject>

class Player;
class PlayerExtraScreen;
class QWidget;

// The web panel's ties to the main window: its mask changes reshape the window, the browse
// screen's lists end where its shown part begins, and it follows the screen's height and width.
class PlayerWebPanel : public QObject
{
    Q_OBJECT
public:
    explicit PlayerWebPanel(Player* window);

    // The window's web panel was replaced (either may be null).
    void replace(QWidget* previous, QWidget* panel);
    // The browse screen the panel lies over.
    void followScreen(PlayerExtraScreen* screen);

private:
    Player* m_window;
    int m_lastScreenHeight = 0;
};
