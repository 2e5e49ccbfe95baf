#pragma once

#include "lame_enc.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>

// The entry points of an encoder library file, resolved by name.
struct LameEncApi {
    QLibrary library;
    BeInitStreamFn init = nullptr;
    BeEncodeChunkFn encode = nullptr;
    BeDeinitStreamFn deinit = nullptr;
    BeCloseStreamFn close = nullptr;
    BeVersionFn version = nullptr;
    BeWriteVBRHeaderFn writeTag = nullptr;

    bool load(const QString& path);
    // A configuration as the MP3 recorder fills it.
    static BeConfig config(int rate, int channels, int bitrate, bool vbr, bool jointStereo = false);
};

struct Mp3Options {
    int bitrate = 128; // kbit/s
    bool vbr = false;  // variable rate with a filled tag frame
    bool jointStereo = false;
};

// MP3 files for tests, encoded by the project's own encoder library from the program folder
// of the build (beside the test programs).
class Mp3Fixture
{
public:
    struct Options {
        int bitrate = 128; // kbit/s
        bool vbr = false;  // variable rate with a filled tag frame
        bool jointStereo = false;
    };

    // Path of the built encoder library.
    static QString libraryPath();

    // Encodes interleaved 16-bit PCM; false with errorString() set on failure.
    static bool write(const QString& path, const QByteArray& pcm16, int rate, int channels,
                      const Mp3Options& options);
    static bool write(const QString& path, const QByteArray& pcm16, int rate, int channels);
    // A sine tone of the given length.
    static bool writeTone(const QString& path, double seconds, int rate = 44100, int channels = 2,
                          const Mp3Options& options = Mp3Options());
    // The bytes of a 44.1 kHz stereo tone written to `path` (as a stream's content); empty with
    // errorString() set on failure.
    static QByteArray toneBytes(const QString& path, double seconds);
    static QString errorString();
};
