#pragma once

#include <QFile>
#include <QString>
#include <QtGlobal>

// A RIFF chunk as found or created in a file. Sizes and offsets follow the file layout:
// dataOffset is where the chunk's content starts (for "RIFF" and "LIST" that is the form
// type), size counts the content without the pad byte of odd-sized chunks.
struct RiffChunk {
    quint32 id = 0;
    quint32 size = 0;
    quint32 formType = 0; // "RIFF" and "LIST" only
    qint64 dataOffset = 0;
    bool created = false; // written by createChunk; ascend fixes its size

    static constexpr quint32 fourCC(const char (&text)[5])
    {
        return quint32(uchar(text[0])) | quint32(uchar(text[1])) << 8 |
               quint32(uchar(text[2])) << 16 | quint32(uchar(text[3])) << 24;
    }
};

// Chunk-level access to a RIFF file: create, descend into and ascend out of chunks, and read,
// write or seek inside them. Writes go straight to the file so that a failure shows at once.
class RiffFile
{
public:
    enum class Mode { Read, Create };
    enum class Find { Next, Chunk, Riff, List };
    enum class Kind { Chunk, Riff, List };
    enum class Origin { Start, Current, End };

    RiffFile() = default;
    ~RiffFile();
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // Create truncates or makes the file; it fails on a symbolic link at path.
    bool open(const QString& path, Mode mode);
    // False when the file could not be flushed.
    bool close();
    bool isOpen() const;
    QString fileName() const;
    QString errorString() const;

    // Writes the header of a new chunk (chunk.id, or "RIFF"/"LIST" with chunk.formType) at
    // the current position, with chunk.size as the provisional size, and positions after it.
    bool createChunk(RiffChunk& chunk, Kind kind = Kind::Chunk);
    // Looks from the current position, inside parent (or the whole file), for the chunk that
    // the find mode names through chunk.id or chunk.formType, skipping others with their pad
    // bytes; on success fills chunk and positions on its content (after the form type).
    bool descend(RiffChunk& chunk, const RiffChunk* parent = nullptr, Find find = Find::Next);
    // Created chunk: sets its size from the current position, writes a pad byte when odd.
    // Found chunk: moves past its end and pad byte.
    bool ascend(RiffChunk& chunk);

    qint64 read(char* data, qint64 length);
    qint64 write(const char* data, qint64 length);
    // The new position from the start of the file, or -1.
    qint64 seek(qint64 offset, Origin origin = Origin::Start);
    qint64 position() const;
    qint64 size() const;

private:
    bool readHeader(quint32& id, quint32& size);
    bool writeHeader(quint32 id, quint32 size);

    QFile m_file;
    QString m_path;
    QString m_openError;
    Mode m_mode = Mode::Read;
};
