#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class PlayerPopup;
class PlayerPowerWindow;
class QWidget;
class WindowSurface;
class cRecordingEngine;

// Closing the main window: asks first while recordings run (unless the session powers off),
// asks every running recording to end, stops the main player, stores the window's geometry and
// waits until each recording has reported that its file and length are stored (bounded) before
// the program ends. A request to end from outside (a termination signal, the end of the desktop
// session) closes the same way without a question. Works on the window it is handed (the
// question's parent, named `playerName`), its surface (the geometry), its power side (whether the
// session powers off), the recording engine and the stop of every player.
class PlayerClosing : public QObject
{
    Q_OBJECT
public:
    // Bound of the wait for the recordings to store their end (a slow disk, a long encoder
    // flush); reaching it is logged.
    static constexpr int kRecordingsEndBoundMs = 60000;

    PlayerClosing(QWidget* window, const QString& playerName, WindowSurface* surface,
                  const PlayerPowerWindow* power, cRecordingEngine* engine,
                  std::function<void()> stopPlayers);

    // The window was asked to close; while recordings run it asks first and stays open on "no".
    void closeRequested();
    // Ends the program without a question (why goes to the log); an open question goes.
    void endWithoutAsking(const QString& why);
    // True from the start of closing until the recordings have stored their end.
    bool isEnding() const { return m_ending; }
    // The open question whether to quit while recording; null when none is open.
    PlayerPopup* question() const;

signals:
    // Closing starts: before the main player and the recordings stop.
    void closing();
    // Closing has finished; the application quits 100 ms later.
    void finished();

protected:
    // The platform's request to quit (the session manager ends the session) ends the program
    // without a question.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks whether to quit while recordings run; "yes" closes.
    void askThenClose();
    void closeNow();
    // The broadcasts being recorded: the engine's recordings and rows left "recording now".
    QList<int> runningRecordings() const;
    // Asks every running recording to end; their sinks finish the files and rows.
    void stopAllRecordings();
    void finish();

    QWidget* m_window;
    QString m_playerName;
    WindowSurface* m_surface;
    const PlayerPowerWindow* m_power;
    cRecordingEngine* m_engine;
    // Stops every player through its owner.
    std::function<void()> m_stopPlayers;
    QPointer<PlayerPopup> m_question;
    bool m_ending = false;
};
