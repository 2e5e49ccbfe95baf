/*
 * Wraps PCM blocks in a RIFF WAVE container, with one TargetFile in m_open holding the file and
 * its two unfinished chunks. create() leaves "data" open so that samples can simply be appended,
 * and finish() later closes the chunks from the inside out. Opening, switching and writing return
 * 0 for success and 2 for failure.
 */
#include "cwavdiskwriter.h"

#include "log.h"
#include "logcategories.h"

#include <QtEndian>

cWavDiskWriter::cWavDiskWriter(const QString& fileName, QObject* parent)
    : cFileRecorder(fileName, parent)
{
}

cWavDiskWriter::~cWavDiskWriter()
{
    // Done here because virtual calls no longer reach this class's overrides, and m_open is gone,
    // once the base destructor runs.
    DeInit();
}

std::unique_ptr<cWavDiskWriter::TargetFile> cWavDiskWriter::create(const QString& path) const
{
    auto open = std::make_unique<TargetFile>();
    if (!open->file.open(path, RiffFile::Mode::Create)) {
        qCDebug(lcAudio).noquote()
            << "cWavDiskWriter: cannot create " + path + ": " + open->file.errorString();
        return nullptr;
    }
    // The extra format bytes are not kept, so the chunk holds the 18-byte record only.
    PcmFormat format = m_format;
    // A source value of, say, 22 would make readers expect 22 more bytes after the record.
    format.cbSize = 0;
    uchar record[sizeof(PcmFormat)];
    // Field by field at fixed offsets, so the bytes are little-endian on every host.
    qToLittleEndian(format.formatTag, record);
    qToLittleEndian(format.channels, record + 2);
    qToLittleEndian(format.samplesPerSec, record + 4);
    qToLittleEndian(format.avgBytesPerSec, record + 8);
    qToLittleEndian(format.blockAlign, record + 12);
    qToLittleEndian(format.bitsPerSample, record + 14);
    qToLittleEndian(format.cbSize, record + 16);

    open->riff.formType = RiffChunk::fourCC("WAVE");
    RiffChunk fmt;
    fmt.id = RiffChunk::fourCC("fmt ");
    fmt.size = sizeof(record);
    open->data.id = RiffChunk::fourCC("data");
    // "fmt " is ended before "data" begins, making them siblings inside the RIFF form.
    const bool ok = open->file.createChunk(open->riff, RiffFile::Kind::Riff) &&
                    open->file.createChunk(fmt) &&
                    open->file.write(reinterpret_cast<const char*>(record), sizeof(record)) ==
                        qint64(sizeof(record)) &&
                    open->file.ascend(fmt) && open->file.createChunk(open->data);
    if (!ok) {
        qCDebug(lcAudio).noquote() << "cWavDiskWriter: cannot write the header of " + path;
        return nullptr;
    }
    return open;
}

bool cWavDiskWriter::finish(TargetFile& open)
{
    const bool sized = open.file.ascend(open.data) && open.file.ascend(open.riff);
    // close() comes first in the condition, so the file is closed even when sizing failed.
    return open.file.close() && sized;
}

int cWavDiskWriter::openFile()
{
    m_switch.clear();
    m_open = create(m_fileName);
    return m_open ? 0 : 2;
}

int cWavDiskWriter::switchFile(const QString& next)
{
    std::unique_ptr<TargetFile> created = create(next);
    // Needs an open file; a failure here is only logged, and the result depends on the new file
    // alone.
    if (!finish(*m_open))
        qCDebug(lcAudio).noquote() << "cWavDiskWriter: closing failed on " + m_fileName;
    m_open = std::move(created);
    return m_open ? 0 : 2;
}

int cWavDiskWriter::writeSamples(const uchar* data, quint32 length, qint64, qint64* written,
                                 qint64*)
{
    // A short write counts as a failure and leaves *written untouched.
    if (m_open->file.write(reinterpret_cast<const char*>(data), length) != qint64(length)) {
        qCDebug(lcAudio).noquote()
            << "cWavDiskWriter: write failed on " + m_fileName + ": " + m_open->file.errorString();
        return 2;
    }
    *written = length;
    return 0;
}

void cWavDiskWriter::closeAfterFailure()
{
    // m_open is null here if create() was what failed.
    if (m_open)
        finish(*m_open);
    m_open.reset();
}

bool cWavDiskWriter::closeFile()
{
    const bool closed = finish(*m_open);
    m_open.reset();
    if (!closed)
        qCDebug(lcAudio).noquote() << "cWavDiskWriter: closing failed on " + m_fileName;
    return closed;
}
