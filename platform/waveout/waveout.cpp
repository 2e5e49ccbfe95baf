/*
 * Picks an output backend by the device name's form and wraps it in the queued device that callers
 * use.
 */
#include "waveout.h"

#include "alsawaveout.h"
#include "memorywaveout.h"
#include "pulsewaveout.h"

namespace
{
const char* const kMemoryPrefix = "memory:";
} // namespace

QString WaveOut::deviceName()
{
    const QString name = qEnvironmentVariable("QUILLMERE_AUDIO_DEVICE");
    // A variable set to an empty string counts as unset.
    return name.isEmpty() ? QStringLiteral("default") : name;
}

std::unique_ptr<WaveOutDevice> WaveOut::create(const QString& name)
{
    std::unique_ptr<WaveOutBackend> backend;
    // Case matters here: "memory:x" passes on "x". "default" without a PulseAudio server falls
    // through to ALSA's PCM of that name.
    if (name.startsWith(QLatin1String(kMemoryPrefix)))
        backend = std::make_unique<MemoryWaveOut>(name.mid(int(qstrlen(kMemoryPrefix))));
    else if (name == QLatin1String("default") && PulseWaveOut::available())
        backend = std::make_unique<PulseWaveOut>(); // the sound server without ALSA's plug-in
    else
        backend = std::make_unique<AlsaWaveOut>(name);
    return std::make_unique<QueuedWaveOut>(std::move(backend));
}
