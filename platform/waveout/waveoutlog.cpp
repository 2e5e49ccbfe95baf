/*
 * Defines the wave-out log category once, so files including the header share it.
 */
#include "waveoutlog.h"

Q_LOGGING_CATEGORY(lcWaveOut, "quillmere.waveout")
