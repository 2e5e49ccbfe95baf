/*
 * Each function maps the one stored state to the next, and some also report whether a wait began
 * or ended.
 */
#include "playrequest.h"

void PlayRequest::start()
{
    m_state = waitsForDevice() ? WaitsForDevice : Runs;
}

void PlayRequest::change()
{
    if (m_state == Runs)
        m_state = Idle;
    else if (m_state == WaitsForDevice)
        m_state = ChangesWhileAway;
}

bool PlayRequest::end()
{
    const bool waited = waitsForDevice();
    // NoDevice outlasts the end of a request; only start() leads out of it.
    if (m_state != NoDevice)
        m_state = Idle;
    return waited;
}

bool PlayRequest::deviceLost()
{
    if (m_state != Runs)
        return false;
    m_state = WaitsForDevice;
    return true;
}

bool PlayRequest::deviceBack()
{
    if (m_state == WaitsForDevice)
        m_state = Runs;
    else if (m_state == ChangesWhileAway)
        m_state = Idle;
    else
        return false;
    return true;
}
