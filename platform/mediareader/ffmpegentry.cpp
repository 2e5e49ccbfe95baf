#include "ffmpegreader.h"
#include "medialibrary.h"

// The library's one entry: the program loads the library when it first opens a source.
extern "C" Q_DECL_EXPORT MediaReader* qlCreateMediaReader()
{
    return new FfmpegReader;
}
