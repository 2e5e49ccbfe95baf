/*
 * Runs 16-bit PCM through the equaliser as floats and back, and derives meter levels from 16-bit
 * and float PCM. process() picks the path by the format that setFormat() stored, so setFormat()
 * has to come first. m_scratch carries the samples, grouped by channel, from deinterleave16()
 * through the equaliser to the write-back in process16(). The static measure() works from settings
 * and a scratch buffer that its caller hands in, so it touches no member. Float data is only read
 * here, with the gain counted into its levels.
 */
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
    // 1.0 scales to 32768, one more than qint16 holds, so the result is capped at 32767; -1.0
    // gives -32768, which fits.
    const float clamped = std::fmin(std::fmax(value, -1.0f), 1.0f);
    return qint16(std::min(std::lrintf(clamped * 32768.0f), 32767L));
}
} // namespace

bool cWavOutputDsp::supports(const PcmFormat& format)
{
    // The lower limits keep the divisors in the methods below above zero; the channel limit keeps
    // floatLevels() inside its peaks array.
    return format.channels >= 1 && format.channels <= cEquilizerBank::kMaxChannels &&
           format.bitsPerSample >= 8;
}

void cWavOutputDsp::setFormat(const PcmFormat& format)
{
    m_format = format;
    m_gain.setFormat(format);
    m_equalizer.setRate(int(std::max<quint32>(format.samplesPerSec, kMinEqualizerRate)));
}

cWavOutputDsp::Levels cWavOutputDsp::process(char* data, quint32 length, bool measure)
{
    if (!data || length == 0 || !supports(m_format))
        return Levels();
    const bool isFloat = m_format.formatTag == PcmFormat::TagFloat;
    if (m_format.bitsPerSample == 16 && !isFloat)
        return process16(data, length, measure);
    // 16-bit PCM goes on even without measure, because the equaliser may change it; for the other
    // formats there is nothing to do but measure.
    if (!measure)
        return Levels();
    if (m_format.bitsPerSample == 32 && isFloat)
        return floatLevels<float>(data, length, m_format.channels, m_gain.gain());
    if (m_format.bitsPerSample == 64 && isFloat)
        return floatLevels<double>(data, length, m_format.channels, m_gain.gain());
    return Levels();
}

cWavOutputDsp::LevelSettings cWavOutputDsp::levelSettings() const
{
    return LevelSettings{m_format, m_equalizer.bands(), m_gain.gain()};
}

void cWavOutputDsp::measure(const LevelSettings& settings, const char* data, quint32 settleLength,
                            quint32 length, int parts, Levels* levels, std::vector<float>& scratch)
{
    const PcmFormat& format = settings.format;
    // Cleared before the checks, so that the caller finds levels marked invalid after an early
    // return.
    std::fill(levels, levels + parts, Levels());
    if (!data || length == 0 || parts < 1 || !supports(format))
        return;
    const quint32 frameBytes = quint32(format.bitsPerSample / 8) * format.channels;
    // Whole frames per part, the rest is left out: 1000 bytes of 16-bit stereo in 3 parts are 250
    // frames, 83 per part, 332 bytes each, and the last 4 bytes go unused.
    const quint32 partLength = length / frameBytes / quint32(parts) * frameBytes;
    const bool isFloat = format.formatTag == PcmFormat::TagFloat;
    for (int part = 0; isFloat && part < parts; ++part) {
        // The offset is used as it is, so settleLength has to be whole frames for the channels to
        // line up.
        const char* at = data + settleLength + part * partLength;
        if (format.bitsPerSample == 32)
            levels[part] = floatLevels<float>(at, partLength, format.channels, settings.gain);
        else if (format.bitsPerSample == 64)
            levels[part] = floatLevels<double>(at, partLength, format.channels, settings.gain);
    }
    if (format.bitsPerSample != 16 || isFloat)
        return;
    const int settle = int(settleLength / frameBytes);
    // The settling frames and all parts go through the bank as one run, so a part starts with the
    // filter state its predecessor left.
    const int frames = settle + parts * int(partLength / frameBytes);
    deinterleave16(data, frames, format.channels, scratch);
    auto values = std::vector<std::array<int, cEquilizerBank::kBands>>(size_t(parts));
    cEquilizerBank::measure(settings.bands, scratch.data(), frames, format.channels, settle, parts,
                            values.data());
    for (int part = 0; part < parts; ++part) {
        levels[part].valid = true;
        std::copy(values[size_t(part)].begin(), values[size_t(part)].end(), levels[part].values);
    }
}

// Turns L0 R0 L1 R1 into L0 L1 R0 R1. The distance between channels is the frame count of this
// call, not the scratch size, which may be larger from an earlier call.
void cWavOutputDsp::deinterleave16(const char* data, int frames, int channels,
                                   std::vector<float>& scratch)
{
    const size_t samples = size_t(frames) * size_t(channels);
    if (scratch.size() < samples)
        scratch.resize(samples);
    // Channel 0 goes to the front of the scratch buffer, channel 1 behind it.
    float* out = scratch.data();
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            qint16 sample;
            // Copied bytewise because a char buffer need not be aligned for qint16.
            memcpy(&sample, data + (size_t(f) * channels + c) * 2, 2);
            out[size_t(c) * frames + f] = float(sample) * kFromInt16;
        }
    }
}

cWavOutputDsp::Levels cWavOutputDsp::process16(char* data, quint32 length, bool measure)
{
    const int channels = m_format.channels;
    const int frames = int(length / 2 / quint32(channels));
    if (frames == 0 || (!measure && !m_equalizer.isActive()))
        return Levels();
    deinterleave16(data, frames, channels, m_scratch);
    float* scratch = m_scratch.data();
    // A bank that only measures gives the samples back as they were.
    const bool changes =
        m_equalizer.isActive() || m_equalizer.isMuted() || m_equalizer.masterGain() != 1.0f;
    m_equalizer.process(scratch, frames, channels, measure);
    // Written back only when something can differ. Bytes after the last whole frame stay as they
    // are.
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

// Keeps the highest magnitude per channel after the gain. A NaN sample is skipped, since its
// comparison with the peak is false.
template <typename Sample>
cWavOutputDsp::Levels cWavOutputDsp::floatLevels(const char* data, quint32 length, int channels,
                                                 float gain)
{
    // Rounded down to whole frames: 30 bytes of float stereo hold 7 samples, of which 6 count.
    const quint32 count = length / sizeof(Sample) / quint32(channels) * quint32(channels);
    const Sample g = Sample(gain);
    Sample peaks[cEquilizerBank::kMaxChannels] = {};
    for (quint32 i = 0; i < count; ++i) {
        Sample sample;
        memcpy(&sample, data + i * sizeof(Sample), sizeof(Sample));
        Sample& peak = peaks[i % quint32(channels)];
        peak = std::max(peak, Sample(std::fabs(sample * g)));
    }
    // Left and right level; mono shows its level on both.
    Levels levels;
    levels.valid = true;
    levels.values[0] = cEquilizerBank::meterValue(float(peaks[0]));
    levels.values[1] = cEquilizerBank::meterValue(float(peaks[channels - 1]));
    return levels;
}
