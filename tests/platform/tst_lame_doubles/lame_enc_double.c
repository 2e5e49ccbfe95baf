/* Encoder libraries for the loader's tests. Built without WITH_VERSION it lacks beVersion, so
 * loading must fail on the missing entry point. Built with it, it is complete but starts streams
 * only at 44100 Hz and fails every chunk. */

#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

static int s_stream;

EXPORT uint32_t beInitStream(const uint32_t* config, uint32_t* samples, uint32_t* size,
                             void** stream)
{
    /* The sample rate follows kind, version and size. */
    if (config[3] != 44100)
        return 1;
    *samples = 2304;
    *size = 8640;
    *stream = &s_stream;
    return 0;
}

EXPORT uint32_t beEncodeChunk(void* stream, uint32_t count, const int16_t* pcm, uint8_t* out,
                              uint32_t* length)
{
    (void)stream;
    (void)count;
    (void)pcm;
    (void)out;
    *length = 0;
    return 2;
}

EXPORT uint32_t beDeinitStream(void* stream, uint8_t* out, uint32_t* length)
{
    (void)stream;
    (void)out;
    *length = 0;
    return 0;
}

EXPORT uint32_t beCloseStream(void* stream)
{
    (void)stream;
    return 0;
}

EXPORT uint32_t beWriteVBRHeader(const char* path)
{
    (void)path;
    return 0;
}

#ifdef WITH_VERSION
EXPORT void beVersion(void* version)
{
    (void)version;
}
#endif
