#include "cwavoutputdsp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
const int kMinEqualizerRate = 44100;
const float kFromInt16 = 1.0f / 32768.0f;

// Full scale -1.0 to 1.0 back to 16 bits, rounded; NaN becomes -1.0.
inline qint16 toInt16(float value)
{
    const float clamped = std::fmin(std::fmax(value, -1.0f), 1.0f);
    return qint16(std::min(std::lrintf(clamped * 32768.0f), 32767L));
}
} // namespace

bool cWavOutputDsp::supports(const PcmFormat& format)
{
    return format.channels >= 1 && format.channels <= cEquilizerBank::kMaxChannels &&
           format.bitsPerSample >= 8;
}

void cWavOutputDsp::setFormat(const PcmFormat& format)
{
    m_format = format;
    m_gain.setFormat(format);
    m_equalizer.setRate(int(std::max<quint32>(format.samplesPerSec, kMinEqualizerRate)));
}

cWavOutputDsp::Levels cWavOutputDsp::process(char* data, quint32 length)
{
    if (!data || length == 0 || !supports(m_format))
        return Levels();
    const bool isFloat = m_format.formatTag == PcmFormat::TagFloat;
    if (m_format.bitsPerSample == 16 && !isFloat)
        return process16(data, length);
    if (m_format.bitsPerSample == 32 && isFloat)
        return processFloat<float>(data, length);
    if (m_format.bitsPerSample == 64 && isFloat)
        return processFloat<double>(data, length);
    return Levels();
}

cWavOutputDsp::Levels cWavOutputDsp::process16(char* data, quint32 length)
{
    const int channels = m_format.channels;
    const int frames = int(length / 2 / quint32(channels));
    const bool measure = m_levelsWanted;
    if (frames == 0 || (!measure && !m_equalizer.isActive()))
        return Levels();
    const size_t samples = size_t(frames) * size_t(channels);
    if (m_scratch.size() < samples)
        m_scratch.resize(samples);

    // Channel 0 goes to the front of the scratch buffer, channel 1 behind it.
    float* scratch = m_scratch.data();
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            qint16 sample;
            memcpy(&sample, data + (size_t(f) * channels + c) * 2, 2);
            scratch[size_t(c) * frames + f] = float(sample) * kFromInt16;
        }
    }
    // A bank that only measures gives the samples back as they were.
    const bool changes =
        m_equalizer.isActive() || m_equalizer.isMuted() || m_equalizer.masterGain() != 1.0f;
    m_equalizer.process(scratch, frames, channels, measure);
    for (int f = 0; changes && f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            const qint16 sample = toInt16(scratch[size_t(c) * frames + f]);
            memcpy(data + (size_t(f) * channels + c) * 2, &sample, 2);
        }
    }

    Levels levels;
    levels.valid = measure;
    for (int k = 0; k < cEquilizerBank::kBands; ++k)
        levels.values[k] = m_equalizer.levelValue(k);
    return levels;
}

template <typename Sample>
cWavOutputDsp::Levels cWavOutputDsp::processFloat(const char* data, quint32 length)
{
    const int channels = m_format.channels;
    const quint32 count = length / sizeof(Sample) / quint32(channels) * quint32(channels);
    const Sample g = Sample(m_gain.gain());
    Sample peaks[cEquilizerBank::kMaxChannels] = {};
    for (quint32 i = 0; i < count; ++i) {
        Sample sample;
        memcpy(&sample, data + i * sizeof(Sample), sizeof(Sample));
        Sample& peak = peaks[i % quint32(channels)];
        peak = std::max(peak, Sample(std::fabs(sample * g)));
    }
    // Left and right level; mono shows its level on both.
    Levels levels;
    levels.valid = m_levelsWanted;
    levels.values[0] = cEquilizerBank::meterValue(float(peaks[0]));
    levels.values[1] = cEquilizerBank::meterValue(float(peaks[channels - 1]));
    return levels;
}
