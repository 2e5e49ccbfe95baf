/*
 * Finds the format and the audio bytes of a WAV file and hands the audio out in buffers. The
 * CSoundFile constructor does all the opening, and m_mode stays 1 only if the chunks were found
 * and the format passed its check. ReadBuffer and Read both go through readAudio, which continues
 * at the current file position and stops at the end of the audio; Seek moves that same position.
 * CSoundBase keeps the format, from which the size of new buffers follows.
 */
#include "csoundfile.h"

#include <QtEndian>

#include <climits>
#include <cstring>
#include <new>

namespace
{
constexpr quint16 kTagExtensible = 0xFFFE;
} // namespace

CBuffer::CBuffer(qint32 size)
{
    if (size <= 0)
        return;
    // A failed allocation shows as null data instead of an exception; ReadBuffer tests for it.
    m_data = new (std::nothrow) char[size_t(size)];
    if (!m_data)
        return;
    m_size = m_capacity = size;
    m_owns = true;
}

CBuffer::CBuffer(char* data, qint32 size)
{
    if (!data || size <= 0)
        return;
    m_data = data;
    m_size = m_capacity = size;
}

CBuffer::~CBuffer()
{
    if (m_owns)
        delete[] m_data;
}

void CBuffer::setSize(qint32 size)
{
    // Only the count of valid bytes changes, never the memory: with a capacity of 4096, a size of
    // 5000 is stored as 4096.
    m_size = qBound(0, size, m_capacity);
}

void CBuffer::Clear()
{
    // Zeroes the full capacity, not just the valid bytes, and leaves the size as it is.
    if (m_data)
        std::memset(m_data, 0, size_t(m_capacity));
}

CSoundBase::CSoundBase()
{
    m_format.formatTag = PcmFormat::TagPcm;
    m_format.channels = 2;
    m_format.samplesPerSec = 48000;
    m_format.bitsPerSample = 16;
    m_format.cbSize = 0;
    UpdateFormat();
}

CSoundBase::~CSoundBase() = default;

void CSoundBase::SetBitsPerSample(int bits)
{
    m_format.bitsPerSample = quint16(bits < 8 ? 16 : bits);
    UpdateFormat();
}

void CSoundBase::SetSamplesPerSec(int rate)
{
    m_format.samplesPerSec = quint32(rate <= 0 ? 48000 : rate);
    UpdateFormat();
}

void CSoundBase::SetChannels(int channels)
{
    m_format.channels = quint16(channels <= 0 ? 2 : channels);
    UpdateFormat();
}

void CSoundBase::UpdateFormat()
{
    // For 16-bit stereo at 48000 Hz: 2 bytes per sample, block align 4, 192000 bytes per second.
    const int bytes = m_format.bitsPerSample / 8;
    m_format.blockAlign = quint16(m_format.channels * bytes);
    m_format.avgBytesPerSec = quint32(bytes) * m_format.samplesPerSec * m_format.channels;
}

void CSoundBase::SetBufferFrames(qint32 frames)
{
    if (frames > 0)
        m_bufferFrames = frames;
}

CSoundFile::CSoundFile(const QString& fileName) : m_fileName(fileName)
{
    m_mode = 1;
    if (!open()) {
        m_file.close();
        // Mode 0 makes the read methods and Seek refuse. m_format may still hold values of the
        // rejected file, so IsOpen has to be checked before the format is used.
        m_mode = 0;
        dataSize = 0;
        dataStart = 0;
    }
}

CSoundFile::~CSoundFile() = default;

bool CSoundFile::open()
{
    if (m_file.isOpen() || !m_file.open(m_fileName, RiffFile::Mode::Read))
        return false;
    RiffChunk riff;
    riff.formType = RiffChunk::fourCC("WAVE");
    RiffChunk fmt;
    fmt.id = RiffChunk::fourCC("fmt ");
    if (!m_file.descend(riff, nullptr, RiffFile::Find::Riff) ||
        !m_file.descend(fmt, &riff, RiffFile::Find::Chunk) || !readFormat(fmt) ||
        !m_file.ascend(fmt))
        return false;
    RiffChunk data;
    data.id = RiffChunk::fourCC("data");
    if (!m_file.descend(data, &riff, RiffFile::Find::Chunk))
        return false;
    dataStart = m_file.position();
    const qint64 available = qMax<qint64>(0, m_file.size() - dataStart);
    const bool unfinished = data.size == 0 || data.size == 0xFFFFFFFFu;
    // A declared size of 1000 with 803 bytes present gives 803, which the next step cuts to 800 at
    // block align 4.
    dataSize = unfinished ? available : qMin<qint64>(data.size, available);
    // The block align cannot be 0 here, because readFormat has already passed formatIsSane.
    dataSize -= dataSize % m_format.blockAlign;
    return m_file.seek(dataStart) == dataStart;
}

bool CSoundFile::readFormat(const RiffChunk& fmt)
{
    // The record takes the leading 18 bytes; extra format bytes are skipped.
    if (fmt.size < 16)
        return false;
    uchar raw[sizeof(PcmFormat)] = {};
    // A format chunk of 16 bytes is valid too; the part of raw it does not fill stays zero.
    const qint64 wanted = qMin<qint64>(fmt.size, sizeof(raw));
    if (m_file.read(reinterpret_cast<char*>(raw), wanted) != wanted)
        return false;
    m_format.formatTag = qFromLittleEndian<quint16>(raw);
    m_format.channels = qFromLittleEndian<quint16>(raw + 2);
    m_format.samplesPerSec = qFromLittleEndian<quint32>(raw + 4);
    m_format.avgBytesPerSec = qFromLittleEndian<quint32>(raw + 8);
    m_format.blockAlign = qFromLittleEndian<quint16>(raw + 12);
    m_format.bitsPerSample = qFromLittleEndian<quint16>(raw + 14);
    m_format.cbSize = 0;
    if (m_format.formatTag == kTagExtensible) {
        // The extensible form names the real format in the first two bytes of its sub-format.
        uchar subFormat[2];
        // The sub-format starts at byte 24 of the chunk, so its two bytes need a chunk of at least
        // 26.
        if (fmt.size < 26 || m_file.seek(fmt.dataOffset + 24) < 0 ||
            m_file.read(reinterpret_cast<char*>(subFormat), 2) != 2)
            return false;
        m_format.formatTag = qFromLittleEndian<quint16>(subFormat);
    }
    return formatIsSane();
}

bool CSoundFile::formatIsSane() const
{
    const PcmFormat& f = m_format;
    const bool pcm =
        f.formatTag == PcmFormat::TagPcm && (f.bitsPerSample == 8 || f.bitsPerSample == 16 ||
                                             f.bitsPerSample == 24 || f.bitsPerSample == 32);
    const bool flt = f.formatTag == PcmFormat::TagFloat && f.bitsPerSample == 32;
    // The byte rate is compared in 64 bits, so a large product cannot wrap around and match by
    // accident. 24-bit stereo at 44100 Hz needs block align 6 and 264600 bytes per second.
    return (pcm || flt) && f.channels >= 1 && f.channels <= 2 && f.samplesPerSec > 0 &&
           f.blockAlign == f.channels * (f.bitsPerSample / 8) &&
           quint64(f.avgBytesPerSec) == quint64(f.samplesPerSec) * f.blockAlign;
}

qint64 CSoundFile::readAudio(char* target, qint64 capacity)
{
    if (m_mode != 1 || !target || capacity <= 0)
        return 0;
    // Chunks behind the audio are never returned as sound; at or past the end this is 0 or less
    // and nothing is read.
    const qint64 left = dataStart + dataSize - m_file.position();
    const qint64 wanted = qMin(capacity, left);
    if (wanted <= 0)
        return 0;
    // A read error becomes 0, so callers see it just like the end of the audio.
    return qMax<qint64>(0, m_file.read(target, wanted));
}

std::unique_ptr<CBuffer> CSoundFile::ReadBuffer()
{
    // 5000 frames of 4 bytes make 20000 bytes. The product is formed in 64 bits and then checked,
    // because CBuffer takes a 32-bit size.
    const qint64 bytes = qint64(m_format.blockAlign) * m_bufferFrames;
    if (m_mode != 1 || bytes <= 0 || bytes > INT_MAX)
        return nullptr;
    auto buffer = std::make_unique<CBuffer>(qint32(bytes));
    if (!buffer->data())
        return nullptr;
    const qint64 count = readAudio(buffer->data(), buffer->capacity());
    if (count <= 0)
        return nullptr;
    buffer->setSize(qint32(count));
    return buffer;
}

bool CSoundFile::Read(CBuffer* buffer)
{
    if (!buffer)
        return false;
    const qint64 count = readAudio(buffer->data(), buffer->capacity());
    // The size is set even when nothing was read, so a reused buffer does not keep the count of
    // its last fill.
    buffer->setSize(qint32(count));
    return count > 0;
}

qint64 CSoundFile::Seek(qint64 offset)
{
    if (m_mode != 1)
        return -1;
    // With dataStart 44 and block align 4, offset 51 lies 7 bytes in, is cut to 4 and moves to 48.
    // An offset before the audio goes to 44.
    qint64 within = qBound<qint64>(0, offset - dataStart, dataSize);
    within -= within % m_format.blockAlign;
    return m_file.seek(dataStart + within);
}

qint64 CSoundFile::GetPosition() const
{
    const qint64 position = m_file.position();
    return position < 0 ? 0 : position;
}
