#pragma once

#include <QtGlobal>

#include <vector>

// Decoded PCM waiting for delivery: bytes are appended at the tail and taken from the head.
class PcmQueue
{
public:
    explicit PcmQueue(int frameBytes = 4) : m_frameBytes(frameBytes) {}

    void reset(int frameBytes)
    {
        m_frameBytes = frameBytes;
        clear();
    }
    void clear()
    {
        m_data.clear();
        m_head = 0;
    }

    qint64 frames() const { return qint64(m_data.size() - m_head) / m_frameBytes; }
    const uchar* head() const { return m_data.data() + m_head; }

    // Room for up to frames more frames; commit() makes the written part count.
    uchar* reserve(int frames)
    {
        compact();
        m_reserved = m_data.size();
        m_data.resize(m_reserved + size_t(frames) * size_t(m_frameBytes));
        return m_data.data() + m_reserved;
    }
    // Keeps the frames [skip, skip + count) of the reserved room.
    void commit(int skip, int count)
    {
        const size_t start = m_reserved + size_t(skip) * size_t(m_frameBytes);
        const size_t bytes = size_t(count) * size_t(m_frameBytes);
        if (skip > 0 && count > 0)
            std::copy(m_data.begin() + qsizetype(start), m_data.begin() + qsizetype(start + bytes),
                      m_data.begin() + qsizetype(m_reserved));
        m_data.resize(m_reserved + bytes);
    }
    void take(qint64 frames) { m_head += size_t(frames) * size_t(m_frameBytes); }

private:
    void compact()
    {
        if (m_head == 0)
            return;
        if (m_head >= m_data.size()) {
            m_data.clear();
        } else if (m_head > m_data.size() / 2) {
            m_data.erase(m_data.begin(), m_data.begin() + qsizetype(m_head));
        } else {
            return;
        }
        m_head = 0;
    }

    std::vector<uchar> m_data;
    size_t m_head = 0;
    size_t m_reserved = 0;
    int m_frameBytes;
};
