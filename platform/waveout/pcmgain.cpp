#include "pcmgain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Samples stored as little-endian integers of width bytes, as full scale -1.0 to 1.0 and back.
// The shape gets a sample and the ceiling that still rounds below the format's highest value.
template <typename Shape> void shapeIntegers(char* data, quint32 length, int bits, Shape shape)
{
    const int width = bits / 8;
    auto* bytes = reinterpret_cast<quint8*>(data);
    if (bits == 8) {
        for (quint32 i = 0; i < length; ++i) {
            const double v = shape((double(bytes[i]) - 128.0) / 128.0, 126.5 / 128.0);
            bytes[i] = quint8(std::clamp(std::lrint(v * 128.0) + 128L, 0L, 255L));
        }
        return;
    }
    const double scale = double(qint64(1) << (bits - 1));
    const qint64 highest = qint64(scale) - 1;
    const int unused = 32 - bits;
    const double ceiling = (double(highest) - 0.5) / scale;
    for (quint32 i = 0; i + quint32(width) <= length; i += quint32(width)) {
        quint32 raw = 0;
        for (int b = 0; b < width; ++b)
            raw |= quint32(bytes[i + b]) << (8 * b);
        const qint32 sample = qint32(raw << unused) >> unused; // sign-extended
        const qint64 out = std::clamp<qint64>(std::llrint(shape(sample / scale, ceiling) * scale),
                                              -highest - 1, highest);
        for (int b = 0; b < width; ++b)
            bytes[i + b] = quint8(quint64(out) >> (8 * b));
    }
}

template <typename Sample, typename Shape> void shapeFloats(char* data, quint32 length, Shape shape)
{
    for (quint32 i = 0; i + sizeof(Sample) <= length; i += sizeof(Sample)) {
        Sample sample;
        memcpy(&sample, data + i, sizeof(Sample));
        sample = Sample(shape(double(sample), 1.0));
        memcpy(data + i, &sample, sizeof(Sample));
    }
}
} // namespace

double PcmGain::shaped(double sample, double gain, double ceiling)
{
    const double scaled = sample * gain;
    if (gain <= 1.0)
        return scaled;
    // Above the knee the rest of the way to the ceiling is filled by a tanh curve that starts
    // with slope 1 and never reaches it.
    const double knee = ceiling / gain;
    const double size = std::fabs(scaled);
    if (size <= knee)
        return scaled;
    const double room = ceiling - knee;
    return std::copysign(knee + room * std::tanh((size - knee) / room), scaled);
}

void PcmGain::apply(quint16 formatTag, quint16 bitsPerSample, char* data, quint32 length,
                    double gain)
{
    if (!data || length == 0 || gain == 1.0)
        return;
    const auto shape = [gain](double sample, double ceiling) {
        return shaped(sample, gain, ceiling);
    };
    if (formatTag == 3) {
        if (bitsPerSample == 32)
            shapeFloats<float>(data, length, shape);
        else if (bitsPerSample == 64)
            shapeFloats<double>(data, length, shape);
        return;
    }
    switch (bitsPerSample) {
    case 8:
    case 16:
    case 24:
    case 32:
        shapeIntegers(data, length, bitsPerSample, shape);
        break;
    default:
        break;
    }
}
