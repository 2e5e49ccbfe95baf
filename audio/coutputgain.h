#pragma once

#include "coutputdevice.h"

#include <atomic>

// The loudspeaker's volume and mute, applied in place to PCM as it goes to the device. Gains
// above 1.0 pass through a soft limiter (see PcmGain). Volume and mute may be set from any
// thread; setFormat and apply run on one at a time.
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
    // Whether the output applies the volume and mute itself (see WaveOutDevice::appliesGain):
    // apply() then leaves the sound as it is.
    void setOutputApplies(bool applies) { m_outputApplies = applies; }

    void apply(char* data, quint32 length) const;

private:
    PcmFormat m_format;
    std::atomic<float> m_volume{1.0f};
    std::atomic<bool> m_mute{false};
    std::atomic<bool> m_outputApplies{false};
};
