#include "refillrule.h"

bool RefillRule::refillStarted()
{
    if (m_deviceAway)
        return false;
    const bool tooOften = ++m_count > 2 && m_sinceLast.elapsed() < kWindowMs;
    m_sinceLast.start();
    return tooOften;
}

void RefillRule::setDeviceAway(bool away)
{
    m_deviceAway = away;
    if (!away)
        m_count = 0;
}
