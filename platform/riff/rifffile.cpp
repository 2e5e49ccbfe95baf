/*
 * Reads and writes RIFF chunks through one file whose position is the shared cursor: each chunk
 * method starts there and leaves it where the next step goes on. Writing puts content between
 * createChunk() and ascend(), which fills in the size once it is known; reading pairs descend()
 * with ascend(). The caller's RiffChunk carries the state between the two, so nested chunks must
 * be closed from the inside out.
 */
#include "rifffile.h"

#include "folderfile.h"

#include <QtEndian>

#include <cerrno>

namespace
{
// The first letter is the lowest byte, so "RIFF" is 0x46464952, the same number a little-endian
// read of the file gives.
constexpr quint32 kRiff = RiffChunk::fourCC("RIFF");
constexpr quint32 kList = RiffChunk::fourCC("LIST");
} // namespace

RiffFile::~RiffFile()
{
    close();
}

bool RiffFile::open(const QString& path, Mode mode)
{
    // Refused before anything changes, so the file already open keeps its mode and path.
    if (m_file.isOpen())
        return false;
    m_mode = mode;
    m_path = path;
    m_openError.clear();
    if (mode == Mode::Read) {
        m_file.setFileName(path);
        return m_file.open(QIODevice::ReadOnly);
    }
    // A link under the new file's name is not followed: the file goes where its name says.
    if (FolderFile::open(m_file, path,
                         QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
        return true;
    // Taken right after the failed call, before another one can change errno.
    m_openError = qt_error_string(errno);
    return false;
}

bool RiffFile::close()
{
    if (!m_file.isOpen())
        return true;
    // Kept apart so that a failed flush counts whatever close() reports afterwards.
    const bool flushed = m_file.flush();
    m_file.close();
    return flushed && m_file.error() == QFileDevice::NoError;
}

bool RiffFile::isOpen() const
{
    return m_file.isOpen();
}

QString RiffFile::fileName() const
{
    return m_path;
}

QString RiffFile::errorString() const
{
    return m_openError.isEmpty() ? m_file.errorString() : m_openError;
}

bool RiffFile::readHeader(quint32& id, quint32& size)
{
    uchar raw[8];
    if (m_file.read(reinterpret_cast<char*>(raw), 8) != 8)
        return false;
    id = qFromLittleEndian<quint32>(raw);
    size = qFromLittleEndian<quint32>(raw + 4);
    return true;
}

bool RiffFile::writeHeader(quint32 id, quint32 size)
{
    uchar raw[8];
    qToLittleEndian(id, raw);
    qToLittleEndian(size, raw + 4);
    return m_file.write(reinterpret_cast<const char*>(raw), 8) == 8;
}

bool RiffFile::createChunk(RiffChunk& chunk, Kind kind)
{
    if (!m_file.isOpen() || m_mode != Mode::Create)
        return false;
    if (kind == Kind::Riff)
        chunk.id = kRiff;
    else if (kind == Kind::List)
        chunk.id = kList;
    if (!writeHeader(chunk.id, chunk.size))
        return false;
    // Taken before the form type is written, so those four bytes count in the size: an empty LIST
    // ends up with size 4.
    chunk.dataOffset = m_file.pos();
    chunk.created = true;
    if (kind == Kind::Chunk)
        return true;
    uchar form[4];
    qToLittleEndian(chunk.formType, form);
    return m_file.write(reinterpret_cast<const char*>(form), 4) == 4;
}

bool RiffFile::descend(RiffChunk& chunk, const RiffChunk* parent, Find find)
{
    if (!m_file.isOpen())
        return false;
    const qint64 fileSize = m_file.size();
    qint64 end = fileSize;
    // A parent without a usable size (an unfinished recording) extends to the end of the file.
    if (parent && parent->size >= 4 && parent->dataOffset + parent->size < fileSize)
        end = parent->dataOffset + parent->size;
    // After a descend into a form, the cursor is already past the form type, at the header of the
    // first child.
    qint64 at = m_file.pos();
    while (at + 8 <= end) {
        if (!m_file.seek(at))
            return false;
        quint32 id = 0;
        quint32 size = 0;
        if (!readHeader(id, size))
            return false;
        const qint64 content = at + 8;
        quint32 formType = 0;
        const bool isForm = id == kRiff || id == kList;
        // These four bytes belong to the content, so the skip further down counts from content and
        // not from the cursor.
        if (isForm) {
            uchar form[4];
            if (m_file.read(reinterpret_cast<char*>(form), 4) != 4)
                return false;
            formType = qFromLittleEndian<quint32>(form);
        }
        bool match = false;
        switch (find) {
        case Find::Next:
            match = true;
            break;
        case Find::Chunk:
            match = id == chunk.id;
            break;
        case Find::Riff:
            match = id == kRiff && formType == chunk.formType;
            break;
        case Find::List:
            match = id == kList && formType == chunk.formType;
            break;
        }
        if (match) {
            chunk.id = id;
            chunk.size = size;
            chunk.formType = formType;
            chunk.dataOffset = content;
            chunk.created = false;
            // For a LIST header at 100, dataOffset is 108 and the cursor goes to 112, its first
            // child.
            return m_file.seek(content + (isForm ? 4 : 0));
        }
        // Content at 20 with size 5 puts the next header at 20 + 5 + 1 = 26. The 64-bit sum holds
        // sizes near 4 GiB, and each step moves on by at least 8, so the loop ends.
        at = content + qint64(size) + (size & 1);
    }
    // A failed search leaves the cursor where the search stopped, not where it began; to look
    // again in the same range, seek back first.
    m_file.seek(at < end ? at : end);
    return false;
}

bool RiffFile::ascend(RiffChunk& chunk)
{
    if (!m_file.isOpen())
        return false;
    if (!chunk.created) {
        return m_file.seek(chunk.dataOffset + qint64(chunk.size) + (chunk.size & 1));
    }
    // The cursor is taken as the end of the content, so a caller that went back to change
    // something must return to the end first.
    const qint64 end = m_file.pos();
    const qint64 size = end - chunk.dataOffset;
    // The size field has 32 bits, and a negative value means the cursor stands before the chunk's
    // content.
    if (size < 0 || size > qint64(0xFFFFFFFFu))
        return false;
    if (quint32(size) != chunk.size) {
        chunk.size = quint32(size);
        uchar raw[4];
        qToLittleEndian(chunk.size, raw);
        // The size field is the four bytes just before the content; the cursor then returns to the
        // end for what follows.
        if (!m_file.seek(chunk.dataOffset - 4) ||
            m_file.write(reinterpret_cast<const char*>(raw), 4) != 4 || !m_file.seek(end))
            return false;
    }
    // The pad byte is not in this chunk's size, but a parent closed later counts it: 5 bytes of
    // content take up 6 there.
    if (chunk.size & 1)
        return m_file.write("\0", 1) == 1;
    return true;
}

qint64 RiffFile::read(char* data, qint64 length)
{
    return m_file.isOpen() ? m_file.read(data, length) : -1;
}

qint64 RiffFile::write(const char* data, qint64 length)
{
    if (!m_file.isOpen() || m_mode != Mode::Create)
        return -1;
    return m_file.write(data, length);
}

qint64 RiffFile::seek(qint64 offset, Origin origin)
{
    if (!m_file.isOpen())
        return -1;
    qint64 target = offset;
    if (origin == Origin::Current)
        target += m_file.pos();
    else if (origin == Origin::End)
        target += m_file.size();
    if (target < 0 || !m_file.seek(target))
        return -1;
    return target;
}

qint64 RiffFile::position() const
{
    return m_file.isOpen() ? m_file.pos() : -1;
}

qint64 RiffFile::size() const
{
    return m_file.isOpen() ? m_file.size() : -1;
}
