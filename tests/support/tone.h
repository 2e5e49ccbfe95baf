#pragma once

#include <QByteArray>

// Generated sine tones as interleaved little-endian PCM, the same tone on every channel.
class Tone
{
public:
    static qint64 framesFor(double seconds, int rate);

    // 16-bit integer samples.
    static QByteArray pcm16(qint64 frames, int rate, int channels, double frequency = 440.0,
                            double amplitude = 0.5);
    // 8 (unsigned), 16, 20 or 24 (in three bytes), 32-bit integer samples, or 32-bit float.
    static QByteArray pcm(qint64 frames, int rate, int channels, int bits, bool isFloat = false,
                          double frequency = 440.0, double amplitude = 0.5);
};
