#pragma once

// The course of the play requests and the wait for a lost sound device, as one state.
//
// A request runs from its start to a stop, a failure or the end of its list. When the
// loudspeaker's device goes away while one runs, the listener is told once and the request
// waits for the device; the wait outlives a change of source (the next request waits too) and
// ends when the device is back or the listener stops. When no device can be opened for a
// request, its player's later reports are void until the next request starts.
class PlayRequest
{
public:
    enum State {
        // No request runs.
        Idle,
        Runs,
        // A request runs while the lost device is away.
        WaitsForDevice,
        // The source changes while the lost device is away: the next request waits for it.
        ChangesWhileAway,
        // No device could be opened for the last request.
        NoDevice
    };

    State state() const { return m_state; }
    // A request runs (it may wait for the device).
    bool runs() const { return m_state == Runs || m_state == WaitsForDevice; }
    // The device is lost and the listener was told.
    bool waitsForDevice() const { return m_state == WaitsForDevice || m_state == ChangesWhileAway; }
    bool hasNoDevice() const { return m_state == NoDevice; }

    // A source starts anew.
    void start();
    // The source changes: the request is over, its wait goes on.
    void change();
    // A stop by the listener, a failure or the end of a list: the request and its wait are
    // over. True when a wait ended.
    bool end();
    // The device went away. True when the request that runs begins to wait: the listener is
    // told then.
    bool deviceLost();
    // The device is back. True when a wait ended.
    bool deviceBack();
    // No device could be opened for the request.
    void deviceFailed() { m_state = NoDevice; }

private:
    State m_state = Idle;
};
