#pragma once

#include "waveout.h"

#include <QtGlobal>

#include <array>
#include <deque>
#include <mutex>
#include <vector>

// The levels of the sound as the loudspeaker plays it, for a reader that takes them on its own
// beat (the level meter's tick). The writer adds the levels of each short slice of sound with
// the place where that slice ends in the device's byte count; the device tells where it plays;
// a take hands over the slices that have begun to play since the last one. A reader that stops
// taking rests; the next levels then wake it once.
class LevelTap
{
public:
    static constexpr int kBands = 10;
    using Values = std::array<int, kBands>;

    // The levels of the slice that ends at endOffset (the writer's thread). True when the reader
    // rests and must be woken.
    bool add(qint64 endOffset, const Values& values);
    // Where the device plays (the device's thread).
    void setPosition(const WaveOutPosition& position);
    // The device dropped what it held: its byte count starts again at 0 and the slices not yet
    // played are gone.
    void restart();
    // Appends the levels of the slices that began to play by nowNs (steady clock), oldest first;
    // false when none did.
    bool take(std::vector<Values>& values, qint64 nowNs);
    bool take(std::vector<Values>& values);
    // The reader stops taking. False (and it goes on) when levels wait to be played or taken.
    bool rest();

private:
    struct Slice {
        qint64 begin;
        qint64 end;
        Values values;
    };
    // More than the device and the loudspeaker's queue ever hold; older slices are dropped.
    static constexpr std::size_t kMaxSlices = 1024;

    std::mutex m_lock;
    std::deque<Slice> m_slices;
    qint64 m_end = 0; // of the last slice added
    WaveOutPosition m_position;
    bool m_resting = true;
};
