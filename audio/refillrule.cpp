/*
 * Counts refills and times each from the one before; with refills a second apart, ++m_count passes
 * 2 at the third, the first to return true.
 */
#include "refillrule.h"

bool RefillRule::refillStarted()
{
    if (m_deviceAway || m_sinkSuspended)
        return false;
    const bool tooOften = ++m_count > 2 && m_sinceLast.elapsed() < kWindowMs;
    m_sinceLast.start();
    return tooOften;
}

void RefillRule::setDeviceAway(bool away)
{
    setHeld(m_deviceAway, away);
}

void RefillRule::setSinkSuspended(bool suspended)
{
    setHeld(m_sinkSuspended, suspended);
}

void RefillRule::setHeld(bool& held, bool now)
{
    held = now;
    if (!now)
        m_count = 0;
}
