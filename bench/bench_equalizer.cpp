// Runs the loudspeaker's equaliser and level meter over ten minutes of generated 44.1 kHz
// stereo 16-bit PCM in buffers as the sink gets them and prints the real-time factor.
#include "cwavoutputdsp.h"
#include "testenv.h"
#include "tone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace
{
// Feeds the same PCM through a fresh cWavOutputDsp twice, once with flat gains and once with some
// bands changed, and compares the time spent. run() does one pass and returns its seconds together
// with a checksum. The gains and the format are set before the clock starts, so the figure covers
// copying and processing the buffers.
const int kRate = 44100;
const int kChannels = 2;
const double kSeconds = 600.0;
const int kBufferBytes = 20000; // 5000 frames, as a local WAV file is read

double run(const QByteArray& pcm, const QString& eqValues, int* checksum)
{
    cWavOutputDsp dsp;
    dsp.equalizer().setGainValues(eqValues);
    dsp.setFormat(PcmFormat::make(kRate, kChannels, 16));
    QByteArray buffer(kBufferBytes, Qt::Uninitialized);
    int sum = 0;
    QElapsedTimer timer;
    timer.start();
    for (qint64 offset = 0; offset < pcm.size(); offset += kBufferBytes) {
        const int length = int(qMin<qint64>(kBufferBytes, pcm.size() - offset));
        // process() gets a writable buffer, so it works on a copy; the source stays unchanged for
        // the next case. The copying is part of the measured time.
        memcpy(buffer.data(), pcm.constData() + offset, size_t(length));
        const cWavOutputDsp::Levels levels = dsp.process(buffer.data(), quint32(length));
        // Using the levels and a byte of the output keeps the compiler from dropping the work, and
        // gives a number to compare between runs.
        sum += levels.values[0] + levels.values[9] + buffer.at(length - 1);
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    *checksum = sum;
    return seconds;
}
} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);

    const QByteArray pcm =
        Tone::pcm16(Tone::framesFor(kSeconds, kRate), kRate, kChannels, 440.0, 0.6);
    std::printf("equaliser + level meter, %.0f s of %d Hz stereo 16-bit PCM in %d-byte buffers\n",
                kSeconds, kRate, kBufferBytes);

    // One value for each of ten bands, later joined with commas. 180 is the value of the flat
    // case, so moving bands 0 and 6 away from it is enough to switch the filter on.
    QStringList boosted = QStringList(10, "180");
    boosted[0] = "300";
    boosted[6] = "90";
    const struct {
        const char* name;
        QString values;
    } cases[] = {{"flat (filter inactive)", QStringList(10, "180").join(",")},
                 {"bands changed (filter active)", boosted.join(",")}};
    for (const auto& c : cases) {
        int checksum = 0;
        const double seconds = run(pcm, c.values, &checksum);
        std::printf("  %-30s %7.3f s  real-time factor %6.0f  (checksum %d)\n", c.name, seconds,
                    kSeconds / seconds, checksum);
    }
    return 0;
}
