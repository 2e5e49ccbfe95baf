#pragma once

#include "coutputdevice.h"
#include "rifffile.h"

#include <QString>

#include <memory>

// A byte buffer that owns its memory or wraps someone else's.
class CBuffer
{
public:
    // Allocates size bytes; on failure the buffer has no data and size 0.
    explicit CBuffer(qint32 size);
    // Wraps data without owning it; a null pointer gives size 0.
    CBuffer(char* data, qint32 size);
    virtual ~CBuffer();
    CBuffer(const CBuffer&) = delete;
    CBuffer& operator=(const CBuffer&) = delete;

    char* data() const { return m_data; }
    // Bytes valid in the buffer (after a read: bytes read).
    qint32 size() const { return m_size; }
    void setSize(qint32 size);
    // Bytes the buffer can hold.
    qint32 capacity() const { return m_capacity; }
    bool owns() const { return m_owns; }
    void Clear();

private:
    char* m_data = nullptr;
    qint32 m_size = 0;
    qint32 m_capacity = 0;
    bool m_owns = false;
};

// A PCM format record with defaults (16-bit stereo, 48 kHz) and the frames per buffer.
class CSoundBase
{
public:
    CSoundBase();
    virtual ~CSoundBase();

    const PcmFormat* GetFormat() const { return &m_format; }

    // Each setter stores the value and recomputes block align and bytes per second.
    void SetBitsPerSample(int bits); // below 8 becomes 16
    void SetSamplesPerSec(int rate); // 0 or less becomes 48000
    void SetChannels(int channels);  // 0 or less becomes 2
    void UpdateFormat();

    int GetBitsPerSample() const { return m_format.bitsPerSample; }
    int GetSamplesPerSec() const { return int(m_format.samplesPerSec); }
    int GetChannels() const { return m_format.channels; }

    void SetBufferFrames(qint32 frames);
    qint32 GetBufferFrames() const { return m_bufferFrames; }

protected:
    PcmFormat m_format;
    qint32 m_bufferFrames = 5000;
};

// Reads a local WAV file: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, one or two
// channels, with consistent block align and byte rate. Anything else leaves IsOpen false.
class CSoundFile : public CSoundBase
{
public:
    // Opens the file at once; check IsOpen.
    explicit CSoundFile(const QString& fileName);
    ~CSoundFile() override;

    bool IsOpen() const { return m_mode != 0; }
    // 0 closed or failed, 1 reading.
    int GetMode() const { return m_mode; }
    QString fileName() const { return m_fileName; }

    // A new buffer of block align x frames per buffer bytes filled from the current position,
    // or null at the end of the audio or on failure.
    std::unique_ptr<CBuffer> ReadBuffer();
    // Fills buffer up to its capacity; false when nothing was read.
    bool Read(CBuffer* buffer);
    // Moves to an absolute file offset, kept inside the audio and on a frame boundary;
    // returns the new offset (-1 when closed).
    qint64 Seek(qint64 offset);
    // Current file offset, 0 when it cannot be read.
    qint64 GetPosition() const;

    // Audio bytes: the declared "data" size bounded by the file (to the end of the file for an
    // unfinished recording that declares 0), in whole frames.
    qint64 dataSize = 0;
    // File offset of the first audio byte.
    qint64 dataStart = 0;

private:
    bool open();
    bool readFormat(const RiffChunk& fmt);
    bool formatIsSane() const;
    qint64 readAudio(char* target, qint64 capacity);

    QString m_fileName;
    RiffFile m_file;
    int m_mode = 0;
};
