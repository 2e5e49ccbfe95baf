#pragma once

#include <QtGlobal>

// A gain applied in place to PCM. Gains above 1.0 pass through a soft limiter: quiet samples
// get the full gain, peaks bend towards full scale and never reach it, so a loud stream is not
// cut flat.
namespace PcmGain
{
// One sample of full scale -1.0 to 1.0 times the gain; above unity gain limited to stay below
// the ceiling.
double shaped(double sample, double gain, double ceiling = 1.0);

// The gain on little-endian PCM (formatTag 1: unsigned 8-bit or signed 16, 24 or 32-bit
// integers; 3: 32 or 64-bit floats); other formats pass unchanged.
void apply(quint16 formatTag, quint16 bitsPerSample, char* data, quint32 length, double gain);
} // namespace PcmGain
