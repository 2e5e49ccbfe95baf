// Decoding benchmark: a 10-minute 128 kbit/s MP3 through CAudioPlay into a sink that drops
// everything, beside plain FFmpeg decoding of the same file, and the time from opening a local
// ICY stream (64 KiB start-up burst) to the first decoded buffer.

#include "caudioplay.h"
#include "icyserver.h"
#include "mp3fixture.h"
#include "myrostream.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace
{

// Decodes one generated MP3 by several routes and prints their wall and CPU times, then measures
// how long a live stream takes to give its first sound. Each file route returns a Run, of which
// main keeps the one with the least CPU time. For the CAudioPlay routes, NullSink stands in as the
// output device and EndWatch as the receiver of reports; both keep their results in atomics that
// waitFor polls from the main thread. A sink has to be restarted before its stream is opened and
// removed from the player before it goes out of scope.
constexpr double kMinutes = 10.0;

// Reads the CPU time of the whole process, so threads that decode in the background are counted
// along with the caller. The value means something only as the difference of two readings. Child
// processes are not in it.
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Run {
    double wall = 0;
    double cpu = 0;
    double media = 0; // seconds of audio produced
};

// Takes every buffer and forgets it.
class NullSink : public cOutputDevice
{
public:
    void Init(const PcmFormat*) override {}
    bool IsOpen() override { return true; }
    void Write(quint32, qint64, qint64 duration, quint32, const uchar*, quint32) override
    {
        // The old count is 0 just once after restart(), so the time of the first buffer is stored
        // and later buffers leave it alone.
        if (m_buffers++ == 0)
            m_first.store(m_clock.nsecsElapsed());
        m_media += duration;
    }

    // Has to run before buffers can arrive: the clock itself is not atomic, and Write() reads it.
    // The -1 stands for "no buffer yet", which firstBuffer() tests for.
    void restart()
    {
        m_clock.start();
        m_first = -1;
        m_buffers = 0;
        m_media = 0;
    }
    qint64 firstBufferNs() const { return m_first; }
    // Durations come in units of 100 ns, so 10,000,000 of them make one second.
    double mediaSeconds() const { return double(m_media) / 1e7; }

private:
    QElapsedTimer m_clock;
    std::atomic<qint64> m_first{-1};
    std::atomic<qint64> m_buffers{0};
    std::atomic<qint64> m_media{0};
};

// Receives the reader's reports; only the end matters here.
class EndWatch : public cAudioPlayReports
{
public:
    // An error counts as the end too; otherwise a failed decode would keep waitFor() polling until
    // its limit.
    void OnReaderStatus(int, int status) override
    {
        if (status == int(ReaderStatus::EndOfFile) || status == int(ReaderStatus::Error))
            ended = true;
    }
    void setReaderBitrate(int) override {}
    void setReaderCodec(const QString&) override {}
    void setReaderFormat(int, int, int) override {}
    void SetTitle(const QString&, const QString&) override {}
    void readerTimeChanged(int, int) override {}
    bool isRecording() const override { return false; }
    cStreamPlayer* streamPlayer() override { return nullptr; }

    std::atomic<bool> ended{false};
};

// Polls about once a millisecond and handles this thread's Qt events in between, so that queued
// calls still get through. It returns in the same way when the limit runs out, so a caller that
// needs to know has to look at its condition again.
void waitFor(const std::function<bool()>& done, int limitMs = 120000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

Run decodeThroughAudioPlay(const QString& path)
{
    EndWatch host;
    CAudioPlay audio(&host);
    audio.Init();
    NullSink sink;
    audio.AddDevice(&sink);
    Run run;
    QElapsedTimer clock;
    // Both readings start after the player and sink are set up but before the stream is opened, so
    // opening and probing are part of the figure, as they are in decodeWithFfmpeg().
    const double cpu = cpuSeconds();
    clock.start();
    auto* stream = new CROStream;
    stream->Open(path);
    stream->setReportSize(true);
    sink.restart();
    if (audio.OpenStream(stream, 1) == MediaResult::Ok) {
        audio.Start(0, 1);
        waitFor([&] { return host.ended.load(); });
    }
    // The stream is let go with Release() and not deleted, whether or not OpenStream() took it.
    // The times are read afterwards, so this step is counted.
    stream->Release();
    run.wall = double(clock.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds() - cpu;
    run.media = sink.mediaSeconds();
    // The sink was declared after the player and is therefore destroyed before it. Without this
    // call the player would still hold a pointer to a dead sink during its own destruction.
    audio.RemoveDevice(&sink);
    return run;
}

// Plain FFmpeg: demux and decode every packet (as "ffmpeg -f null" does), and optionally
// convert the samples to interleaved 16-bit as the reader does.
Run decodeWithFfmpeg(const QString& path, bool convert)
{
    Run run;
    QElapsedTimer clock;
    const double cpu = cpuSeconds();
    clock.start();
    AVFormatContext* format = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (avformat_open_input(&format, name.constData(), nullptr, nullptr) < 0)
        return run;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* resampler = nullptr;
    if (convert) {
        // Layout and rate are the same on both sides, so the extra cost measured is the change of
        // sample format alone.
        swr_alloc_set_opts2(&resampler, &decoder->ch_layout, AV_SAMPLE_FMT_S16,
                            decoder->sample_rate, &decoder->ch_layout, decoder->sample_fmt,
                            decoder->sample_rate, 0, nullptr);
        swr_init(resampler);
    }
    QByteArray pcm;
    qint64 samples = 0;
    // One packet can give no frame, one or several, so the decoder is emptied until it returns a
    // negative code, which means it wants more input or has reached the end.
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            samples += frame->nb_samples;
            if (resampler) {
                // A stereo 16-bit frame takes 4 bytes, and the 4096 spare bytes are the 1024 extra
                // frames allowed in the swr_convert() call. For 1152 samples that is 8704 bytes,
                // room for 2176 frames. The two numbers have to change together, and more than two
                // channels would need a larger factor.
                pcm.resize(frame->nb_samples * 4 + 4096);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm.data())};
                swr_convert(resampler, out, frame->nb_samples + 1024,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            }
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            drain();
        // av_read_frame() hands over a reference with each packet, so packets of other streams
        // have to be released as well.
        av_packet_unref(packet);
    }
    // A null packet switches the decoder to draining, which brings out the frames it still holds.
    // No more packets can be sent after it.
    avcodec_send_packet(decoder, nullptr);
    drain();
    // nb_samples counts per channel, so dividing by the rate is enough. This has to come before
    // the decoder is freed below.
    run.media = double(samples) / decoder->sample_rate;
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    run.wall = double(clock.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds() - cpu;
    return run;
}

// The ffmpeg program on the same file, when it is installed. Its CPU time is the child's own
// (user and system) from the kernel's accounting of the process, not its wall time.
std::optional<Run> decodeWithFfmpegProgram(const QString& path)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty())
        return std::nullopt;
    // Both names are encoded before the fork. In a process with several threads the child may make
    // only async-signal-safe calls until exec, which rules out allocating strings there.
    const QByteArray file = QFile::encodeName(path);
    const QByteArray executable = QFile::encodeName(program);
    QElapsedTimer clock;
    clock.start();
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execl(executable.constData(), "ffmpeg", "-nostdin", "-v", "error", "-i", file.constData(),
              "-f", "null", "-", static_cast<char*>(nullptr));
        // Reached only when execl() fails. _exit() leaves without running the exit handlers copied
        // from the parent, and the status 127 makes the parent drop the result.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    Run run;
    run.wall = double(clock.nsecsElapsed()) / 1e9;
    run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // Taken from the known length of the fixture, 600 s, not measured from the program's output.
    run.media = kMinutes * 60;
    return run;
}

// Milliseconds from the open to the first decoded buffer; open returns the open's result.
double firstBuffer(const std::function<int(CAudioPlay&)>& open)
{
    EndWatch host;
    CAudioPlay audio(&host);
    audio.Init();
    NullSink sink;
    audio.AddDevice(&sink);
    // The sink's clock starts right before the open, so connecting and probing are part of the
    // result. The time itself is taken inside Write(), so the polling step of waitFor() does not
    // blur it.
    sink.restart();
    double ms = -1;
    if (open(audio) == MediaResult::Ok) {
        audio.Start(0, 1);
        waitFor([&] { return sink.firstBufferNs() >= 0; }, 10000);
        ms = double(sink.firstBufferNs()) / 1e6;
    }
    audio.RemoveDevice(&sink);
    return ms;
}

double firstBufferThroughOwnStream(const QString& url)
{
    return firstBuffer([&url](CAudioPlay& audio) {
        auto* stream = new myROstream(&audio);
        int result = stream->Open(url);
        // A failed open of the stream is passed on as the result, which keeps firstBuffer() from
        // starting the player and leaves its time at -1.
        if (result == MediaResult::Ok)
            result = audio.OpenStream(stream, 1);
        stream->Release();
        return result;
    });
}

double firstBufferThroughReaderUrl(const QString& url)
{
    return firstBuffer([&url](CAudioPlay& audio) { return audio.OpenUrl(url, 1); });
}

// FFmpeg alone: open the stream and decode its first frame.
double firstFrameWithFfmpeg(const QString& url)
{
    QElapsedTimer clock;
    clock.start();
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // Asks the server for ICY metadata, so that this route also has to take the title blocks out
    // of the audio.
    av_dict_set(&options, "icy", "1", 0);
    const QByteArray address = url.toUtf8();
    double ms = -1;
    if (avformat_open_input(&format, address.constData(), nullptr, &options) >= 0) {
        avformat_find_stream_info(format, nullptr);
        const AVCodec* codec = nullptr;
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // A decoder may take a packet without giving a frame yet, so reading goes on until one
        // comes out. If the stream ends first, the result stays -1.
        while (ms < 0 && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0 &&
                avcodec_receive_frame(decoder, frame) >= 0)
                ms = double(clock.nsecsElapsed()) / 1e6;
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
    av_dict_free(&options);
    return ms;
}

// Stereo 44.1 kHz PCM with changing tones over a noise floor, so that the decoder has real work.
QByteArray musicLike(double seconds)
{
    const qint64 frames = qint64(seconds * 44100);
    // 600 s are 26,460,000 frames or 105,840,000 bytes. The size has to fit an int, which holds up
    // to about 12,170 s.
    QByteArray pcm(int(frames * 4), Qt::Uninitialized);
    auto* out = reinterpret_cast<qint16*>(pcm.data());
    quint32 noise = 12345;
    double phase[3] = {0, 0, 0};
    for (qint64 i = 0; i < frames; ++i) {
        const double t = double(i) / 44100;
        // The tone climbs in steps of 110 Hz every two seconds, from 110 to 880 Hz, and starts
        // over after 16 s. At t = 5, int(2.5) is 2 and the base is 330 Hz.
        const double base = 110.0 * (1 + int(t / 2) % 8);
        double value = 0;
        for (int k = 0; k < 3; ++k) {
            // The phase is carried on from sample to sample instead of being computed from t, so a
            // change of tone makes no jump in the wave.
            phase[k] += 2 * M_PI * base * (k + 1) / 44100;
            value += std::sin(phase[k]) / (k + 1);
        }
        // A linear congruential generator that relies on unsigned wrap-around. With its fixed seed
        // the samples are the same in each run, which keeps runs comparable.
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (double(noise >> 16) / 32768.0 - 1.0) * 0.1;
        // The three partials add up to at most 1 + 1/2 + 1/3, and the hiss to 0.1, so the peak
        // stays below 17,401 and fits 16 bits. The hiss has opposite signs left and right, which
        // makes the channels differ.
        out[2 * i] = qint16(9000 * value + 9000 * hiss);
        out[2 * i + 1] = qint16(9000 * value - 9000 * hiss);
    }
    return pcm;
}

// Sorts its own copy. Of seven values it takes index 3; an even count gives the upper of the
// middle two. Failed attempts, entered as -1, sort to the front and still count.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

void printRun(const char* what, const Run& run)
{
    std::printf("  %-34s wall %7.3f s  cpu %7.3f s  real-time factor %7.1f x  (%.1f s of audio)\n",
                what, run.wall, run.cpu, run.wall > 0 ? run.media / run.wall : 0.0, run.media);
}

} // namespace

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ten-minutes.mp3"));
    std::printf("Encoding %.0f minutes of tones and noise to MP3 (128 kbit/s) ...\n", kMinutes);
    if (!Mp3Fixture::write(path, musicLike(kMinutes * 60), 44100, 2)) {
        std::printf("cannot make the MP3 file: %s\n", qPrintable(Mp3Fixture::errorString()));
        return 1;
    }

    std::printf("\nDecoding the file (best of 3):\n");
    Run ours, plain, converted;
    // The whole Run is replaced, so the wall and CPU times printed belong to the same pass. The
    // first pass has to be taken unconditionally, because an empty Run has a CPU time of 0 that
    // nothing could beat.
    const auto keepBest = [](Run* best, const Run& run, bool first) {
        if (first || run.cpu < best->cpu)
            *best = run;
    };
    // The three routes take turns within each pass, so a slow spell of the machine does not fall
    // on one of them alone.
    for (int i = 0; i < 3; ++i) {
        keepBest(&ours, decodeThroughAudioPlay(path), i == 0);
        keepBest(&plain, decodeWithFfmpeg(path, false), i == 0);
        keepBest(&converted, decodeWithFfmpeg(path, true), i == 0);
    }
    printRun("CAudioPlay -> null sink (16-bit)", ours);
    printRun("FFmpeg libraries, decode only", plain);
    printRun("FFmpeg libraries, decode + 16-bit", converted);
    if (const std::optional<Run> program = decodeWithFfmpegProgram(path))
        printRun("ffmpeg -f null", *program);
    else
        std::printf("  %-34s not installed\n", "ffmpeg -f null");
    std::printf(
        "  CPU ratio CAudioPlay / plain FFmpeg decoding: %.3f (/ decoding + 16-bit: %.3f)\n",
        ours.cpu / plain.cpu, ours.cpu / converted.cpu);

    IcyServer server;
    IcyServer::Route route;
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    route.body = file.read(2 * 1024 * 1024);
    route.loop = true;
    route.name = "Bench Radio";
    route.metaInterval = 8192;
    route.metaBlocks = {IcyServer::streamTitle("Bench - Tone")};
    // 128 kbit/s are 16,000 bytes a second, so the stream runs at playing speed. The burst of
    // 65,536 bytes holds about 4.1 s of sound, more than the 48,000 bytes of a 3 s pre-roll; with
    // a smaller burst the pacing would show in the result.
    route.bytesPerSecond = 16000;
    route.burstBytes = 64 * 1024;
    server.setRoute("/live", route);
    const QString url = server.url(QStringLiteral("/live"));

    QList<double> own, readerUrl, ffmpeg;
    for (int i = 0; i < 7; ++i) {
        own.append(firstBufferThroughOwnStream(url));
        readerUrl.append(firstBufferThroughReaderUrl(url));
        ffmpeg.append(firstFrameWithFfmpeg(url));
    }
    std::printf("\nOpen to first decoded buffer, local ICY stream with a 64 KiB burst "
                "(median of 7, 3 s pre-roll):\n");
    std::printf("  %-34s %7.1f ms\n", "CAudioPlay + own stream", median(own));
    std::printf("  %-34s %7.1f ms\n", "CAudioPlay + FFmpeg http", median(readerUrl));
    std::printf("  %-34s %7.1f ms\n", "FFmpeg alone (first frame)", median(ffmpeg));
    return 0;
}
