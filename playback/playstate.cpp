/*
 * Picks the next state and the player actions for an event. transition() stores nothing; apply()
 * keeps the new state and returns the actions for its caller to carry out. A start anew passes
 * through Stopped, and the Started event then makes it Playing.
 */
#include "playstate.h"

PlayState::Step PlayState::transition(State state, Event event, Source source)
{
    switch (event) {
    case Play:
        switch (state) {
        case Stopped:
            return {Stopped, StartAnew};
        case Paused:
            if (!source.channel)
                return {Playing, ResumePlayer};
            if (source.timeShiftFile)
                return {TimeShiftPlaying, PlayTimeShiftFile};
            // Paused without a time-shift recording: back to the live stream.
            return {Stopped, StartAnew};
        case TimeShiftPaused:
            return {TimeShiftPlaying, ResumePlayer};
        case Playing:
        case TimeShiftPlaying:
            break;
        }
        return {state, NoAction};
    case PlayPressed:
        if (state == Paused && !source.channel)
            return {Playing, ResumePlayer};
        return {Stopped, Restart};
    case Skip:
        return {Stopped, Restart};
    case PausePressed:
        if (!source.channel)
            return state == Paused ? Step{Playing, ResumePlayer} : Step{Paused, PausePlayer};
        switch (state) {
        case Stopped:
        case Playing:
            return {Paused, RecordTimeShift};
        case Paused:
            // Resumes as Play does: into the time-shift file if there is one, otherwise with a new
            // start of the live stream.
            return transition(state, Play, source);
        case TimeShiftPlaying:
            return {TimeShiftPaused, PausePlayer};
        case TimeShiftPaused:
            return {TimeShiftPlaying, ResumePlayer};
        }
        break;
    case Stop:
        // Relies on the order of the enum: Paused and both time-shift states are 2 to 4, so only
        // they add the release.
        return {Stopped,
                state >= Paused ? Actions(StopPlayer | ReleaseTimeShift) : Actions(StopPlayer)};
    case Started:
        // Only Stopped moves on; a report that comes while paused or in a time-shift state changes
        // nothing.
        return {state == Stopped ? Playing : state, NoAction};
    case Failed:
        return {state == Playing ? Stopped : state, NoAction};
    case Ended:
        return {Stopped, NoAction};
    }
    return {state, NoAction};
}

PlayState::Actions PlayState::apply(Event event, Source source)
{
    const Step step = transition(m_state, event, source);
    m_state = step.next;
    return step.actions;
}
