#pragma once

// How a place of the volume slider (0 to kTopPlace) becomes the loudspeaker's gain. Below
// kUnityPlace the gain falls with the square of the place (about 0.25 dB a step near the
// middle, -40 dB at a tenth of the way); above it the gain rises evenly in decibels to
// kTopBoostDb at the top, where the output stage limits the peaks instead of cutting them.
namespace LoudnessCurve
{
constexpr int kTopPlace = 100;
constexpr int kUnityPlace = 70;
constexpr double kTopBoostDb = 6.0;

// The gain of a place; places outside the slider's range count as its nearest end.
float gainAt(int place);
} // namespace LoudnessCurve
