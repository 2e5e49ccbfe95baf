#pragma once

#include <QtGlobal>

// The published initial P-array and S-boxes of Blowfish.
extern const quint32 kBlowfishInitP[18];
extern const quint32 kBlowfishInitS[4][256];
