#include "coutputgain.h"
#include "loudnesscurve.h"
#include "pcmgain.h"
#include "testenv.h"
#include "tone.h"

#include <QtEndian>

#include <cmath>

namespace
{
double decibels(double gain)
{
    return 20.0 * std::log10(gain);
}

// Largest magnitude of the samples as a share of full scale, and how many sit at full scale.
struct Peaks {
    double largest = 0;
    int atFullScale = 0;
};

Peaks peaksOf(const QByteArray& pcm, int bits, bool isFloat)
{
    Peaks peaks;
    const auto add = [&peaks](double share) {
        peaks.largest = std::max(peaks.largest, std::fabs(share));
        if (std::fabs(share) >= 1.0)
            ++peaks.atFullScale;
    };
    const auto* p = reinterpret_cast<const uchar*>(pcm.constData());
    const int width = bits / 8;
    for (int i = 0; i + width <= pcm.size(); i += width) {
        if (isFloat) {
            float value;
            memcpy(&value, p + i, 4);
            add(value);
        } else if (bits == 8) {
            add(p[i] == 255 ? 1.0 : (int(p[i]) - 128) / 128.0);
        } else if (bits == 16) {
            const qint16 value = qFromLittleEndian<qint16>(p + i);
            add(value == 32767 ? 1.0 : value / 32768.0);
        } else {
            const qint32 value =
                qint32(quint32(p[i]) << 8 | quint32(p[i + 1]) << 16 | quint32(p[i + 2]) << 24) >> 8;
            add(value == 8388607 ? 1.0 : value / 8388608.0);
        }
    }
    return peaks;
}
} // namespace

class TestOutputGain : public QObject
{
    Q_OBJECT

private slots:
    // The slider's places in decibels: the default place plays at unity gain, a quarter of the
    // way is well quieter, the top end is the boost of +6 dB.
    void placesGiveALoudnessCurve_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<double>("lowestDb");
        QTest::addColumn<double>("highestDb");
        QTest::newRow("the default place, 70") << 70 << -0.01 << 0.0;
        QTest::newRow("a quarter") << 25 << -20.0 << -15.0;
        QTest::newRow("half") << 50 << -7.0 << -5.0;
        QTest::newRow("a step below the default") << 69 << -0.3 << -0.1;
        QTest::newRow("a step above the default") << 71 << 0.1 << 0.3;
        QTest::newRow("the top end") << 100 << 5.99 << 6.01;
        QTest::newRow("above the range: the top end") << 140 << 5.99 << 6.01;
    }
    void placesGiveALoudnessCurve()
    {
        QFETCH(int, place);
        QFETCH(double, lowestDb);
        QFETCH(double, highestDb);
        const double db = decibels(LoudnessCurve::gainAt(place));
        QVERIFY2(db >= lowestDb && db <= highestDb, qPrintable(QString::number(db)));
    }

    // Every step of the slider is louder than the one below it; its left end is silent.
    void loudnessRisesWithEveryPlace()
    {
        QCOMPARE(LoudnessCurve::gainAt(0), 0.0f);
        QCOMPARE(LoudnessCurve::gainAt(-5), 0.0f);
        for (int place = 1; place <= LoudnessCurve::kTopPlace; ++place)
            QVERIFY2(LoudnessCurve::gainAt(place) > LoudnessCurve::gainAt(place - 1),
                     qPrintable(QString::number(place)));
    }

    // A full-scale tone at every place above unity and in every format: no sample reaches full
    // scale (no flat tops), the peaks still come near it, and a quiet tone gets the whole gain.
    void fullScaleIsLimitedNotCut_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<int>("bits");
        QTest::addColumn<bool>("isFloat");
        for (int place : {71, 85, 100}) {
            const QString name = QStringLiteral("place %1, ").arg(place);
            QTest::newRow(qPrintable(name + "16-bit")) << place << 16 << false;
            QTest::newRow(qPrintable(name + "8-bit")) << place << 8 << false;
            QTest::newRow(qPrintable(name + "24-bit")) << place << 24 << false;
            QTest::newRow(qPrintable(name + "float")) << place << 32 << true;
        }
    }
    void fullScaleIsLimitedNotCut()
    {
        QFETCH(int, place);
        QFETCH(int, bits);
        QFETCH(bool, isFloat);
        cOutputGain gain;
        gain.setFormat(PcmFormat::make(44100, 2, quint16(bits),
                                       isFloat ? PcmFormat::TagFloat : PcmFormat::TagPcm));
        gain.setVolume(LoudnessCurve::gainAt(place));

        QByteArray loud = Tone::pcm(4410, 44100, 2, bits, isFloat, 997.0, 1.0);
        gain.apply(loud.data(), quint32(loud.size()));
        const Peaks peaks = peaksOf(loud, bits, isFloat);
        QCOMPARE(peaks.atFullScale, 0);
        QVERIFY2(peaks.largest > 0.9, qPrintable(QString::number(peaks.largest)));

        // -30 dBFS is far below the limiter's knee: it gets the gain of the place.
        QByteArray quiet = Tone::pcm(4410, 44100, 2, bits, isFloat, 997.0, 0.0316);
        gain.apply(quiet.data(), quint32(quiet.size()));
        const double expected = 0.0316 * LoudnessCurve::gainAt(place);
        const double tolerance = bits == 8 ? 1.5 / 128 : 0.002;
        QVERIFY2(std::fabs(peaksOf(quiet, bits, isFloat).largest - expected) < tolerance,
                 qPrintable(QString::number(peaksOf(quiet, bits, isFloat).largest)));
    }

    // The limiter keeps the order of the samples and stays below full scale however loud.
    void limiterIsSmoothAndBounded()
    {
        for (double gain : {1.01, 1.4, 2.0}) {
            double previous = -1.0;
            for (int i = -2000; i <= 2000; ++i) {
                const double out = PcmGain::shaped(i / 2000.0, gain);
                QVERIFY(out > previous);
                QVERIFY(std::fabs(out) < 1.0);
                previous = out;
            }
        }
        QCOMPARE(PcmGain::shaped(0.25, 1.0), 0.25);
        QCOMPARE(PcmGain::shaped(-0.5, 0.5), -0.25);
    }
};

QL_TEST_MAIN(TestOutputGain)
#include "tst_outputgain.moc"
