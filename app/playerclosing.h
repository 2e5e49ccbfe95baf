#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Player;
class PlayerPopup;
class WindowSurface;

// Closing the main window: asks first while recordings run (unless the session powers off),
// stops the main player and every running recording, stores the window's geometry and waits,
// bounded, for the recordings' sinks before the program ends. A request to end from outside (a
// termination signal, the end of the desktop session) closes the same way without a question.
class PlayerClosing : public QObject
{
    Q_OBJECT
public:
    PlayerClosing(Player* window, WindowSurface* surface);

    // The window was asked to close; while recordings run it asks first and stays open on "no".
    void closeRequested();
    // Ends the program without a question (why goes to the log); an open question goes.
    void endWithoutAsking(const QString& why);
    // Ends the program once no recording runs any more, or after the last retry.
    void endAfterRecordingsClosed();
    // The open question whether to quit while recording; null when none is open.
    PlayerPopup* question() const;

protected:
    // The platform's request to quit (the session manager ends the session) ends the program
    // without a question.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks whether to quit while recordings run; "yes" closes.
    void askThenClose();
    void closeNow();
    // Stops every running recording; their sinks finish the files and rows.
    void stopAllRecordings();

    Player* m_window;
    WindowSurface* m_surface;
    QPointer<PlayerPopup> m_question;
};
