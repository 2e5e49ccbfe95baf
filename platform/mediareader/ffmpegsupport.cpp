/*
 * Translates FFmpeg's error codes and codec ids into the reader's own values. Both functions are
 * plain switches without state, and whatever they do not list falls to a general value, Fail or
 * Other.
 */
#include "ffmpegsupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace FfmpegSupport
{

// Expects a negative FFmpeg code; AVERROR(ENOENT) and an HTTP 404 both become NotFound. End of
// file counts as IoError, because here it means that the data ended before the source was open.
int mapError(int error)
{
    switch (error) {
    case AVERROR(ENOENT):
    case AVERROR_HTTP_NOT_FOUND:
    case AVERROR_STREAM_NOT_FOUND:
        return MediaResult::NotFound;
    case AVERROR(EACCES):
    case AVERROR_HTTP_FORBIDDEN:
    case AVERROR_HTTP_UNAUTHORIZED:
        return MediaResult::AccessDenied;
    case AVERROR_INVALIDDATA:
        return MediaResult::BadFormat;
    case AVERROR(ETIMEDOUT):
        return MediaResult::Timeout;
    case AVERROR(EIO):
    case AVERROR_EOF:
        return MediaResult::IoError;
    case AVERROR(ENOMEM):
        return MediaResult::OutOfMemory;
    case AVERROR(EINVAL):
    case AVERROR_PROTOCOL_NOT_FOUND:
        return MediaResult::Refused;
    default:
        return MediaResult::Fail;
    }
}

// Several ids can share a value: WMAV1 and WMAV2 both give WmaV8.
MediaCodec codecOf(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_WMAPRO:
        return MediaCodec::WmaV9;
    case AV_CODEC_ID_WMALOSSLESS:
        return MediaCodec::WmaLossless;
    case AV_CODEC_ID_WMAV1:
    case AV_CODEC_ID_WMAV2:
        return MediaCodec::WmaV8;
    case AV_CODEC_ID_WMAVOICE:
        return MediaCodec::WmaVoice;
    case AV_CODEC_ID_SIPR:
        return MediaCodec::AcelpNet;
    case AV_CODEC_ID_MP3:
        return MediaCodec::Mp3;
    default:
        return MediaCodec::Other;
    }
}

} // namespace FfmpegSupport
