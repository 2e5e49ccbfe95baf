#pragma once

#include <QtGlobal>

#include <vector>

// The last stretch of PCM handed to an output, kept as it was before its gain, so that what
// the output still holds can be handed over again at another gain.
class PcmTail
{
public:
    // Keeps up to capacity bytes (whole frames) of the format (see PcmGain::apply); empty.
    void reset(quint16 formatTag, quint16 bitsPerSample, int frameBytes, size_t capacity);
    // The output dropped what it held.
    void clear() { m_size = 0; }
    void append(const char* data, size_t length);
    // Bytes kept, whole frames.
    size_t size() const { return m_size; }
    // The last length bytes kept (whole frames, at most size()), into out at the gain.
    void last(size_t length, double gain, std::vector<char>& out) const;
    // length bytes of data into out at the gain, as the output gets them.
    void gained(const char* data, size_t length, double gain, std::vector<char>& out) const;

private:
    std::vector<char> m_ring;
    size_t m_end = 0; // where the next byte goes
    size_t m_size = 0;
    quint16 m_formatTag = 1;
    quint16 m_bits = 16;
    size_t m_frameBytes = 1;
};
