/*
 * Keeps the newest PCM in a ring buffer and gives out copies with a gain applied. reset() sizes
 * the ring, and until then append() keeps nothing. The ring holds the samples without gain, so
 * repeated reads at different gains do not add up.
 */
#include "pcmtail.h"

#include "pcmgain.h"

#include <algorithm>
#include <cstring>

void PcmTail::reset(quint16 formatTag, quint16 bitsPerSample, int frameBytes, size_t capacity)
{
    m_formatTag = formatTag;
    m_bits = bitsPerSample;
    m_frameBytes = size_t(qMax(1, frameBytes));
    m_ring.assign(capacity / m_frameBytes * m_frameBytes, 0);
    m_end = 0;
    m_size = 0;
}

void PcmTail::append(const char* data, size_t length)
{
    const size_t capacity = m_ring.size();
    if (capacity == 0)
        return;
    if (length >= capacity) {
        data += length - capacity;
        length = capacity;
    }
    // With 8 bytes of ring and m_end at 6, 4 bytes go in as 2 at the end and 2 at the front,
    // leaving m_end at 2.
    const size_t first = std::min(length, capacity - m_end);
    memcpy(m_ring.data() + m_end, data, first);
    memcpy(m_ring.data(), data + first, length - first);
    m_end = (m_end + length) % capacity;
    m_size = std::min(capacity, m_size + length);
}

void PcmTail::last(size_t length, double gain, std::vector<char>& out) const
{
    length = std::min(length, m_size) / m_frameBytes * m_frameBytes;
    out.resize(length);
    if (length == 0)
        return;
    const size_t capacity = m_ring.size();
    // Capacity is added first because the sizes are unsigned: (2 + 8 - 4) % 8 starts at 6.
    const size_t start = (m_end + capacity - length) % capacity;
    const size_t first = std::min(length, capacity - start);
    memcpy(out.data(), m_ring.data() + start, first);
    memcpy(out.data() + first, m_ring.data(), length - first);
    PcmGain::apply(m_formatTag, m_bits, out.data(), quint32(length), gain);
}

void PcmTail::gained(const char* data, size_t length, double gain, std::vector<char>& out) const
{
    out.assign(data, data + length);
    PcmGain::apply(m_formatTag, m_bits, out.data(), quint32(length), gain);
}
