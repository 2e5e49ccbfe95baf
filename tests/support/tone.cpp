/*
 * Computes sine samples in floating point and encodes them frame by frame in the requested sample
 * format. The phase comes from the frame index instead of a running sum, so rounding errors do not
 * build up over long tones.
 */
#include "tone.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

qint64 Tone::framesFor(double seconds, int rate)
{
    return qint64(std::llround(seconds * rate));
}

QByteArray Tone::pcm16(qint64 frames, int rate, int channels, double frequency, double amplitude)
{
    return pcm(frames, rate, channels, 16, false, frequency, amplitude);
}

QByteArray Tone::pcm(qint64 frames, int rate, int channels, int bits, bool isFloat,
                     double frequency, double amplitude)
{
    // Rounds up to whole bytes, so 20 bits take 3; float takes 4 whatever bits says.
    const int bytes = isFloat ? 4 : (bits + 7) / 8;
    QByteArray out(frames * channels * bytes, Qt::Uninitialized);
    uchar* target = reinterpret_cast<uchar*>(out.data());
    const double step = 2.0 * M_PI * frequency / rate;
    for (qint64 frame = 0; frame < frames; ++frame) {
        const double value = amplitude * std::sin(step * double(frame));
        for (int channel = 0; channel < channels; ++channel) {
            if (isFloat) {
                const float sample = float(value);
                quint32 raw;
                std::memcpy(&raw, &sample, 4);
                qToLittleEndian(raw, target);
            } else if (bits == 8) {
                // Silence is 128; a value of 0.5 gives 64 + 128 = 192.
                target[0] = uchar(qRound(value * 127.0) + 128);
            } else {
                // Integer samples are left-aligned in their bytes, as WAV stores them.
                const qint64 full = qint64(1) << (bytes * 8 - 1);
                const qint64 scale = (qint64(1) << (bits - 1)) - 1;
                qint64 sample = qint64(std::llround(value * double(scale)));
                // Shifts the sample to the top of its bytes: for 20 bits the factor is 2^23 >> 19
                // = 16, for 16 bits it is 1.
                sample *= full >> (bits - 1);
                for (int i = 0; i < bytes; ++i)
                    target[i] = uchar(quint64(sample) >> (8 * i));
            }
            target += bytes;
        }
    }
    return out;
}
