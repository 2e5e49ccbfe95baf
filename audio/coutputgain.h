#pragma once

#include "coutputdevice.h"

#include <atomic>

// The loudspeaker's volume and mute, applied in place to PCM as it goes to the device. Gains
// above 1.0 pass through a soft limiter: quiet samples get the full gain, peaks bend towards
// full scale and never reach it, so a loud stream is not cut flat. Volume and mute may be set
// from any thread; setFormat and apply run on one at a time.
class cOutputGain
{
public:
    void setFormat(const PcmFormat& format) { m_format = format; }
    void setVolume(float volume) { m_volume = volume; }
    float volume() const { return m_volume; }
    void setMute(bool mute) { m_mute = mute; }
    bool isMuted() const { return m_mute; }
    // The volume, or 0 when muted.
    float gain() const { return m_mute ? 0.0f : m_volume.load(); }
    // Whether the output applies the gain up to unity itself (see WaveOutDevice::appliesGain):
    // apply() then leaves the sound as it is up to unity and adds only a boost above it.
    void setOutputAttenuates(bool attenuates) { m_outputAttenuates = attenuates; }
    // The gain for such an output: the volume up to unity, 0 when muted.
    float outputGain() const { return qMin(gain(), 1.0f); }

    void apply(char* data, quint32 length) const;

    // One sample of full scale -1.0 to 1.0 times the gain; above unity gain limited to stay
    // below the ceiling.
    static double shaped(double sample, double gain, double ceiling = 1.0);

private:
    PcmFormat m_format;
    std::atomic<float> m_volume{1.0f};
    std::atomic<bool> m_mute{false};
    std::atomic<bool> m_outputAttenuates{false};
};
