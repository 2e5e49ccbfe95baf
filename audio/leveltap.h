#pragma once

#include "cwavoutputdsp.h"
#include "waveout.h"

#include <QtGlobal>

#include <array>
#include <mutex>
#include <vector>

// The sound as the loudspeaker plays it, for a reader that measures its levels on its own beat
// (the level meter's tick): the writer adds the sound of each buffer at its place in the
// device's byte count, the device tells where it plays, and a take measures the sound heard
// around that moment, so that the levels are of what is heard while they show and are measured
// no more often than they are taken. A reader that stops taking rests; the next sound then
// wakes it once.
class LevelTap
{
public:
    static constexpr int kBands = 10;
    using Values = std::array<int, kBands>;
    // The sound a take measures, in kParts parts of kPartMs, after kSettleMs that settle the
    // equaliser's bands.
    static constexpr int kParts = 2;
    static constexpr int kPartMs = 20;
    static constexpr int kSettleMs = 10;
    // The sound measured begins this long before the play position and goes on past it as far
    // as the output holds it: a reader that takes every kParts x kPartMs measures all that is
    // heard, and shows a level at most kBehindMs after it is heard (a screen takes some ms to
    // show it) and at most the rest of its beat before.
    static constexpr int kBehindMs = kPartMs / 2;
    // The sound kept: more than the device and the loudspeaker's queue ever hold.
    static constexpr int kKeptMs = 4000;

    // The sound of a buffer that the device plays from beginOffset on, as it came, and how its
    // levels are measured (the writer's thread). True when the reader must be woken: it rests,
    // or the device restarted, or the levels are measured otherwise now (the volume, the
    // equaliser), so that what it measured ahead is measured anew.
    bool add(qint64 beginOffset, const char* data, quint32 length,
             const cWavOutputDsp::LevelSettings& settings);
    // Where the device plays (the device's thread).
    void setPosition(const WaveOutPosition& position);
    // The device dropped what it held: its byte count starts again at 0 and the sound not yet
    // played is gone.
    void restart();
    // Appends the levels of the parts of the sound heard around nowNs (steady clock), oldest
    // first; false when the device has played nothing since the last take.
    bool take(std::vector<Values>& values, qint64 nowNs);
    bool take(std::vector<Values>& values);
    // As take(), and then, while the device plays on and the output holds all the sound they
    // measure, the parts heard around the beats that follow, a beat (kParts x kPartMs) apart, up
    // to `beats` in all. The number of beats measured; 0 when the device has played nothing
    // since the last take.
    int takeAhead(std::vector<Values>& values, qint64 nowNs, int beats);
    // The reader stops taking. False (and it goes on) when sound waits to be played.
    bool rest();

private:
    // Copies the kept bytes from..to into m_window (under the lock).
    void copyLocked(qint64 from, qint64 to);

    std::mutex m_lock;
    std::vector<char> m_ring; // the sound at offset o is at o % its size
    qint64 m_begin = 0;       // the oldest byte kept
    qint64 m_end = 0;         // after the last byte added
    qint64 m_taken = 0;       // the play position of the last take
    cWavOutputDsp::LevelSettings m_settings;
    WaveOutPosition m_position;
    bool m_resting = true;      // or the device restarted: the next sound wakes the reader
    std::vector<char> m_window; // the reader's: the sound a take measures
    std::vector<float> m_scratch;
    std::vector<cWavOutputDsp::Levels> m_levels;
};
