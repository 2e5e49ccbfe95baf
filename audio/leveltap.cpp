#include "leveltap.h"

#include <chrono>

bool LevelTap::add(qint64 endOffset, const Values& values)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (endOffset <= m_end)
        return false;
    m_slices.push_back({m_end, endOffset, values});
    m_end = endOffset;
    if (m_slices.size() > kMaxSlices)
        m_slices.pop_front();
    const bool wake = m_resting;
    m_resting = false;
    return wake;
}

void LevelTap::setPosition(const WaveOutPosition& position)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_position = position;
}

void LevelTap::restart()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_slices.clear();
    m_end = 0;
    m_position = WaveOutPosition();
}

bool LevelTap::take(std::vector<Values>& values)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return take(values, std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}

bool LevelTap::take(std::vector<Values>& values, qint64 nowNs)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const qint64 played = m_position.playedAt(nowNs);
    bool any = false;
    while (!m_slices.empty() && m_slices.front().begin < played) {
        values.push_back(m_slices.front().values);
        m_slices.pop_front();
        any = true;
    }
    return any;
}

bool LevelTap::rest()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_slices.empty())
        return false;
    m_resting = true;
    return true;
}
