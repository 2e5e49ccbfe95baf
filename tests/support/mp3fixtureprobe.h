#pragma once

#include <QString>

// What FFmpeg finds in an audio file: container, stream parameters and the decoded length.
struct Mp3Probe {
    bool ok = false;
    QString error;
    QString format; // demuxer name, "mp3" for MP3 files
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    qint64 bitRate = 0;       // bit/s as the stream reports it
    double duration = 0;      // seconds, from the container
    qint64 decodedFrames = 0; // samples per channel decoded from all packets
    int decodeErrors = 0;
    double rms = 0; // of the decoded samples, full scale 1.0

    static Mp3Probe probe(const QString& path);
};
