#pragma once

#include "mediareader.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

// What the parts of the FFmpeg reader share.
namespace FfmpegSupport
{

constexpr qint64 kHundredNsPerSecond = 10'000'000;

// The reader's result for an FFmpeg error code.
int mapError(int error);
MediaCodec codecOf(AVCodecID id);

} // namespace FfmpegSupport
