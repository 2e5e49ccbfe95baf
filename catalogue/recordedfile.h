#pragma once

#include <QString>

// What a recording's file holds, read from the file itself: the length of its audio and the
// kind and rate of its frames.
namespace RecordedFile
{
struct Format {
    enum Kind { Unknown, Wav, Mp3 };
    Kind kind = Unknown;
    int kbps = 0;          // MP3: the frames' rate, or their average where it varies
    bool variable = false; // MP3: frames of more than one rate
};

// Seconds of audio in a WAV or MP3 file, 0 when it holds none or cannot be read. A WAV file
// whose writer never finished gets valid sizes first.
double seconds(const QString& path);
// The kind and rate of the file's audio, read from its head (Unknown when it is neither).
Format format(const QString& path);
} // namespace RecordedFile
