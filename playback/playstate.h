#pragma once

#include <QFlags>

// The play state of the main player and its one transition function: a state and an event
// give the next state and what the controller does to the players. The panel's buttons and
// time bar are the controller's to draw.
//
// A live channel pauses by recording itself into a time-shift file and resumes by playing
// that file; every other source pauses and resumes its player.
class PlayState
{
public:
    enum State { Stopped = 0, Playing = 1, Paused = 2, TimeShiftPlaying = 3, TimeShiftPaused = 4 };
    enum Event {
        // A play request (or the resume of a paused source).
        Play,
        // The play button: resumes a paused file, otherwise starts the current entry anew.
        PlayPressed,
        // Back or forward to another entry of a list.
        Skip,
        PausePressed,
        Stop,
        // The player opened its source, or a play request started it.
        Started,
        // The player failed and nothing follows.
        Failed,
        // The last entry of a list ended.
        Ended
    };
    enum Action {
        NoAction = 0,
        // Starts the requested source from its beginning.
        StartAnew = 0x1,
        // Puts a new player in place of the current one, which stops, then starts anew.
        Restart = 0x2,
        ResumePlayer = 0x4,
        PausePlayer = 0x8,
        StopPlayer = 0x10,
        // The live channel goes on in the background, recorded into a new time-shift file
        // (an earlier one ends first).
        RecordTimeShift = 0x20,
        PlayTimeShiftFile = 0x40,
        // Ends the time-shift recording and removes its file.
        ReleaseTimeShift = 0x80
    };
    Q_DECLARE_FLAGS(Actions, Action)

    // What the transition needs to know besides the state.
    struct Source {
        // A live channel (not a recording, episode or local file).
        bool channel = false;
        // A time-shift file exists (the encoder could be loaded when the channel paused).
        bool timeShiftFile = false;
    };
    struct Step {
        State next;
        Actions actions;
    };

    static Step transition(State state, Event event, Source source);

    State state() const { return m_state; }
    // Forces a state (a test, or a source started outside the table).
    void setState(State state) { m_state = state; }
    // Takes the transition and returns what to do.
    Actions apply(Event event, Source source);

private:
    State m_state = Stopped;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(PlayState::Actions)
