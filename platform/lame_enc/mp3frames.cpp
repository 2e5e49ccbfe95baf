/*
 * Reads MP3 layer III frame headers and looks after the tag frame at the start of a file, which
 * tells players its length and how to seek. A tag frame is first reserved by stampTagFrame or
 * makeTagFrame, with a name and zeroed fields. When the file is finished, fillTagFrame walks its
 * frames and writes the counts and the seek table in place. All of these rest on parse for frame
 * sizes and on tagOffset for the tag's place, so the two must agree with each other.
 */
#include "mp3frames.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// kbit/s by the header's bitrate index. parse refuses the indexes 0 and 15, so their zeros are not
// used to work out a size.
const int kBitratesV1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
const int kBitratesV2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
const int kRatesV1[3] = {44100, 48000, 32000};

// unique_ptr does not call this for a null pointer, so a failed fopen needs no closing.
struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

void putBigEndian(uint8_t* target, uint32_t value)
{
    target[0] = uint8_t(value >> 24);
    target[1] = uint8_t(value >> 16);
    target[2] = uint8_t(value >> 8);
    target[3] = uint8_t(value);
}

bool allZero(const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Offsets of the audio frames that follow the tag frame, up to the first byte that does not
// continue the stream (an ID3v1 tag, garbage, the end).
bool collectFrames(FILE* file, const Mp3FrameHeader& first, std::vector<uint32_t>& offsets,
                   uint64_t& streamEnd)
{
    const size_t blockSize = 1 << 20;
    std::vector<uint8_t> block(blockSize);
    uint64_t blockStart = 0;
    size_t blockFill = 0;
    uint64_t position = uint64_t(first.frameSize);
    for (;;) {
        // Reads a new block when the next four header bytes are not all in the current one. The
        // block starts at that header, so a header split between two blocks is read whole.
        if (position + 4 > blockStart + blockFill) {
            if (std::fseek(file, long(position), SEEK_SET) != 0)
                return false;
            blockStart = position;
            blockFill = std::fread(block.data(), 1, blockSize, file);
            if (blockFill < 4)
                break;
        }
        Mp3FrameHeader header;
        // The bitrate may change from frame to frame, but a change of version, sample rate or
        // channels ends the stream.
        if (!Mp3FrameHeader::parse(block.data() + (position - blockStart), header) ||
            !header.sameStream(first))
            break;
        if (position > UINT32_MAX)
            return false;
        offsets.push_back(uint32_t(position));
        position += uint64_t(header.frameSize);
    }
    // A frame cut off by the end of the file is not counted.
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    if (size < 0)
        return false;
    // The last header may promise more bytes than the file has. With 417-byte frames at 417 and
    // 834 in a file of 1000 bytes, position is 1251, so the second is dropped and the stream ends
    // at 834.
    while (!offsets.empty() && position > uint64_t(size)) {
        position = offsets.back();
        offsets.pop_back();
    }
    streamEnd = std::min(position, uint64_t(size));
    return true;
}
} // namespace

// Reads four bytes, which the caller must have. On false, header keeps its old contents.
bool Mp3FrameHeader::parse(const uint8_t* b, Mp3FrameHeader& header)
{
    if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
        return false;
    const int versionBits = (b[1] >> 3) & 3;
    const int layerBits = (b[1] >> 1) & 3;
    const int bitrateIndex = b[2] >> 4;
    const int rateIndex = (b[2] >> 2) & 3;
    // Refuses the reserved version and sample rate, layers other than III, and bitrate indexes
    // that give no frame size.
    if (versionBits == 1 || layerBits != 1 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3)
        return false;
    // 25 stands for MPEG 2.5, whose sample rates are a quarter of the MPEG-1 ones: 44100 gives
    // 11025.
    header.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
    const int divisor = header.version == 1 ? 1 : (header.version == 2 ? 2 : 4);
    header.sampleRate = kRatesV1[rateIndex] / divisor;
    header.bitrate = header.version == 1 ? kBitratesV1[bitrateIndex] : kBitratesV2[bitrateIndex];
    header.channels = (b[3] >> 6) == 3 ? 1 : 2;
    const int padding = (b[2] >> 1) & 1;
    const int factor = header.version == 1 ? 144000 : 72000;
    // The division rounds down: 128 kbit/s at 44100 Hz gives 144000 * 128 / 44100 = 417 bytes, or
    // 418 with padding.
    header.frameSize = factor * header.bitrate / header.sampleRate + padding;
    return true;
}

// The tag follows the 4-byte header and the side information, whose length depends on version and
// channels; in MPEG-1 stereo it starts at byte 36.
int Mp3FrameHeader::tagOffset() const
{
    if (version == 1)
        return channels == 1 ? 4 + 17 : 4 + 32;
    return channels == 1 ? 4 + 9 : 4 + 17;
}

bool Mp3FrameHeader::sameStream(const Mp3FrameHeader& other) const
{
    return version == other.version && sampleRate == other.sampleRate && channels == other.channels;
}

bool stampTagFrame(uint8_t* output, size_t length, bool variableRate)
{
    Mp3FrameHeader header;
    if (length < 4 || !Mp3FrameHeader::parse(output, header))
        return false;
    const size_t offset = size_t(header.tagOffset());
    const size_t end = offset + 4 + kMp3TagFieldsSize;
    // Only a complete frame that is zero after its header is marked, so a frame with audio in it
    // is left as it is.
    if (size_t(header.frameSize) < end || length < size_t(header.frameSize) ||
        !allZero(output + 4, size_t(header.frameSize) - 4))
        return false;
    // By convention "Xing" marks a variable bitrate and "Info" a constant one.
    std::memcpy(output + offset, variableRate ? "Xing" : "Info", 4);
    return true;
}

size_t makeTagFrame(const uint8_t* firstHeader, uint8_t* output)
{
    Mp3FrameHeader first;
    if (!Mp3FrameHeader::parse(firstHeader, first))
        return 0;
    // The stream's own header without checksum and padding, so that a file left unfilled still
    // gives its rate; at 128 kbit/s where such a frame has no room for the tag.
    const int ownRate = firstHeader[2] >> 4;
    // The index of 128 kbit/s in each bitrate table. At 32 kbit/s and 44100 Hz a frame has only
    // 104 bytes, too few for the tag, while 128 kbit/s gives 417.
    const int roomyRate = first.version == 1 ? 9 : 12;
    for (int rate : {ownRate, roomyRate}) {
        // Setting the lowest bit of the second byte means no checksum. The mask 0x0C keeps the
        // sample rate and clears the padding bit.
        const uint8_t header[4] = {firstHeader[0], uint8_t(firstHeader[1] | 0x01),
                                   uint8_t(rate << 4 | (firstHeader[2] & 0x0C)), firstHeader[3]};
        Mp3FrameHeader frame;
        if (!Mp3FrameHeader::parse(header, frame) || size_t(frame.frameSize) > kMp3MaxTagFrameSize)
            return 0;
        std::memset(output, 0, size_t(frame.frameSize));
        std::memcpy(output, header, 4);
        if (stampTagFrame(output, size_t(frame.frameSize), false))
            return size_t(frame.frameSize);
    }
    return 0;
}

// Returns true also when there is nothing to fill, such as a file that is too short or has no tag.
// False means a null path, a failed open or a failed read or write.
bool fillTagFrame(const char* path)
{
    if (!path)
        return false;
    FileHandle file(std::fopen(path, "r+b"));
    if (!file)
        return false;
    uint8_t head[4];
    if (std::fread(head, 1, 4, file.get()) != 4)
        return true;
    Mp3FrameHeader first;
    if (!Mp3FrameHeader::parse(head, first))
        return true;
    const int offset = first.tagOffset();
    std::vector<uint8_t> tag(size_t(4 + kMp3TagFieldsSize));
    if (first.frameSize < offset + int(tag.size()) ||
        std::fseek(file.get(), offset, SEEK_SET) != 0 ||
        std::fread(tag.data(), 1, tag.size(), file.get()) != tag.size())
        return true;
    // A tag that already holds values is not touched, so a second run leaves the file unchanged.
    const bool unfilled =
        (std::memcmp(tag.data(), "Xing", 4) == 0 || std::memcmp(tag.data(), "Info", 4) == 0) &&
        allZero(tag.data() + 4, tag.size() - 4);
    if (!unfilled)
        return true;

    std::vector<uint32_t> offsets;
    uint64_t streamEnd = 0;
    if (!collectFrames(file.get(), first, offsets, streamEnd))
        return false;
    // The count leaves out the tag frame itself, while the byte length includes it.
    const uint32_t frames = uint32_t(offsets.size());
    const uint32_t bytes = uint32_t(streamEnd);
    uint8_t* fields = tag.data() + 4;
    putBigEndian(fields, 0x1 | 0x2 | 0x4); // frames, bytes, seek table
    putBigEndian(fields + 4, frames);
    putBigEndian(fields + 8, bytes);
    // Entry i gives the place of i percent of the frames in 256ths of the file. With 200 frames,
    // entry 50 takes offsets[100]; if that lies halfway through the bytes, 128 is stored.
    for (uint32_t i = 0; i < 100; ++i) {
        uint64_t at = 0;
        if (frames > 0)
            at = offsets[size_t(uint64_t(i) * frames / 100)];
        fields[12 + i] = uint8_t(std::min<uint64_t>(255, at * 256 / bytes));
    }
    // collectFrames has moved the file position, and C also requires a seek between reading and
    // writing the same stream.
    if (std::fseek(file.get(), offset, SEEK_SET) != 0 ||
        std::fwrite(tag.data(), 1, tag.size(), file.get()) != tag.size())
        return false;
    // Flushed here because the result of fclose is not looked at, and a failed write would go
    // unnoticed.
    return std::fflush(file.get()) == 0;
}
