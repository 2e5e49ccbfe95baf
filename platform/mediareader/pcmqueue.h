#pragma once

#include <QtGlobal>

#include <cstring>
#include <memory>

// Decoded PCM waiting for delivery: frames are appended at the tail and taken from the head.
class PcmQueue
{
public:
    explicit PcmQueue(int frameBytes = 4) : m_frameBytes(size_t(frameBytes)) {}

    void reset(int frameBytes)
    {
        m_frameBytes = size_t(frameBytes);
        clear();
    }
    void clear() { m_head = m_tail = 0; }

    qint64 frames() const { return qint64((m_tail - m_head) / m_frameBytes); }
    const uchar* head() const { return m_data.get() + m_head; }

    // Room for up to frames more frames at the tail (not initialised); commit() keeps a part.
    uchar* reserve(int frames)
    {
        const size_t needed = size_t(frames) * m_frameBytes;
        if (m_capacity - m_tail < needed) {
            const size_t used = m_tail - m_head;
            if (m_capacity < used + needed) {
                const size_t capacity = qMax(m_capacity * 2, used + needed);
                std::unique_ptr<uchar[]> grown(new uchar[capacity]);
                if (used > 0)
                    std::memcpy(grown.get(), m_data.get() + m_head, used);
                m_data = std::move(grown);
                m_capacity = capacity;
            } else if (used > 0) {
                std::memmove(m_data.get(), m_data.get() + m_head, used);
            }
            m_head = 0;
            m_tail = used;
        }
        return m_data.get() + m_tail;
    }
    // Keeps the frames [skip, skip + count) of the reserved room.
    void commit(int skip, int count)
    {
        const size_t bytes = size_t(count) * m_frameBytes;
        if (skip > 0 && count > 0)
            std::memmove(m_data.get() + m_tail, m_data.get() + m_tail + size_t(skip) * m_frameBytes,
                         bytes);
        m_tail += bytes;
    }
    void take(qint64 frames)
    {
        m_head = qMin(m_tail, m_head + size_t(frames) * m_frameBytes);
        if (m_head == m_tail)
            m_head = m_tail = 0;
    }

private:
    std::unique_ptr<uchar[]> m_data;
    size_t m_capacity = 0;
    size_t m_head = 0;
    size_t m_tail = 0;
    size_t m_frameBytes;
};
