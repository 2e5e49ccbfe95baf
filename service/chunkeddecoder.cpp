/*
 * Walks through a chunked body as a state machine whose state lasts between calls, so a size, a
 * line end or a run of data may be split anywhere. A size line leads to the data or, for size 0,
 * to the trailer. Data is handed on in runs, the framing is read one byte at a time.
 */
#include "chunkeddecoder.h"

namespace
{
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Sizes of more hex digits than this do not fit.
const int kMaxSizeDigits = 15;
} // namespace

bool ChunkedDecoder::decode(const char* data, qsizetype size, QByteArray* body)
{
    return decode(data, size, [body](const char* piece, qsizetype length) {
        body->append(piece, length);
        return true;
    });
}

bool ChunkedDecoder::decode(const char* data, qsizetype size, const Output& out)
{
    qsizetype at = 0;
    while (at < size && m_state != State::Done) {
        const char c = data[at];
        switch (m_state) {
        case State::Data: {
            // With 10 bytes of the chunk to come and 4 in the buffer, 4 are handed out, m_left
            // becomes 6 and the state stays Data for the next call.
            const qsizetype taken = qsizetype(qMin<qint64>(m_left, size - at));
            if (!out(data + at, taken))
                return false;
            at += taken;
            m_left -= taken;
            if (m_left == 0)
                m_state = State::DataEnd;
            continue;
        }
        case State::Size: {
            const int digit = hexValue(c);
            if (digit >= 0) {
                if (++m_digits > kMaxSizeDigits)
                    return false;
                // "1A" gives 1, then 1 * 16 + 10 = 26. Fifteen digits are 60 bits, so the sum
                // cannot overflow.
                m_left = m_left * 16 + digit;
            } else if (c == ';' || c == ' ' || c == '\t') {
                m_state = State::Extension;
            } else if (c == '\n') {
                if (!endSizeLine())
                    return false;
            } else if (c != '\r') {
                return false;
            }
            break;
        }
        case State::Extension:
            if (c == '\n' && !endSizeLine())
                return false;
            break;
        case State::DataEnd:
            if (c == '\n') {
                m_state = State::Size;
                m_left = 0;
            } else if (c != '\r') {
                return false;
            }
            break;
        case State::Trailer:
            if (c == '\n') {
                if (m_lineEmpty)
                    m_state = State::Done;
                m_lineEmpty = true;
            } else if (c != '\r') {
                m_lineEmpty = false;
            }
            break;
        case State::Done:
            break;
        }
        ++at;
    }
    return true;
}

bool ChunkedDecoder::endSizeLine()
{
    // A line without digits must not pass as size 0, which would end the body early.
    if (m_digits == 0)
        return false;
    m_state = m_left == 0 ? State::Trailer : State::Data;
    m_lineEmpty = true;
    m_digits = 0;
    return true;
}
