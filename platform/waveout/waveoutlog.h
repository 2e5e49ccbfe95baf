#pragma once

#include <QLoggingCategory>

// The log category of the wave-out layer, "quillmere.waveout".
Q_DECLARE_LOGGING_CATEGORY(lcWaveOut)
