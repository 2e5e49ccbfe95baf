/* An encoder library whose end of a file takes five seconds, as a slow disk or a long flush
 * would: it hands every call to the built encoder library and waits before it writes the header
 * of a finished file. */

#include <dlfcn.h>
#include <stdint.h>
#include <time.h>

#define EXPORT __attribute__((visibility("default")))

static void* entry(const char* name)
{
    /* Every thread gets the same handle; the library stays loaded. */
    void* library = dlopen(LAME_ENC_BUILT, RTLD_NOW | RTLD_LOCAL);
    return library ? dlsym(library, name) : 0;
}

EXPORT uint32_t beInitStream(void* config, uint32_t* samples, uint32_t* size, void** stream)
{
    uint32_t (*call)(void*, uint32_t*, uint32_t*, void**) = entry("beInitStream");
    return call ? call(config, samples, size, stream) : 1;
}

EXPORT uint32_t beEncodeChunk(void* stream, uint32_t count, const int16_t* pcm, uint8_t* out,
                              uint32_t* length)
{
    uint32_t (*call)(void*, uint32_t, const int16_t*, uint8_t*, uint32_t*) = entry("beEncodeChunk");
    return call ? call(stream, count, pcm, out, length) : 1;
}

EXPORT uint32_t beDeinitStream(void* stream, uint8_t* out, uint32_t* length)
{
    uint32_t (*call)(void*, uint8_t*, uint32_t*) = entry("beDeinitStream");
    return call ? call(stream, out, length) : 1;
}

EXPORT uint32_t beCloseStream(void* stream)
{
    uint32_t (*call)(void*) = entry("beCloseStream");
    return call ? call(stream) : 1;
}

EXPORT void beVersion(void* version)
{
    void (*call)(void*) = entry("beVersion");
    if (call)
        call(version);
}

EXPORT uint32_t beWriteVBRHeader(const char* path)
{
    struct timespec wait = {5, 0};
    while (nanosleep(&wait, &wait) != 0) {
    }
    uint32_t (*call)(const char*) = entry("beWriteVBRHeader");
    return call ? call(path) : 1;
}
