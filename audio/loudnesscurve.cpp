/*
 * Clamps the place, then squares its share below unity or converts decibels above: 35 gives 0.25,
 * 85 gives +3 dB.
 */
#include "loudnesscurve.h"

#include <algorithm>
#include <cmath>

float LoudnessCurve::gainAt(int place)
{
    place = std::clamp(place, 0, kTopPlace);
    if (place <= kUnityPlace) {
        const double share = double(place) / kUnityPlace;
        return float(share * share);
    }
    const double db = kTopBoostDb * (place - kUnityPlace) / (kTopPlace - kUnityPlace);
    return float(std::pow(10.0, db / 20.0));
}
