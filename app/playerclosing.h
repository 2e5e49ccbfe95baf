#pragma once

#include <QObject>

class Player;
class WindowSurface;

// Closing the main window: asks first while recordings run (unless the session powers off),
// stops the main player and every running recording, stores the window's geometry and waits,
// bounded, for the recordings' sinks before the program ends.
class PlayerClosing : public QObject
{
    Q_OBJECT
public:
    PlayerClosing(Player* window, WindowSurface* surface);

    // The window was asked to close; it stays open when the listener says no.
    void closeRequested();
    // Ends the program once no recording runs any more, or after the last retry.
    void endAfterRecordingsClosed();

private:
    // Asks whether to quit while recordings run; true for "yes".
    bool confirmCloseWhileRecording();
    // Stops every running recording; their sinks finish the files and rows.
    void stopAllRecordings();

    Player* m_window;
    WindowSurface* m_surface;
};
