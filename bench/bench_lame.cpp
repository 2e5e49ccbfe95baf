// Encodes ten minutes of generated 44.1 kHz stereo 16-bit PCM to MP3 (128 kbit/s) through the
// MP3 recorder cLameMP3, and the same through libmp3lame called directly, and prints both
// real-time factors and the overhead of the recorder's path.
#include "clamemp3.h"
#include "tone.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QList>
#include <QTemporaryDir>

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
const int kRate = 44100;
const int kChannels = 2;
const double kSeconds = 600.0;
const int kFramesPerWrite = 8192; // a decoder buffer

// libmp3lame, resolved at run time like the encoder library itself.
struct Lame {
    QLibrary library{"mp3lame", 0};
    decltype(&lame_init) init = nullptr;
    decltype(&lame_set_in_samplerate) setInRate = nullptr;
    decltype(&lame_set_out_samplerate) setOutRate = nullptr;
    decltype(&lame_set_num_channels) setChannels = nullptr;
    decltype(&lame_set_mode) setMode = nullptr;
    decltype(&lame_set_brate) setBitrate = nullptr;
    decltype(&lame_set_quality) setQuality = nullptr;
    decltype(&lame_set_original) setOriginal = nullptr;
    decltype(&lame_set_write_id3tag_automatic) setId3 = nullptr;
    decltype(&lame_init_params) initParams = nullptr;
    decltype(&lame_encode_buffer_interleaved) encode = nullptr;
    decltype(&lame_encode_flush) flush = nullptr;
    decltype(&lame_close) close = nullptr;

    template <typename F> bool get(F& target, const char* name)
    {
        target = reinterpret_cast<F>(library.resolve(name));
        return target != nullptr;
    }
    bool load()
    {
        return library.load() && get(init, "lame_init") &&
               get(setInRate, "lame_set_in_samplerate") &&
               get(setOutRate, "lame_set_out_samplerate") &&
               get(setChannels, "lame_set_num_channels") && get(setMode, "lame_set_mode") &&
               get(setBitrate, "lame_set_brate") && get(setQuality, "lame_set_quality") &&
               get(setOriginal, "lame_set_original") &&
               get(setId3, "lame_set_write_id3tag_automatic") &&
               get(initParams, "lame_init_params") &&
               get(encode, "lame_encode_buffer_interleaved") && get(flush, "lame_encode_flush") &&
               get(close, "lame_close");
    }
};

// CPU seconds of this process (every thread): unlike wall time, other load on the machine
// hardly moves it.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// CPU seconds for the recorder's path; -1 on failure.
double throughRecorder(const QByteArray& pcm, const QString& path, qint64* bytes)
{
    cLameMP3 recorder(path);
    if (!recorder.LoadEncoder(128, false, false, 44000))
        return -1;
    const PcmFormat format = PcmFormat::make(kRate, kChannels, 16);
    const double start = cpuSeconds();
    recorder.Init(&format);
    if (!recorder.IsOpen())
        return -1;
    const int blockAlign = 2 * kChannels;
    const qint64 frames = pcm.size() / blockAlign;
    for (qint64 frame = 0; frame < frames; frame += kFramesPerWrite) {
        const qint64 count = qMin<qint64>(kFramesPerWrite, frames - frame);
        recorder.Write(0, frame * 10000000 / kRate, count * 10000000 / kRate, 0,
                       reinterpret_cast<const uchar*>(pcm.constData()) + frame * blockAlign,
                       quint32(count * blockAlign));
    }
    recorder.DeInit();
    const double seconds = cpuSeconds() - start;
    *bytes = QFile(path).size();
    return seconds;
}

// CPU seconds for libmp3lame called directly with the same settings; -1 on failure.
double direct(Lame& lame, const QByteArray& pcm, const QString& path, qint64* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return -1;
    const double start = cpuSeconds();
    lame_t gf = lame.init();
    lame.setInRate(gf, kRate);
    lame.setOutRate(gf, kRate);
    lame.setChannels(gf, kChannels);
    lame.setMode(gf, STEREO);
    lame.setBitrate(gf, 128);
    lame.setQuality(gf, 2);
    lame.setOriginal(gf, 1);
    lame.setId3(gf, 0);
    if (lame.initParams(gf) < 0)
        return -1;
    std::vector<unsigned char> out(kFramesPerWrite * 5 / 4 + 7200);
    const int blockAlign = 2 * kChannels;
    const qint64 frames = pcm.size() / blockAlign;
    auto* samples = reinterpret_cast<short*>(const_cast<char*>(pcm.constData()));
    for (qint64 frame = 0; frame < frames; frame += kFramesPerWrite) {
        const int count = int(qMin<qint64>(kFramesPerWrite, frames - frame));
        const int produced =
            lame.encode(gf, samples + frame * kChannels, count, out.data(), int(out.size()));
        if (produced < 0 ||
            file.write(reinterpret_cast<const char*>(out.data()), produced) != produced)
            return -1;
    }
    const int produced = lame.flush(gf, out.data(), int(out.size()));
    file.write(reinterpret_cast<const char*>(out.data()), qMax(0, produced));
    lame.close(gf);
    file.close();
    const double seconds = cpuSeconds() - start;
    *bytes = QFile(path).size();
    return seconds;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : 9;
    Lame lame;
    if (!lame.load()) {
        std::fprintf(stderr, "libmp3lame: %s\n", qPrintable(lame.library.errorString()));
        return 1;
    }
    QTemporaryDir dir;
    const QByteArray pcm =
        Tone::pcm16(Tone::framesFor(kSeconds, kRate), kRate, kChannels, 440.0, 0.5);
    // Rounds alternate which path goes first, so that both see the same machine state; each
    // round gives one ratio, and the median ratio is the overhead.
    QList<double> times[2];
    QList<double> ratios;
    qint64 bytes[2] = {0, 0};
    for (int round = 0; round < rounds; ++round) {
        double recorder = 0;
        double library = 0;
        if (round % 2 == 0) {
            recorder = throughRecorder(pcm, dir.filePath("recorder.mp3"), &bytes[0]);
            library = direct(lame, pcm, dir.filePath("direct.mp3"), &bytes[1]);
        } else {
            library = direct(lame, pcm, dir.filePath("direct.mp3"), &bytes[1]);
            recorder = throughRecorder(pcm, dir.filePath("recorder.mp3"), &bytes[0]);
        }
        if (recorder <= 0 || library <= 0) {
            std::fprintf(stderr, "encoding failed\n");
            return 1;
        }
        times[0].append(recorder);
        times[1].append(library);
        ratios.append(recorder / library);
    }
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        const int n = int(values.size());
        return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
    };
    const double recorder = median(times[0]);
    const double library = median(times[1]);
    std::printf("audio: %.0f s of 44.1 kHz stereo, 128 kbit/s, quality 2, %d alternating rounds\n",
                kSeconds, rounds);
    std::printf("cLameMP3:          %6.2f s CPU (median)  real-time factor %6.1f  %lld bytes\n",
                recorder, kSeconds / recorder, static_cast<long long>(bytes[0]));
    std::printf("libmp3lame direct: %6.2f s CPU (median)  real-time factor %6.1f  %lld bytes\n",
                library, kSeconds / library, static_cast<long long>(bytes[1]));
    std::sort(ratios.begin(), ratios.end());
    std::printf("overhead: median %+.2f %% (rounds from %+.2f %% to %+.2f %%)\n",
                (median(ratios) - 1.0) * 100.0, (ratios.first() - 1.0) * 100.0,
                (ratios.last() - 1.0) * 100.0);
    return 0;
}
