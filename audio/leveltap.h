#pragma once

#include <array>
#include <mutex>

// The levels of the sound that was heard, kept for a reader that takes them on its own beat (the
// level meter's tick) instead of being woken for every played buffer. A reader that stops
// taking rests; the next levels then wake it once.
class LevelTap
{
public:
    static constexpr int kBands = 10;
    using Values = std::array<int, kBands>;

    // A played buffer's levels (the device's thread). True when the reader rests and must be
    // woken; it takes these levels then as well.
    bool add(const Values& values);
    // The largest levels of each band since the last take; false when none came.
    bool take(Values& values);
    // The reader stops taking. False (and it goes on) when levels wait for it.
    bool rest();

private:
    std::mutex m_lock;
    Values m_values{};
    bool m_waiting = false; // levels came since the last take
    bool m_resting = true;
};
