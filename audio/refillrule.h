#pragma once

#include "playerclock.h"

// When a channel's stream refills too often and is replaced by a new connection: a refill
// within kWindowMs of the one before, once two came before it. The time the sound device is
// away or its sink is suspended counts for nothing: refills meanwhile are not counted, and the
// count starts again when it plays again (the refill its return brings is a first one). On the
// player clock.
class RefillRule
{
public:
    static constexpr int kWindowMs = 10000;

    // A refill began; true when it is one too many.
    bool refillStarted();
    // A new stream: its refills count from none.
    void restart() { m_count = 0; }
    // The sound device went away (true) or is back (false).
    void setDeviceAway(bool away);
    // The sound device's sink was suspended (true) or plays again (false).
    void setSinkSuspended(bool suspended);

private:
    void setHeld(bool& held, bool now);

    int m_count = 0;
    cStopwatch m_sinceLast;
    bool m_deviceAway = false;
    bool m_sinkSuspended = false;
};
