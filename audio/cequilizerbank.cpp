#include "cequilizerbank.h"

#include "database.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
const float kTwoPi = 6.283185307f;
const int kDefaultRate = 44100;
const float kMaxSliderValue = 360.0f;
} // namespace

const int cEquilizerBank::kFrequencies[kBands] = {60,   170,  310,  600,   1000,
                                                  3000, 6000, 8000, 10000, 12000};

cEquilizerBank::cEquilizerBank()
{
    std::fill(std::begin(m_gains), std::end(m_gains), 1.0f);
    loadGains();
    setRate(kDefaultRate);
}

void cEquilizerBank::loadGains()
{
    setGainValues(Database::instance()->getSysVal(QStringLiteral("EQ_VALUES"), true));
}

void cEquilizerBank::setGainValues(const QString& values)
{
    const QStringList entries = values.split(QLatin1Char(','));
    float gains[kBands];
    std::fill(std::begin(gains), std::end(gains), 1.0f);
    if (entries.size() >= kBands) {
        for (int i = 0; i < kBands; ++i) {
            float v = entries.at(i).trimmed().toFloat();
            if (!std::isfinite(v))
                v = 0.0f;
            v = std::clamp(v, 0.0f, kMaxSliderValue);
            gains[i] = std::pow(10.0f, (v / 10.0f - 18.0f) / 20.0f);
        }
    }
    QMutexLocker locker(&m_gainLock);
    for (int i = 0; i < kBands; ++i) {
        m_gains[i] = gains[i];
        if (gains[i] != 1.0f)
            m_active = true;
    }
}

float cEquilizerBank::gain(int band) const
{
    QMutexLocker locker(&m_gainLock);
    return m_gains[band];
}

bool cEquilizerBank::isActive() const
{
    QMutexLocker locker(&m_gainLock);
    return m_active;
}

void cEquilizerBank::setRate(int rate)
{
    for (int k = 0; k < kBands; ++k)
        m_coefficients[k] = (1.0f / float(rate)) / (1.0f / (float(kFrequencies[k]) * kTwoPi));
    std::fill(std::begin(m_state), std::end(m_state), 0.0f);
}

namespace
{
// Coefficients and gains of one buffer, with the largest absolute band states seen.
struct BankRun {
    float coefficients[cEquilizerBank::kBands];
    float boosts[cEquilizerBank::kBands]; // gain - 1
    float peaks[cEquilizerBank::kBands] = {};
};

// One sample through the bands: each band is a one-pole low-pass of what the lower bands left
// over, its output taken one sample late. The weighted sum of the band outputs and the rest,
// (x - sum of b) + sum of gain x b, is written as x + sum of (gain - 1) x b, so that gains of
// 1.0 give back x exactly.
inline float filterSample(float x, float* state, BankRun& run)
{
    float rest = x;
    float out = x;
    for (int k = 0; k < cEquilizerBank::kBands; ++k) {
        const float s = state[k];
        const float d = rest - s;
        state[k] = s + run.coefficients[k] * d;
        rest = d;
        out += run.boosts[k] * s;
        run.peaks[k] = std::max(run.peaks[k], std::fabs(s));
    }
    return out;
}
} // namespace

bool cEquilizerBank::process(float* samples, int frames, int channels, bool measure)
{
    if (channels < 1 || channels > kMaxChannels)
        return false;

    float gains[kBands];
    bool active;
    {
        QMutexLocker locker(&m_gainLock);
        std::copy(std::begin(m_gains), std::end(m_gains), gains);
        active = m_active;
    }
    const float g = m_mute ? 0.0f : m_masterGain.load();
    if (!active && !measure) {
        std::transform(samples, samples + size_t(frames) * size_t(channels), samples,
                       [g](float sample) { return g * sample; });
        std::fill(std::begin(m_state), std::end(m_state), 0.0f);
        std::fill(std::begin(m_levels), std::end(m_levels), 0.0f);
        return true;
    }
    BankRun run;
    for (int k = 0; k < kBands; ++k) {
        run.coefficients[k] = m_coefficients[k];
        run.boosts[k] = gains[k] - 1.0f;
    }

    // Local copies: the samples cannot alias them, so they stay in registers.
    float leftState[kBands];
    float rightState[kBands];
    std::copy_n(m_state, kBands, leftState);
    std::copy_n(m_state + kBands, kBands, rightState);
    float* left = samples;
    float* right = samples + frames; // used for stereo only
    if (channels == 2) {
        // Both channels in step: two independent chains keep the processor busy.
        for (int i = 0; i < frames; ++i) {
            const float l = filterSample(left[i], leftState, run);
            const float r = filterSample(right[i], rightState, run);
            left[i] = g * (active ? l : left[i]);
            right[i] = g * (active ? r : right[i]);
        }
    } else {
        for (int i = 0; i < frames; ++i) {
            const float out = filterSample(left[i], leftState, run);
            left[i] = g * (active ? out : left[i]);
        }
    }
    std::copy_n(leftState, kBands, m_state);
    std::copy_n(rightState, kBands, m_state + kBands);
    // The largest |band output x gain| is the largest |band output| x gain (gains are > 0).
    for (int k = 0; k < kBands; ++k)
        m_levels[k] = run.peaks[k] * gains[k];
    return true;
}

cEquilizerBank::Bands cEquilizerBank::bands() const
{
    Bands bands;
    std::copy(std::begin(m_coefficients), std::end(m_coefficients), bands.coefficients);
    QMutexLocker locker(&m_gainLock);
    std::copy(std::begin(m_gains), std::end(m_gains), bands.gains);
    return bands;
}

namespace
{
// Four lanes of floats (SSE on x86-64).
typedef float Lanes __attribute__((vector_size(16)));
typedef std::uint32_t LaneBits __attribute__((vector_size(16)));
constexpr int kLanes = 4;

inline Lanes larger(Lanes a, Lanes b)
{
    return a > b ? a : b;
}

inline Lanes magnitude(Lanes v)
{
    return Lanes(LaneBits(v) & 0x7fffffffu);
}
} // namespace

void cEquilizerBank::measure(const Bands& bands, const float* samples, int frames, int channels,
                             int settleFrames, int parts, std::array<int, kBands>* values)
{
    // Every part of every channel runs in a lane of its own, from silence through the
    // settleFrames before it: four runs at once, as the sound of one run goes through the
    // bands one after the other.
    channels = std::clamp(channels, 1, int(kMaxChannels));
    parts = qMax(1, parts);
    settleFrames = std::clamp(settleFrames, 0, frames);
    const int partFrames = (frames - settleFrames) / parts;
    std::vector<std::array<float, kBands>> peaks(static_cast<size_t>(parts));
    for (auto& part : peaks)
        part.fill(0.0f);
    Lanes coefficients[kBands];
    for (int k = 0; k < kBands; ++k)
        coefficients[k] = Lanes{} + bands.coefficients[k];
    const int runs = channels * parts;
    for (int first = 0; first < runs; first += kLanes) {
        // Lanes beyond the last run repeat it.
        const float* from[kLanes];
        for (int lane = 0; lane < kLanes; ++lane) {
            const int run = qMin(first + lane, runs - 1);
            from[lane] = samples + size_t(run % channels) * size_t(frames) +
                         size_t(run / channels) * size_t(partFrames);
        }
        Lanes states[kBands] = {};
        Lanes highest[kBands] = {};
        const auto step = [&](int i, bool measured) {
            Lanes rest = {from[0][i], from[1][i], from[2][i], from[3][i]};
#pragma GCC unroll 10
            for (int k = 0; k < kBands; ++k) {
                const Lanes state = states[k];
                const Lanes d = rest - state;
                states[k] = state + coefficients[k] * d;
                rest = d;
                if (measured)
                    highest[k] = larger(highest[k], magnitude(state));
            }
        };
        for (int i = 0; i < settleFrames; ++i)
            step(i, false);
        for (int i = settleFrames; i < settleFrames + partFrames; ++i)
            step(i, true);
        for (int lane = 0; lane < kLanes && first + lane < runs; ++lane) {
            std::array<float, kBands>& part = peaks[size_t((first + lane) / channels)];
            for (int k = 0; k < kBands; ++k)
                part[size_t(k)] = std::max(part[size_t(k)], highest[k][lane]);
        }
    }
    for (int part = 0; part < parts; ++part)
        for (int k = 0; k < kBands; ++k)
            values[part][k] = meterValue(peaks[size_t(part)][size_t(k)] * bands.gains[k]);
}

int cEquilizerBank::meterValue(float level)
{
    const int n = int(std::min(level, 1.0f) * 32767.0f);
    return n * 100 / 32767;
}

int cEquilizerBank::levelValue(int band) const
{
    return meterValue(m_levels[band]);
}
