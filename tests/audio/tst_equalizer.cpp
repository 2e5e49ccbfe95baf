#include "cequilizerbank.h"
#include "cwavoutputdsp.h"
#include "database.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <array>
#include <cmath>
#include <vector>

namespace
{
QString flatValues()
{
    return QStringList(10, "180").join(",");
}

QString valuesWith(int band, const QString& value)
{
    QStringList values(10, "180");
    values[band] = value;
    return values.join(",");
}

std::vector<float> noise(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<float> samples(count);
    for (float& s : samples)
        s = float(random.bounded(2.0) - 1.0) * 0.8f;
    return samples;
}

std::vector<float> sine(int frames, double frequency, double rate = 44100.0)
{
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = float(0.25 * std::sin(2 * M_PI * frequency * i / rate));
    return samples;
}

float peak(const std::vector<float>& samples, int from)
{
    float result = 0;
    for (size_t i = size_t(from); i < samples.size(); ++i)
        result = std::max(result, std::fabs(samples[i]));
    return result;
}
} // namespace

class TestEqualizer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(Database::instance()->isOpen()); }

    // Settings text to gains: 10^((v/10 - 18)/20); bad entries never give a gain that is not
    // finite.
    void gainsFromValues_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<int>("band");
        QTest::addColumn<float>("gain");
        QTest::addColumn<bool>("active");
        QTest::newRow("nothing stored") << QString() << 0 << 1.0f << false;
        QTest::newRow("nine values") << QStringList(9, "300").join(",") << 3 << 1.0f << false;
        QTest::newRow("ten of 180") << flatValues() << 9 << 1.0f << false;
        QTest::newRow("+1 dB") << valuesWith(9, "190") << 9 << 1.1220185f << true;
        QTest::newRow("-18 dB") << valuesWith(2, "0") << 2 << 0.12589254f << true;
        QTest::newRow("+18 dB") << valuesWith(4, "360") << 4 << 7.943282f << true;
        QTest::newRow("not a number") << valuesWith(5, "loud") << 5 << 0.12589254f << true;
        QTest::newRow("empty entry") << valuesWith(1, "") << 1 << 0.12589254f << true;
        QTest::newRow("above the range") << valuesWith(0, "99999") << 0 << 7.943282f << true;
        QTest::newRow("below the range") << valuesWith(0, "-50") << 0 << 0.12589254f << true;
        QTest::newRow("infinite") << valuesWith(7, "inf") << 7 << 0.12589254f << true;
        QTest::newRow("fractional") << valuesWith(6, "185.5") << 6 << 1.0653666f << true;
    }
    void gainsFromValues()
    {
        QFETCH(QString, values);
        QFETCH(int, band);
        QFETCH(float, gain);
        QFETCH(bool, active);
        cEquilizerBank bank;
        bank.setGainValues(values);
        QVERIFY2(std::fabs(bank.gain(band) - gain) < 1e-5f,
                 qPrintable(QString::number(bank.gain(band))));
        QCOMPARE(bank.isActive(), active);
        for (int k = 0; k < bank.bandCount(); ++k)
            QVERIFY(std::isfinite(bank.gain(k)));
    }

    // The bank reads "EQ_VALUES" (enciphered) at construction and again on loadGains.
    void loadsTheSetting()
    {
        Database* db = Database::instance();
        QVERIFY(db->setSysVal("EQ_VALUES", valuesWith(3, "200"), true));
        cEquilizerBank bank;
        QVERIFY(bank.isActive());
        QVERIFY(std::fabs(bank.gain(3) - 1.2589254f) < 1e-5f);
        QVERIFY(db->setSysVal("EQ_VALUES", flatValues(), true));
        bank.loadGains();
        QCOMPARE(bank.gain(3), 1.0f);
        QVERIFY(bank.isActive()); // stays active once set
        QVERIFY(db->setSysVal("EQ_VALUES", QString(), true));
    }

    // An active bank with all gains back at 1.0 reproduces its input.
    void flatActiveBankIsIdentity()
    {
        cEquilizerBank bank;
        bank.setGainValues(valuesWith(9, "190"));
        bank.setGainValues(flatValues());
        QVERIFY(bank.isActive());
        const std::vector<float> input = noise(2 * 4096, 7);
        std::vector<float> output = input;
        QVERIFY(bank.process(output.data(), 4096, 2));
        for (size_t i = 0; i < input.size(); ++i)
            QVERIFY2(std::fabs(output[i] - input[i]) < 1e-6f, qPrintable(QString::number(i)));
    }

    // A band's gain acts around its own frequency: +12 dB at 60 Hz lifts a 60 Hz tone and
    // leaves a 10 kHz tone nearly alone.
    void bandActsOnItsFrequency()
    {
        cEquilizerBank bank;
        bank.setGainValues(valuesWith(0, "300"));
        std::vector<float> low = sine(44100, 60.0);
        std::vector<float> high = sine(44100, 10000.0);
        QVERIFY(bank.process(low.data(), int(low.size()), 1));
        bank.setRate(44100);
        QVERIFY(bank.process(high.data(), int(high.size()), 1));
        QVERIFY2(peak(low, 22050) > 0.25f * 1.8f, qPrintable(QString::number(peak(low, 22050))));
        QVERIFY2(std::fabs(peak(high, 22050) - 0.25f) < 0.25f * 0.05f,
                 qPrintable(QString::number(peak(high, 22050))));
        // Band 0 carries the 60 Hz tone, band 9 hardly anything of it.
        bank.setRate(44100);
        std::vector<float> again = sine(44100, 60.0);
        bank.process(again.data(), int(again.size()), 1);
        QVERIFY(bank.level(0) > 10 * bank.level(9));
    }

    // Channels keep their own filter state: a silent right channel stays silent beside a loud
    // left one, and the left comes out as it would alone.
    void stereoChannelsKeepSeparateState()
    {
        cEquilizerBank stereo;
        cEquilizerBank mono;
        stereo.setGainValues(valuesWith(2, "330"));
        mono.setGainValues(valuesWith(2, "330"));
        const int frames = 3000;
        std::vector<float> left = noise(frames, 3);
        std::vector<float> both = left;
        both.resize(2 * frames, 0.0f);
        for (int round = 0; round < 3; ++round) { // state carries over between buffers
            std::vector<float> alone = left;
            std::vector<float> pair = both;
            QVERIFY(mono.process(alone.data(), frames, 1));
            QVERIFY(stereo.process(pair.data(), frames, 2));
            for (int i = 0; i < frames; ++i) {
                QCOMPARE(pair[i], alone[i]);
                QCOMPARE(pair[frames + i], 0.0f);
            }
        }
    }

    void masterGainAndMute()
    {
        cEquilizerBank bank;
        bank.setGainValues(valuesWith(5, "250"));
        const std::vector<float> input = noise(1000, 11);
        std::vector<float> loud = input;
        std::vector<float> half = input;
        bank.process(loud.data(), 1000, 1);
        bank.setRate(44100);
        bank.setMasterGain(0.5f);
        bank.process(half.data(), 1000, 1);
        for (int i = 0; i < 1000; ++i)
            QVERIFY(std::fabs(half[i] - 0.5f * loud[i]) < 1e-6f);
        bank.setMute(true);
        std::vector<float> muted = input;
        bank.process(muted.data(), 1000, 1);
        QCOMPARE(peak(muted, 0), 0.0f);
        QVERIFY(bank.level(5) > 0.0f); // the meter still moves while muted
    }

    // Unmeasured, an inactive bank gives what a measured one gives, without levels; measured
    // again it starts from silence as after setRate. An active bank runs its bands either way.
    void unmeasuredBankKeepsTheSound()
    {
        cEquilizerBank measured;
        cEquilizerBank bare;
        measured.setMasterGain(0.5f);
        bare.setMasterGain(0.5f);
        const std::vector<float> input = noise(2 * 2000, 5);
        std::vector<float> expected = input;
        std::vector<float> output = input;
        QVERIFY(measured.process(expected.data(), 2000, 2));
        QVERIFY(bare.process(output.data(), 2000, 2, false));
        QCOMPARE(output, expected);
        QVERIFY(measured.level(3) > 0.0f);
        QCOMPARE(bare.level(3), 0.0f);

        std::vector<float> next = input;
        std::vector<float> fresh = input;
        QVERIFY(bare.process(next.data(), 2000, 2));
        measured.setRate(44100);
        QVERIFY(measured.process(fresh.data(), 2000, 2));
        for (int band = 0; band < cEquilizerBank::kBands; ++band)
            QCOMPARE(bare.level(band), measured.level(band));

        bare.setGainValues(valuesWith(4, "300"));
        measured.setGainValues(valuesWith(4, "300"));
        std::vector<float> shaped = input;
        std::vector<float> shapedBare = input;
        measured.process(shaped.data(), 2000, 2);
        bare.process(shapedBare.data(), 2000, 2, false);
        QCOMPARE(shapedBare, shaped);
    }

    void refusesMoreThanTwoChannels()
    {
        cEquilizerBank bank;
        std::vector<float> samples = noise(3 * 100, 5);
        const std::vector<float> before = samples;
        QVERIFY(!bank.process(samples.data(), 100, 3));
        QVERIFY(samples == before);
    }

    void coefficientsFollowTheRate()
    {
        cEquilizerBank bank;
        QVERIFY(std::fabs(bank.coefficient(0) - 6.283185307f * 60 / 44100) < 1e-7f);
        bank.setRate(48000);
        QVERIFY(std::fabs(bank.coefficient(9) - 6.283185307f * 12000 / 48000) < 1e-6f);
        // The loudspeaker never runs the bank below 44100 Hz.
        cWavOutputDsp dsp;
        dsp.setFormat(PcmFormat::make(22050, 2, 16));
        QVERIFY(std::fabs(dsp.equalizer().coefficient(4) - 6.283185307f * 1000 / 44100) < 1e-6f);
    }

    // A 1 kHz tone at -18 dBFS: the bands share it, and its own band carries a level value of
    // about a tenth of full scale, which a linear meter of 16 pixels shows as one.
    void quietToneInItsBand()
    {
        cEquilizerBank bank;
        bank.setRate(44100);
        std::vector<float> tone = sine(44100, 1000.0);
        for (float& s : tone)
            s *= 0.5012f; // -12 dBFS to -18 dBFS
        QVERIFY(bank.process(tone.data(), int(tone.size()), 1));
        int loudest = 0;
        for (int band = 0; band < cEquilizerBank::kBands; ++band)
            loudest = std::max(loudest, bank.levelValue(band));
        QVERIFY2(loudest >= 8 && loudest <= 12, qPrintable(QString::number(loudest)));
    }

    // Measuring elsewhere with the bank's bands gives the levels the bank shows for the same
    // sound, per channel (a tone on one channel only), with or without a boost, and in parts:
    // each part the levels of its own stretch, the bands settled from silence by the stretch
    // before it.
    void measureGivesTheBanksLevels_data()
    {
        QTest::addColumn<QString>("gains");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("parts");
        QTest::newRow("flat, stereo") << flatValues() << 2 << 2;
        QTest::newRow("1 kHz band boosted, stereo") << valuesWith(4, "300") << 2 << 2;
        QTest::newRow("flat, mono") << flatValues() << 1 << 2;
        QTest::newRow("stereo in three parts") << flatValues() << 2 << 3;
    }
    void measureGivesTheBanksLevels()
    {
        QFETCH(QString, gains);
        QFETCH(int, channels);
        QFETCH(int, parts);
        const int settle = 441;
        const int partFrames = 441;
        const int frames = settle + parts * partFrames;
        std::vector<float> samples(size_t(frames) * channels, 0.0f);
        const std::vector<float> tone = sine(frames, 1000.0);
        const std::vector<float> bass = sine(frames, 60.0);
        // The last channel carries the tone in the last part, the first the bass throughout.
        std::copy(bass.begin(), bass.end(), samples.begin());
        for (int i = frames - partFrames; i < frames; ++i)
            samples[size_t(channels - 1) * frames + i] += tone[size_t(i)];

        cEquilizerBank bank;
        bank.setGainValues(gains);
        std::vector<std::array<int, cEquilizerBank::kBands>> values(static_cast<size_t>(parts));
        cEquilizerBank::measure(bank.bands(), samples.data(), frames, channels, settle, parts,
                                values.data());
        // The frames [begin, begin + count) of each channel.
        const auto stretch = [&](int begin, int count) {
            std::vector<float> out(size_t(count) * channels);
            for (int c = 0; c < channels; ++c)
                std::copy_n(samples.begin() + c * frames + begin, count,
                            out.begin() + c * count);
            return out;
        };
        for (int part = 0; part < parts; ++part) {
            cEquilizerBank fresh;
            fresh.setGainValues(gains);
            std::vector<float> before = stretch(part * partFrames, settle);
            QVERIFY(fresh.process(before.data(), settle, channels));
            std::vector<float> own = stretch(settle + part * partFrames, partFrames);
            QVERIFY(fresh.process(own.data(), partFrames, channels));
            for (int k = 0; k < cEquilizerBank::kBands; ++k)
                QCOMPARE(values[size_t(part)][size_t(k)], fresh.levelValue(k));
        }
        // The tone shows in the last part only.
        const int last = values.back()[4];
        QVERIFY2(last > 10 && values.front()[4] < last / 2,
                 qPrintable(QStringLiteral("%1 then %2").arg(values.front()[4]).arg(last)));
    }

    void meterValues_data()
    {
        QTest::addColumn<float>("level");
        QTest::addColumn<int>("value");
        QTest::newRow("silence") << 0.0f << 0;
        QTest::newRow("half") << 0.5f << 49;
        QTest::newRow("full") << 1.0f << 100;
        QTest::newRow("over full") << 1.5f << 100;
        QTest::newRow("tiny") << 0.001f << 0;
        QTest::newRow("a tenth") << 0.1f << 9;
    }
    void meterValues()
    {
        QFETCH(float, level);
        QFETCH(int, value);
        QCOMPARE(cEquilizerBank::meterValue(level), value);
    }
};

QL_TEST_MAIN(TestEqualizer)
#include "tst_equalizer.moc"
