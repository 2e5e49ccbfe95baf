#pragma once

#include <QMutex>
#include <QString>

#include <array>
#include <atomic>

// Ten-band equaliser of the loudspeaker with per-band output levels. Each band is a one-pole
// low-pass of what the lower bands left over; the bands are weighted with their gains and
// summed again, so that gains of 1.0 reproduce the input.
//
// The gains, the master gain and the mute flag may be changed from any thread while another
// thread processes; setRate and process are called by one thread at a time.
class cEquilizerBank
{
public:
    static constexpr int kBands = 10;
    static constexpr int kMaxChannels = 2;

    // Loads the gains from the settings and sets the rate 44100.
    cEquilizerBank();

    // Reads the setting "EQ_VALUES" and applies it with setGainValues.
    void loadGains();
    // Applies a comma list of ten values in tenths of a decibel above -18 dB (0 to 360, 180
    // is 1.0). Fewer than ten entries give 1.0 everywhere; an entry that is not a number
    // counts as 0, values outside 0 to 360 are held at the nearest end. The filter becomes
    // active once any gain differs from 1.0 and stays active.
    void setGainValues(const QString& values);

    // Sets the coefficients for the sample rate and clears the filter state.
    void setRate(int rate);

    // Processes frames of each channel in place: channel 0's samples first, then channel 1's.
    // Returns false (and changes nothing) for more than kMaxChannels channels. Without
    // measure, an inactive filter only applies the master gain: the bands are not run, their
    // levels read 0 and the filter state starts again from silence.
    bool process(float* samples, int frames, int channels, bool measure = true);

    // Largest absolute output of a band in the last processed buffer.
    float level(int band) const { return m_levels[band]; }
    // The level as the meter shows it: 0 to 100.
    int levelValue(int band) const;
    static int meterValue(float level);

    // Coefficients and gains of the bands, for measuring elsewhere what this bank would show.
    struct Bands {
        float coefficients[kBands] = {};
        float gains[kBands] = {};
    };
    Bands bands() const;
    // The levels (as levelValue gives them) of frames of each channel (channel 0's samples
    // first) after the first settleFrames, in `parts` equal parts, each giving kBands values:
    // each part is measured with the bands starting from silence settleFrames before it.
    static void measure(const Bands& bands, const float* samples, int frames, int channels,
                        int settleFrames, int parts, std::array<int, kBands>* values);

    float gain(int band) const;
    float coefficient(int band) const { return m_coefficients[band]; }
    int frequency(int band) const { return kFrequencies[band]; }
    int bandCount() const { return kBands; }
    bool isActive() const;

    void setMasterGain(float gain) { m_masterGain = gain; }
    float masterGain() const { return m_masterGain; }
    void setMute(bool mute) { m_mute = mute; }
    bool isMuted() const { return m_mute; }

private:
    static const int kFrequencies[kBands];

    float m_levels[kBands] = {};
    float m_coefficients[kBands] = {};
    float m_state[kMaxChannels * kBands] = {};
    std::atomic<float> m_masterGain{1.0f};
    std::atomic<bool> m_mute{false};

    mutable QMutex m_gainLock; // guards the gains and the active flag
    float m_gains[kBands];
    bool m_active = false;
};
