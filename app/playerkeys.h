#pragma once

#include <QList>
#include <QObject>

class QWidget;
class WindowParts;

// The main window's keyboard: the shortcuts that press the main panel's buttons or move the
// focus, and the tab order through the main panel's buttons, the volume and the content area.
// Works on the window it is handed and that window's panels.
class PlayerKeys : public QObject
{
    Q_OBJECT
public:
    PlayerKeys(QWidget* window, const WindowParts* parts);

    // The window's shortcuts; made once the window is shown.
    void installShortcuts();
    void buildTabOrder();
    void updateTabOrder();

    // Presses a button of the main panel.
    void pressButton(int id);
    void play();
    void stop();
    void record();
    void mute();
    // Closes the options panel when it is open.
    void escape();
    // Activates the window with the focus on the play button.
    void focusPlayButton();
    void openMainHover();
    void focusList();

private:
    QWidget* m_window;
    const WindowParts* m_parts;
    QList<QWidget*> m_tabOrder;
};
