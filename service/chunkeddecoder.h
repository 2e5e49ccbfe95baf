#pragma once

#include <QByteArray>

#include <functional>

// Takes the body of a chunked answer apart as its bytes arrive, without holding more than the
// chunk data it hands out: sizes, extensions, line ends and trailers are read byte by byte.
class ChunkedDecoder
{
public:
    // Hands the chunk data in data to out, piece by piece; false when the framing is broken or
    // out returned false.
    using Output = std::function<bool(const char* data, qsizetype size)>;
    bool decode(const char* data, qsizetype size, const Output& out);
    // Appends the chunk data in data to body; false when the framing is broken.
    bool decode(const char* data, qsizetype size, QByteArray* body);
    // True once the last chunk (size 0) has arrived: the body is complete, whatever follows.
    bool lastChunkSeen() const { return m_state == State::Trailer || m_state == State::Done; }

private:
    enum class State { Size, Extension, Data, DataEnd, Trailer, Done };

    // The line of a chunk's size ended; false when it held no size.
    bool endSizeLine();

    State m_state = State::Size;
    qint64 m_left = 0; // Size: the size read so far; Data: the bytes still to come
    int m_digits = 0;
    bool m_lineEmpty = true; // Trailer: nothing but CR on the line so far
};
