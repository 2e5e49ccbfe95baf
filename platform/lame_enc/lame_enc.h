#pragma once

// C interface of the MP3 encoder library "lame_enc", loaded at run time by name.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BE_CONFIG_KIND_LAME 256u
#define BE_CONFIG_VERSION 1u
#define BE_CONFIG_SIZE 331u

// Channel modes
#define BE_MODE_STEREO 0
#define BE_MODE_JOINT_STEREO 1
#define BE_MODE_MONO 3

// Quality presets
#define BE_PRESET_NORMAL 0
#define BE_PRESET_LOW 1
#define BE_PRESET_HIGH 2

// Results
#define BE_OK 0u
#define BE_ERR_INIT 1u
#define BE_ERR_CHUNK 2u
#define BE_ERR_HANDLE 3u
#define BE_ERR_PARAMETER 4u
#define BE_ERR_BUFFER 5u

#pragma pack(push, 1)
typedef struct BeConfig {
    uint32_t kind;         // BE_CONFIG_KIND_LAME
    uint32_t version;      // BE_CONFIG_VERSION
    uint32_t size;         // BE_CONFIG_SIZE
    uint32_t sampleRate;   // input rate, Hz
    uint32_t reSampleRate; // output rate, 0 keeps the input rate
    int32_t mode;          // BE_MODE_*
    uint32_t bitrate;      // kbit/s
    uint32_t maxBitrate;   // kbit/s, upper bound for VBR
    int32_t preset;        // BE_PRESET_*
    uint32_t mpegVersion;  // informative: the library picks the version that fits the rate
    uint32_t psyModel;
    uint32_t emphasis;
    int32_t privateBit;
    int32_t crc;
    int32_t copyright;
    int32_t original;
    int32_t writeVbrHeader; // reserve a tag frame that beWriteVBRHeader fills
    int32_t enableVbr;
    int32_t vbrQuality; // 0 best .. 9
    uint32_t abrBitrate;
    int32_t vbrMethod;
    int32_t noReservoir;
    int32_t strictIso;
    uint16_t quality;
    uint8_t reserved[237];
} BeConfig;

typedef struct BeVersionInfo {
    uint8_t libraryMajor;
    uint8_t libraryMinor;
    uint8_t engineMajor;
    uint8_t engineMinor;
    uint8_t day;
    uint8_t month;
    uint16_t year;
    char homepage[129];
    uint8_t alphaLevel;
    uint8_t betaLevel;
    uint8_t mmxEnabled;
    uint8_t reserved[125];
} BeVersionInfo;
#pragma pack(pop)

typedef struct BeStreamState* BeStream;

// Starts a stream. samplesPerChunk: the most interleaved 16-bit samples one beEncodeChunk
// call takes; outputBufferSize: the output buffer every call needs.
typedef uint32_t (*BeInitStreamFn)(BeConfig* config, uint32_t* samplesPerChunk,
                                   uint32_t* outputBufferSize, BeStream* stream);
// Encodes sampleCount interleaved 16-bit samples (at most samplesPerChunk).
typedef uint32_t (*BeEncodeChunkFn)(BeStream stream, uint32_t sampleCount, const int16_t* samples,
                                    uint8_t* output, uint32_t* outputLength);
// Flushes the encoder; the stream must still be closed with beCloseStream.
typedef uint32_t (*BeDeinitStreamFn)(BeStream stream, uint8_t* output, uint32_t* outputLength);
typedef uint32_t (*BeCloseStreamFn)(BeStream stream);
typedef void (*BeVersionFn)(BeVersionInfo* version);
// Fills the reserved tag frame at the start of a finished file (path in the local 8-bit
// encoding); files without one stay unchanged.
typedef uint32_t (*BeWriteVBRHeaderFn)(const char* path);

#ifdef __cplusplus
}
static_assert(sizeof(BeConfig) == BE_CONFIG_SIZE, "BeConfig size");
#endif
