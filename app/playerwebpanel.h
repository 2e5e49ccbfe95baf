#pragma once

#include <QObject>
#include <QPointer>

class BrowserDummy;
class PlayerExtraScreen;
class QWidget;

// The web panel's ties to the browse screen: the screen's lists end where the panel's shown
// part begins, and the panel follows the screen's height and width.
class PlayerWebPanel : public QObject
{
    Q_OBJECT
public:
    // The web panel was replaced by `panel` (either may be null), lying over `screen` (may be
    // null).
    void replace(QWidget* panel, PlayerExtraScreen* screen);
    // The browse screen the panel lies over.
    void followScreen(PlayerExtraScreen* screen);

private:
    QPointer<BrowserDummy> m_panel;
    int m_lastScreenHeight = 0;
};
