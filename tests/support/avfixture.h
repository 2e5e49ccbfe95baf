#pragma once

#include <QByteArray>
#include <QString>

// Audio files for tests in formats the project's own encoder does not write, encoded by
// FFmpeg's encoders: AAC in ADTS frames ("aac") and Vorbis in Ogg ("ogg").
class AvFixture
{
public:
    // A 440 Hz sine tone over faint noise, stereo 44.1 kHz, at about bitrate kbit/s; empty with
    // errorString() set on failure.
    static QByteArray tone(const QString& container, double seconds, int bitrate = 128);
    static QString errorString();
};
