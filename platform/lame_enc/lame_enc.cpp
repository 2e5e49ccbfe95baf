// MP3 encoder library over libmp3lame with the be* entry points.

#include "lame_enc.h"
#include "mp3frames.h"

#include <lame/lame.h>

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

// C linkage keeps the names unmangled and default visibility keeps them exported, so that a
// program loading the library at run time can look them up by name.
#define BE_EXPORT extern "C" __attribute__((visibility("default")))

// One encoder stream, created by beInitStream and freed by beCloseStream, which also closes the
// lame handle it owns. Each encode call writes into scratch, moves the result to the end of held
// and hands out whole frames from the front of held. Once flushed is set, only closing is still
// accepted.
struct BeStreamState {
    lame_t lame = nullptr;
    int channels = 2;
    uint32_t samplesPerChunk = 0;
    uint32_t outputBufferSize = 0;
    bool reserveTag = false;
    bool variableRate = false;
    bool tagStamped = false;
    bool flushed = false;
    std::vector<uint8_t> scratch; // libmp3lame's output of one call
    std::vector<uint8_t> held;    // encoded bytes not yet handed out: an unfinished frame
};

namespace
{
// Samples per channel in one chunk, so a stereo chunk holds 2304 interleaved values. The buffer
// size below comes to 1152 * 5 / 4 + 7200 = 8640 bytes.
constexpr uint32_t kFrameSamples = 1152;
// What libmp3lame may write for one chunk: 1.25 * samples + 7200 bytes.
constexpr uint32_t kLameBufferSize = kFrameSamples * 5 / 4 + 7200;
// Largest layer III frame (320 kbit/s at 32 kHz, or 160 kbit/s at 8 kHz, with padding).
constexpr uint32_t kMaxFrameSize = 1441;

// libmp3lame builds shared tables while streams start and stop; live streams are tracked
// so that a stale handle is refused instead of used.
std::mutex& registryLock()
{
    static std::mutex lock;
    return lock;
}

std::set<BeStreamState*>& liveStreams()
{
    static std::set<BeStreamState*> streams;
    return streams;
}

// The lock covers the lookup only and is free again when the caller goes on to use the stream. A
// stream must therefore not be closed while another thread is still encoding with it.
bool isLive(BeStreamState* stream)
{
    std::lock_guard<std::mutex> guard(registryLock());
    return stream && liveStreams().count(stream) > 0;
}

bool isMp3Rate(uint32_t rate)
{
    switch (rate) {
    case 8000:
    case 11025:
    case 12000:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000:
        return true;
    default:
        return false;
    }
}

// libmp3lame counts from 0 (best, slowest) to 9 (worst, fastest). An unknown preset is treated
// like the normal one.
int lameQuality(int32_t preset)
{
    switch (preset) {
    case BE_PRESET_HIGH:
        return 2;
    case BE_PRESET_LOW:
        return 7;
    default:
        return 5;
    }
}

// Every setting has to be made before lame_init_params, which checks them and derives the
// encoder's tables from them. On false the caller still owns the handle and has to close it.
bool configure(lame_t lame, const BeConfig& config, int channels)
{
    lame_set_in_samplerate(lame, int(config.sampleRate));
    lame_set_num_channels(lame, channels);
    uint32_t outRate = config.reSampleRate;
    // An input rate that MP3 knows is kept, such as 44100. For another one, such as 96000, the
    // rate stays 0 and libmp3lame picks one itself.
    if (outRate == 0 && isMp3Rate(config.sampleRate))
        outRate = config.sampleRate;
    lame_set_out_samplerate(lame, int(outRate));
    // A mode other than mono and joint stereo ends up as plain stereo.
    lame_set_mode(
        lame, channels == 1 ? MONO : (config.mode == BE_MODE_JOINT_STEREO ? JOINT_STEREO : STEREO));
    lame_set_quality(lame, lameQuality(config.preset));
    // Used for constant bitrate only; 0 stands for 128 kbit/s.
    const int bitrate = config.bitrate ? int(config.bitrate) : 128;
    if (config.enableVbr) {
        lame_set_VBR(lame, vbr_default);
        // Values outside the scale are pulled to its ends: -3 becomes 0 and 12 becomes 9.
        lame_set_VBR_q(lame,
                       config.vbrQuality < 0 ? 0 : (config.vbrQuality > 9 ? 9 : config.vbrQuality));
        if (config.maxBitrate)
            lame_set_VBR_max_bitrate_kbps(lame, int(config.maxBitrate));
    } else {
        lame_set_VBR(lame, vbr_off);
        lame_set_brate(lame, bitrate);
    }
    lame_set_emphasis(lame, int(config.emphasis));
    lame_set_extension(lame, config.privateBit ? 1 : 0);
    lame_set_error_protection(lame, config.crc ? 1 : 0);
    lame_set_copyright(lame, config.copyright ? 1 : 0);
    lame_set_original(lame, config.original ? 1 : 0);
    // With the tag on, libmp3lame puts an empty frame first in the stream. handOut marks that
    // frame, and beWriteVBRHeader fills it once the file is finished.
    lame_set_bWriteVbrTag(lame, config.writeVbrHeader ? 1 : 0);
    lame_set_write_id3tag_automatic(lame, 0);
    return lame_init_params(lame) >= 0;
}

// Length of the whole frames at the start of bytes (all of them when they do not parse).
size_t wholeFrames(const std::vector<uint8_t>& bytes)
{
    // Steps from header to header and stops at the first frame that is not complete. Held bytes of
    // a 417-byte frame, a 418-byte frame and 100 bytes of a third give 835.
    size_t at = 0;
    Mp3FrameHeader header;
    while (at + 4 <= bytes.size() && Mp3FrameHeader::parse(bytes.data() + at, header) &&
           at + size_t(header.frameSize) <= bytes.size())
        at += size_t(header.frameSize);
    // Bytes that do not start with a frame header would otherwise be held back for good, so they
    // are passed on as they are.
    if (at == 0 && bytes.size() >= 4 && !Mp3FrameHeader::parse(bytes.data(), header))
        return bytes.size();
    return at;
}

// Adds libmp3lame's output to the held bytes and hands out whole frames (all at the end), so
// that every piece of output ends on a frame boundary and a file may end after any call.
uint32_t handOut(BeStreamState* stream, int produced, bool all, uint8_t* output)
{
    std::vector<uint8_t>& held = stream->held;
    held.insert(held.end(), stream->scratch.begin(), stream->scratch.begin() + produced);
    Mp3FrameHeader first;
    // Waits until the first frame is complete. Nothing has been handed out before that, so the
    // frame at the front of held is the stream's first. The flag is set whether or not the stamp
    // was accepted, so later audio frames are not tried.
    if (stream->reserveTag && !stream->tagStamped && held.size() >= 4 &&
        Mp3FrameHeader::parse(held.data(), first) && held.size() >= size_t(first.frameSize)) {
        stampTagFrame(held.data(), held.size(), stream->variableRate);
        stream->tagStamped = true;
    }
    const size_t length = all ? held.size() : wholeFrames(held);
    if (length > 0) // an empty vector's data() may be null
        std::memcpy(output, held.data(), length);
    // The unfinished rest moves to the front and is completed by the next call's output.
    held.erase(held.begin(), held.begin() + std::ptrdiff_t(length));
    return uint32_t(length);
}
} // namespace

// The three results are written only on success. A caller must allocate the returned output size
// for each later call, the final flush included.
BE_EXPORT uint32_t beInitStream(BeConfig* config, uint32_t* samplesPerChunk,
                                uint32_t* outputBufferSize, BeStream* stream)
{
    if (!config || !samplesPerChunk || !outputBufferSize || !stream)
        return BE_ERR_PARAMETER;
    if (config->kind != BE_CONFIG_KIND_LAME || config->size != BE_CONFIG_SIZE ||
        config->sampleRate == 0)
        return BE_ERR_PARAMETER;

    auto state = new BeStreamState;
    state->channels = config->mode == BE_MODE_MONO ? 1 : 2;
    state->samplesPerChunk = kFrameSamples * uint32_t(state->channels);
    // A call can hand out its own 8640 bytes plus an unfinished frame held from before, which
    // makes 8640 + 1441 = 10081.
    state->outputBufferSize = kLameBufferSize + kMaxFrameSize;
    state->scratch.resize(kLameBufferSize);
    state->reserveTag = config->writeVbrHeader != 0;
    state->variableRate = config->enableVbr != 0;

    // Held from lame_init to the insertion, so that setting up one stream does not overlap with
    // setting up or closing another.
    std::lock_guard<std::mutex> guard(registryLock());
    state->lame = lame_init();
    if (!state->lame || !configure(state->lame, *config, state->channels)) {
        if (state->lame)
            lame_close(state->lame);
        delete state;
        return BE_ERR_INIT;
    }
    liveStreams().insert(state);
    *samplesPerChunk = state->samplesPerChunk;
    *outputBufferSize = state->outputBufferSize;
    *stream = state;
    return BE_OK;
}

BE_EXPORT uint32_t beEncodeChunk(BeStream stream, uint32_t sampleCount, const int16_t* samples,
                                 uint8_t* output, uint32_t* outputLength)
{
    // The handle is looked up before it is dereferenced, because the checks that follow read the
    // stream's fields.
    if (!isLive(stream))
        return BE_ERR_HANDLE;
    if (!output || !outputLength || (sampleCount > 0 && !samples) || stream->flushed)
        return BE_ERR_PARAMETER;
    if (sampleCount > stream->samplesPerChunk)
        return BE_ERR_BUFFER;
    // sampleCount counts the values of both channels, while libmp3lame wants samples per channel:
    // 2304 stereo values are 1152.
    const int frames = int(sampleCount) / stream->channels;
    int produced = 0;
    // lame_encode_buffer takes a left and a right pointer, so mono passes the same samples twice.
    if (stream->channels == 1)
        produced = lame_encode_buffer(stream->lame, samples, samples, frames,
                                      stream->scratch.data(), int(kLameBufferSize));
    else
        produced = lame_encode_buffer_interleaved(stream->lame, const_cast<short*>(samples), frames,
                                                  stream->scratch.data(), int(kLameBufferSize));
    // A negative count is an error code and must not reach handOut, which uses it as a length.
    if (produced < 0) {
        *outputLength = 0;
        return BE_ERR_CHUNK;
    }
    *outputLength = handOut(stream, produced, false, output);
    return BE_OK;
}

BE_EXPORT uint32_t beDeinitStream(BeStream stream, uint8_t* output, uint32_t* outputLength)
{
    if (!isLive(stream))
        return BE_ERR_HANDLE;
    if (!output || !outputLength || stream->flushed)
        return BE_ERR_PARAMETER;
    // Set before the flush, so a failed flush also ends the stream for encoding and cannot be
    // repeated.
    stream->flushed = true;
    const int produced =
        lame_encode_flush(stream->lame, stream->scratch.data(), int(kLameBufferSize));
    if (produced < 0) {
        *outputLength = 0;
        return BE_ERR_CHUNK;
    }
    *outputLength = handOut(stream, produced, true, output);
    return BE_OK;
}

BE_EXPORT uint32_t beCloseStream(BeStream stream)
{
    std::lock_guard<std::mutex> guard(registryLock());
    // The erase decides who closes: a second call with the same handle finds nothing and gets
    // BE_ERR_HANDLE.
    if (!stream || liveStreams().erase(stream) == 0)
        return BE_ERR_HANDLE;
    lame_close(stream->lame);
    delete stream;
    return BE_OK;
}

BE_EXPORT void beVersion(BeVersionInfo* version)
{
    if (!version)
        return;
    // Fields not set below, such as the date, stay 0. The cleared last byte of homepage also ends
    // the text, since strncpy copies at most 128 of its 129 bytes.
    std::memset(version, 0, sizeof(*version));
    lame_version_t engine;
    get_lame_version_numerical(&engine);
    version->libraryMajor = 1;
    version->libraryMinor = 0;
    version->engineMajor = uint8_t(engine.major);
    version->engineMinor = uint8_t(engine.minor);
    version->alphaLevel = uint8_t(engine.alpha);
    version->betaLevel = uint8_t(engine.beta);
    std::strncpy(version->homepage, get_lame_url(), sizeof(version->homepage) - 1);
}

BE_EXPORT uint32_t beWriteVBRHeader(const char* path)
{
    // A file that has no empty tag to fill also gives BE_OK; the error stands for a null path, a
    // file that cannot be opened or a failed read or write.
    return fillTagFrame(path) ? BE_OK : BE_ERR_PARAMETER;
}
