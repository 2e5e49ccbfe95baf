#pragma once

#include <cstddef>
#include <cstdint>

// MPEG audio layer III frame headers, as far as the tag frame needs them.
struct Mp3FrameHeader {
    int version = 0; // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    int sampleRate = 0;
    int bitrate = 0; // kbit/s
    int channels = 0;
    int frameSize = 0; // bytes, header included

    // Offset of the tag signature inside the frame (after header and side information).
    int tagOffset() const;
    bool sameStream(const Mp3FrameHeader& other) const;

    // Parses four header bytes; false when they are no valid layer III header.
    static bool parse(const uint8_t* bytes, Mp3FrameHeader& header);
};

// Size of the fields after the signature: flags, frames, bytes, 100 TOC entries, quality.
constexpr int kMp3TagFieldsSize = 4 + 4 + 4 + 100 + 4;

// Marks a freshly written, empty tag frame at the start of output as an unfilled "Xing"
// (variable rate) or "Info" (constant rate) tag. False when output does not start with an
// empty frame.
bool stampTagFrame(uint8_t* output, size_t length, bool variableRate);

// Writes into output (room for at least kMp3MaxTagFrameSize bytes) an empty frame of the
// stream whose first frame header is firstHeader, marked as an unfilled "Info" tag, and returns
// its size; 0 when firstHeader is no valid layer III header.
size_t makeTagFrame(const uint8_t* firstHeader, uint8_t* output);
constexpr size_t kMp3MaxTagFrameSize = 1440; // the largest frame without padding

// Fills an unfilled tag frame at the start of the file with frame count, byte count and seek
// table. Files without one are left alone. False when the file cannot be read or written.
bool fillTagFrame(const char* path);
