/* An encoder library that lacks beVersion: loading it must fail on the missing entry point. */

#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT uint32_t beInitStream(void* config, uint32_t* samples, uint32_t* size, void** stream)
{
    (void)config;
    (void)samples;
    (void)size;
    (void)stream;
    return 1;
}

EXPORT uint32_t beEncodeChunk(void* stream, uint32_t count, const int16_t* pcm, uint8_t* out,
                              uint32_t* length)
{
    (void)stream;
    (void)count;
    (void)pcm;
    (void)out;
    (void)length;
    return 1;
}

EXPORT uint32_t beDeinitStream(void* stream, uint8_t* out, uint32_t* length)
{
    (void)stream;
    (void)out;
    (void)length;
    return 1;
}

EXPORT uint32_t beCloseStream(void* stream)
{
    (void)stream;
    return 1;
}

EXPORT uint32_t beWriteVBRHeader(const char* path)
{
    (void)path;
    return 1;
}
