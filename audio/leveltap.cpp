#include "leveltap.h"

#include <algorithm>

bool LevelTap::add(const Values& values)
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (int band = 0; band < kBands; ++band)
        m_values[band] = m_waiting ? std::max(m_values[band], values[band]) : values[band];
    m_waiting = true;
    const bool wake = m_resting;
    m_resting = false;
    return wake;
}

bool LevelTap::take(Values& values)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_waiting)
        return false;
    values = m_values;
    m_waiting = false;
    return true;
}

bool LevelTap::rest()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_waiting)
        return false;
    m_resting = true;
    return true;
}
