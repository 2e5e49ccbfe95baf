#pragma once

#include "cequilizerbank.h"
#include "coutputdevice.h"
#include "coutputgain.h"

#include <atomic>
#include <vector>

// Equaliser, level meter and volume of the loudspeaker, applied in place to the PCM of one
// buffer. process() runs as a buffer is queued: 16-bit PCM runs through the equaliser and
// yields ten band levels, float PCM a level per channel (times the gain then set).
// applyGain() runs as the buffer goes to the device, so that a volume change or mute is heard
// after the device's own buffer only. Volume and mute may be set from any thread; setFormat,
// process and applyGain run on one thread at a time each, never while the format changes.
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
    Levels process(char* data, quint32 length) { return process(data, length, m_levelsWanted); }
    // Without measure no levels, as if none were wanted.
    Levels process(char* data, quint32 length, bool measure);
    void applyGain(char* data, quint32 length) const { m_gain.apply(data, length); }

    // Gain of every format.
    void setVolume(float volume) { m_gain.setVolume(volume); }
    float volume() const { return m_gain.volume(); }
    void setMute(bool mute) { m_gain.setMute(mute); }
    bool isMuted() const { return m_gain.isMuted(); }
    // See cOutputGain: an output that applies the volume and mute itself.
    void setOutputApplies(bool applies) { m_gain.setOutputApplies(applies); }
    // Whether levels are wanted (from any thread): without them process() yields none, and
    // 16-bit PCM skips the equaliser's bands while they change nothing.
    void setLevelsWanted(bool wanted) { m_levelsWanted = wanted; }
    bool levelsWanted() const { return m_levelsWanted; }

    // What measuring the levels of sound later, elsewhere, needs: the format, the bands and
    // the gain now.
    struct LevelSettings {
        PcmFormat format;
        cEquilizerBank::Bands bands;
        float gain = 1.0f;
    };
    LevelSettings levelSettings() const;
    // The levels that process() would yield for each of `parts` equal parts of length bytes of
    // data, the equaliser's bands starting from silence and settled by the settleLength bytes
    // before them (any thread).
    static void measure(const LevelSettings& settings, const char* data, quint32 settleLength,
                        quint32 length, int parts, Levels* levels, std::vector<float>& scratch);

private:
    Levels process16(char* data, quint32 length, bool measure);
    static void deinterleave16(const char* data, int frames, int channels,
                               std::vector<float>& scratch);
    template <typename Sample>
    static Levels floatLevels(const char* data, quint32 length, int channels, float gain);

    cEquilizerBank m_equalizer;
    cOutputGain m_gain;
    PcmFormat m_format;
    std::vector<float> m_scratch; // grows, never shrinks
    std::atomic<bool> m_levelsWanted{true};
};
