#pragma once

#include "cequilizerbank.h"
#include "coutputdevice.h"

#include <atomic>
#include <vector>

// Volume, equaliser and level meter of the loudspeaker, applied in place to the PCM of one
// buffer. 16-bit PCM runs through the equaliser and yields ten band levels; 8-bit, 24-bit,
// 32-bit integer and float PCM get the volume; float also yields a level per channel.
// Volume and mute may be set from any thread; setFormat and process run on one at a time.
class cWavOutputDsp
{
public:
    // Ten values of 0 to 100 for the level meter, when the format yields levels.
    struct Levels {
        bool valid = false;
        int values[cEquilizerBank::kBands] = {};
    };

    cEquilizerBank& equalizer() { return m_equalizer; }
    const cEquilizerBank& equalizer() const { return m_equalizer; }

    // Formats the loudspeaker can process: one or two channels.
    static bool supports(const PcmFormat& format);
    // The format of the following buffers; the equaliser runs at 44100 Hz or above.
    void setFormat(const PcmFormat& format);
    Levels process(char* data, quint32 length);

    // Gain of every format (the equaliser's master gain for 16-bit PCM).
    void setVolume(float volume);
    float volume() const { return m_volume; }
    void setMute(bool mute) { m_equalizer.setMute(mute); }
    bool isMuted() const { return m_equalizer.isMuted(); }
    // Whether levels are wanted (from any thread): without them process() yields none, and
    // 16-bit PCM skips the equaliser's bands while they change nothing.
    void setLevelsWanted(bool wanted) { m_levelsWanted = wanted; }
    bool levelsWanted() const { return m_levelsWanted; }

private:
    Levels process16(char* data, quint32 length);
    template <typename Sample> Levels processFloat(char* data, quint32 length);
    void process8(char* data, quint32 length);
    // Signed little-endian integers of 24 or 32 bits.
    void processWide(char* data, quint32 length);
    // The volume, or 0 when muted.
    float gain() const;

    cEquilizerBank m_equalizer;
    PcmFormat m_format;
    std::vector<float> m_scratch; // grows, never shrinks
    std::atomic<float> m_volume{1.0f};
    std::atomic<bool> m_levelsWanted{true};
};
