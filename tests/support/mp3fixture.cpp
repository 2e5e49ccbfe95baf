/*
 * Turns 16-bit PCM into an MP3 file through an encoder library that is loaded anew for each write.
 * The two write overloads, writeTone and toneBytes all end in the one long write, which loads the
 * library, opens a stream, encodes chunk by chunk, flushes, closes and then, for variable rate,
 * fills in the tag frame. Failures pass through fail(), which leaves the text in a single string
 * shared by all callers.
 */
#include "mp3fixture.h"

#include "lame_enc.h"
#include "tone.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A later success does not clear this text, so it tells something only right after a call that
// failed.
QString s_error;

bool fail(const QString& message)
{
    s_error = message;
    return false;
}

} // namespace

// Succeeds only when every entry point is found, so callers may use each pointer without a check
// of its own.
bool LameEncApi::load(const QString& path)
{
    library.setFileName(path);
    if (!library.load())
        return false;
    init = reinterpret_cast<BeInitStreamFn>(library.resolve("beInitStream"));
    encode = reinterpret_cast<BeEncodeChunkFn>(library.resolve("beEncodeChunk"));
    deinit = reinterpret_cast<BeDeinitStreamFn>(library.resolve("beDeinitStream"));
    close = reinterpret_cast<BeCloseStreamFn>(library.resolve("beCloseStream"));
    version = reinterpret_cast<BeVersionFn>(library.resolve("beVersion"));
    writeTag = reinterpret_cast<BeWriteVBRHeaderFn>(library.resolve("beWriteVBRHeader"));
    return init && encode && deinit && close && version && writeTag;
}

BeConfig LameEncApi::config(int rate, int channels, int bitrate, bool vbr, bool jointStereo)
{
    BeConfig config;
    // Fields not set below reach the encoder as zero, not as leftover stack bytes.
    std::memset(&config, 0, sizeof(config));
    config.kind = BE_CONFIG_KIND_LAME;
    config.version = BE_CONFIG_VERSION;
    config.size = BE_CONFIG_SIZE;
    config.sampleRate = quint32(rate);
    // One channel wins over jointStereo: with channels 1 the flag has no effect.
    config.mode =
        channels == 1 ? BE_MODE_MONO : (jointStereo ? BE_MODE_JOINT_STEREO : BE_MODE_STEREO);
    config.bitrate = config.maxBitrate = quint32(bitrate);
    config.preset = BE_PRESET_HIGH;
    config.mpegVersion = 1;
    config.original = 1;
    config.writeVbrHeader = config.enableVbr = vbr ? 1 : 0;
    config.vbrQuality = 2;
    return config;
}

QString Mp3Fixture::libraryPath()
{
    return QCoreApplication::applicationDirPath() + "/liblame_enc.so";
}

QString Mp3Fixture::errorString()
{
    return s_error;
}

bool Mp3Fixture::write(const QString& path, const QByteArray& pcm16, int rate, int channels)
{
    return write(path, pcm16, rate, channels, Mp3Options());
}

bool Mp3Fixture::write(const QString& path, const QByteArray& pcm16, int rate, int channels,
                       const Mp3Options& options)
{
    LameEncApi api;
    if (!api.load(libraryPath()))
        return fail("encoder library: " + api.library.errorString());
    BeConfig config =
        LameEncApi::config(rate, channels, options.bitrate, options.vbr, options.jointStereo);

    uint32_t chunkSamples = 0;
    uint32_t bufferSize = 0;
    BeStream stream = nullptr;
    if (api.init(&config, &chunkSamples, &bufferSize, &stream) != BE_OK)
        return fail("beInitStream refused the configuration");

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        api.close(stream);
        return fail("cannot create " + path);
    }
    std::vector<uint8_t> buffer(bufferSize);
    const auto* samples = reinterpret_cast<const int16_t*>(pcm16.constData());
    // Counts single 16-bit values over all channels, the unit of chunkSamples here. One second of
    // 44.1 kHz stereo is 88200 values; with chunks of 2304 that makes 38 full ones and a last one
    // of 648.
    const qint64 total = pcm16.size() / 2;
    bool ok = true;
    for (qint64 done = 0; ok && done < total;) {
        const uint32_t count = uint32_t(std::min<qint64>(chunkSamples, total - done));
        uint32_t produced = 0;
        ok = api.encode(stream, count, samples + done, buffer.data(), &produced) == BE_OK &&
             file.write(reinterpret_cast<const char*>(buffer.data()), produced) == produced;
        done += count;
    }
    uint32_t produced = 0;
    // The flush writes what the encoder still holds back. After a failed chunk it is skipped, but
    // the stream is closed either way.
    ok = ok && api.deinit(stream, buffer.data(), &produced) == BE_OK &&
         file.write(reinterpret_cast<const char*>(buffer.data()), produced) == produced;
    api.close(stream);
    file.close();
    if (!ok)
        return fail("encoding or writing failed for " + path);
    // The library opens the file by its path, so this must come after file.close(), when all
    // frames are on disk.
    if (options.vbr && api.writeTag(QFile::encodeName(path).constData()) != BE_OK)
        return fail("writing the tag frame failed for " + path);
    return true;
}

bool Mp3Fixture::writeTone(const QString& path, double seconds, int rate, int channels,
                           const Mp3Options& options)
{
    const QByteArray pcm = Tone::pcm16(Tone::framesFor(seconds, rate), rate, channels);
    return write(path, pcm, rate, channels, options);
}

QByteArray Mp3Fixture::toneBytes(const QString& path, double seconds)
{
    if (!writeTone(path, seconds))
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail("cannot read " + path);
        return {};
    }
    return file.readAll();
}
