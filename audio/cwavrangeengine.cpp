/*
 * Reads the layout of a WAV file, measures peaks per page, keeps a list of the pages left after
 * cuts and copies a range of them into a new file. open() has to succeed first, as the other
 * operations depend on the sizes it sets. Cuts never touch the input: addCut() rebuilds
 * m_remaining, and writeRange() follows that list, where an empty list means that nothing is cut.
 * buildOverview() resets the pages when it finishes, so it belongs before the first cut. Overview
 * and write each open the input anew and share m_progress and m_stop, so they must not run at the
 * same time.
 */
#include "cwavrangeengine.h"

#include <QtEndian>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <numeric>

namespace
{
constexpr quint16 kTagPcm = 1;
constexpr quint16 kTagFloat = 3;
constexpr quint16 kTagExtensible = 0xFFFE;
constexpr quint32 kMaxFmtSize = 254;

// The helpers here fix the byte order to little-endian, as WAV files have it, whatever the host
// uses.
quint32 le32(const uchar* p)
{
    return qFromLittleEndian<quint32>(p);
}

quint16 le16(const uchar* p)
{
    return qFromLittleEndian<quint16>(p);
}

void put16(QByteArray& out, quint16 value)
{
    uchar raw[2];
    qToLittleEndian(value, raw);
    out.append(reinterpret_cast<const char*>(raw), 2);
}

void put32(QByteArray& out, quint32 value)
{
    uchar raw[4];
    qToLittleEndian(value, raw);
    out.append(reinterpret_cast<const char*>(raw), 4);
}
} // namespace

// Does nothing once a file is ready, so one object serves one file. After a failure another call
// may try again, but the error flags already set remain.
void cWavRangeEngine::open(const QString& fileName)
{
    if (fileName.isEmpty() || m_ready)
        return;
    m_inputName = fileName;
    QFile input(fileName);
    if (!input.open(QIODevice::ReadOnly)) {
        m_errors |= ErrorOpen;
        return;
    }
    m_fileSize = input.size();
    m_ready = readHeader(input);
    if (m_ready) {
        // 20-bit samples take three bytes like 24-bit ones.
        m_bytesPerSample = m_bits == 16 ? 2 : (m_bits == 32 ? 4 : 3);
        m_bytesPerFrame = m_channels * m_bytesPerSample;
        // The division drops an incomplete frame at the end of the data.
        m_frameCount = m_dataSize / m_bytesPerFrame;
        resetPages();
    }
}

bool cWavRangeEngine::readHeader(QFile& input)
{
    uchar head[20];
    // These 20 bytes reach up to the size of the first chunk. The RIFF size at offset 4 is not
    // looked at, and of the chunk name only three letters are compared.
    if (input.read(reinterpret_cast<char*>(head), 20) != 20 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0 || std::memcmp(head + 12, "fmt", 3) != 0) {
        m_errors |= ErrorNotWave;
        return false;
    }
    const quint32 fmtSize = le32(head + 16);
    if (fmtSize > kMaxFmtSize) {
        m_errors |= ErrorSize;
        return false;
    }
    uchar fmt[kMaxFmtSize + 1] = {};
    // An odd chunk has a pad byte behind it: size 17 is read as 18 bytes. With sizes up to 254 the
    // read never exceeds 254 bytes and fits the buffer.
    const qint64 fmtStored = fmtSize + (fmtSize & 1);
    if (fmtSize < 16 || input.read(reinterpret_cast<char*>(fmt), fmtStored) != fmtStored) {
        m_errors |= fmtSize < 16 ? ErrorFormat : ErrorSize;
        return false;
    }
    m_formatTag = le16(fmt);
    m_channels = le16(fmt + 2);
    m_sampleRate = int(qMin<quint32>(le32(fmt + 4), INT_MAX));
    const int blockAlign = le16(fmt + 12);
    m_bits = le16(fmt + 14);
    // The extensible format keeps the real tag in the first two bytes of its sub-format at offset
    // 24, hence at least 26 bytes. In a shorter chunk the tag stays extensible and is refused
    // below.
    if (m_formatTag == kTagExtensible && fmtSize >= 26)
        m_formatTag = le16(fmt + 24);
    const bool bitsOk = m_bits == 16 || m_bits == 20 || m_bits == 24 || m_bits == 32;
    const bool tagOk = m_formatTag == kTagPcm || (m_formatTag == kTagFloat && m_bits == 32);
    const int bytesPerSample = m_bits == 16 ? 2 : (m_bits == 32 ? 4 : 3);
    // The block size has to match tightly packed samples, because all later offsets are computed
    // from it: 24-bit stereo needs 2 * 3 = 6, and samples padded to four bytes (8) are refused.
    if (m_channels < 1 || m_channels > kMaxChannels || m_sampleRate <= 0 || !bitsOk || !tagOk ||
        blockAlign != m_channels * bytesPerSample) {
        m_errors |= ErrorFormat;
        return false;
    }

    // The chunks after "fmt ", up to the first "data"; odd sizes are followed by a pad byte.
    qint64 at = 20 + fmtStored;
    for (;;) {
        uchar chunk[8];
        // A file that ends without a data chunk sets no error flag; only isReady() staying false
        // tells of it.
        if (!input.seek(at) || input.read(reinterpret_cast<char*>(chunk), 8) != 8)
            return false;
        const quint32 size = le32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            m_dataStart = at + 8;
            m_dataSize = size;
            m_dataEnd = m_dataStart + size;
            if (m_dataEnd > m_fileSize) {
                m_errors |= ErrorSize;
                return false;
            }
            return true;
        }
        // Computed in 64 bits so that a large size cannot wrap. A chunk of 5 bytes moves on by 8 +
        // 5 + 1 = 14, and since each step is at least 8 the loop ends.
        at += 8 + qint64(size) + (size & 1);
        if (at > m_fileSize) {
            m_errors |= ErrorSize;
            return false;
        }
    }
}

// Returns to the uncut state and drops all cuts, also those made before buildOverview() ends.
void cWavRangeEngine::resetPages()
{
    m_totalFrames = m_frameCount;
    // 10000 frames give 2 + 1 = 3 pages. With an exact multiple such as 8192 the third page exists
    // too but holds no frames.
    m_pageCount = m_frameCount / kPageFrames + 1;
    m_cuts.clear();
    m_remaining.clear();
    m_rebuildFailed = false;
    m_pagePosition = 0;
}

qint64 cWavRangeEngine::framesOfPage(qint64 page) const
{
    // Of 10000 frames, page 2 holds 10000 - 8192 = 1808; the lower bound gives 0 for a page behind
    // the end.
    return qBound<qint64>(0, m_frameCount - page * kPageFrames, kPageFrames);
}

double cWavRangeEngine::level(const uchar* sample) const
{
    switch (m_bytesPerSample) {
    case 2:
        return qint16(le16(sample)) / 32768.0;
    case 3: {
        // 20 and 24 bits are stored left-aligned in three bytes.
        const qint32 value =
            qint32(quint32(sample[0]) << 8 | quint32(sample[1]) << 16 | quint32(sample[2]) << 24);
        return value / 2147483648.0;
    }
    default: {
        const quint32 raw = le32(sample);
        if (m_formatTag == kTagFloat) {
            float value;
            std::memcpy(&value, &raw, 4);
            return double(value);
        }
        return qint32(raw) / 2147483648.0;
    }
    }
}

// Works once per object. Levels are collected in a local vector and handed to m_overview at the
// end; when memory or the file fails before the loop, the overview stays undone and can be tried
// again.
void cWavRangeEngine::buildOverview()
{
    if (!m_ready || m_overviewDone || m_frameCount <= 0)
        return;
    const qint64 pages = m_frameCount / kPageFrames + 1;
    QVector<QVector<quint16>> overview;
    QByteArray page;
    try {
        overview.resize(m_channels);
        for (QVector<quint16>& levels : overview)
            levels.fill(0, pages);
        page.resize(kPageFrames * m_bytesPerFrame);
    } catch (const std::bad_alloc&) {
        m_errors |= ErrorMemory;
        return;
    }
    QFile input(m_inputName);
    if (!input.open(QIODevice::ReadOnly) || !input.seek(m_dataStart)) {
        m_errors |= ErrorOpen;
        return;
    }
    // Cleared at the start of a run, so a stop() that came earlier has no effect on it.
    m_stop = false;
    qint64 done = 0;
    // The test on done leaves out the empty last page of an exact multiple, which keeps level 0.
    for (qint64 index = 0; index < pages && done < m_frameCount && !m_stop; ++index) {
        const qint64 frames = framesOfPage(index);
        const qint64 bytes = frames * m_bytesPerFrame;
        if (input.read(page.data(), bytes) != bytes) {
            m_errors |= ErrorSize;
            break;
        }
        const auto* data = reinterpret_cast<const uchar*>(page.constData());
        for (int channel = 0; channel < m_channels; ++channel) {
            double peak = 0;
            for (qint64 frame = 0; frame < frames; ++frame)
                peak = std::max(peak, std::abs(level(data + frame * m_bytesPerFrame +
                                                     channel * m_bytesPerSample)));
            // Half scale gives 32768; full scale gives 65536, one too many for quint16, and is
            // capped at 65535.
            const qint64 scaled = qint64(peak * 65536.0);
            overview[channel][index] = quint16(qMin<qint64>(scaled, 65535));
        }
        done += frames;
        m_progress = double(done) / double(m_frameCount) * 100.0;
    }
    // Reached after a stop or a short read as well: pages not read keep level 0, and the overview
    // counts as done.
    m_overview = overview;
    m_overviewDone = true;
    m_progress = 100.0;
    resetPages();
    rebuildRemainingOverview();
}

bool cWavRangeEngine::addCut(qint64 start, qint64 end)
{
    // Rounding down both ends keeps the page that contains end: 5000 to 12500 becomes 4096 to
    // 12288 and cuts pages 1 and 2.
    start -= start % kPageFrames;
    end -= end % kPageFrames;
    if (!m_ready || m_rebuildFailed || m_cuts.size() >= kMaxCuts || start < 0 || start >= end ||
        start >= m_totalFrames || end >= m_totalFrames)
        return false;
    m_cuts.append({start, end});
    // After a failed rebuild m_remaining keeps its earlier list, and further cuts are refused
    // until resetPages() runs.
    if (!rebuildRemaining())
        m_rebuildFailed = true;
    rebuildRemainingOverview();
    // The old position counted frames in the audio before this cut.
    m_pagePosition = 0;
    return true;
}

// Replays the cuts in their order on a fresh page list, each one indexing what the former left.
// Cutting pages 2 and 3 twice out of 10 leaves 0, 1, 6, 7, 8, 9.
bool cWavRangeEngine::rebuildRemaining()
{
    QVector<qint64> pages(m_pageCount);
    std::iota(pages.begin(), pages.end(), qint64(0));
    for (const Cut& cut : m_cuts) {
        const qint64 from = cut.start / kPageFrames;
        // Clamped to the pages still in the list; a range wholly behind them removes nothing.
        const qint64 to = qMin<qint64>(cut.end / kPageFrames, pages.size());
        if (from >= to)
            continue;
        // At least one page has to stay, because an empty list would read as uncut.
        if (to - from >= pages.size())
            return false;
        pages.erase(pages.begin() + from, pages.begin() + to);
    }
    m_remaining = pages;
    return true;
}

void cWavRangeEngine::rebuildRemainingOverview()
{
    m_remainingOverview.clear();
    if (m_overview.isEmpty())
        return;
    for (const QVector<quint16>& levels : m_overview) {
        QVector<quint16> remaining;
        remaining.reserve(int(remainingPageCount()));
        for (qint64 i = 0; i < remainingPageCount(); ++i)
            remaining.append(levels.value(int(remainingPageAt(i))));
        m_remainingOverview.append(remaining);
    }
}

qint64 cWavRangeEngine::remainingPageCount() const
{
    return m_remaining.isEmpty() ? m_pageCount : m_remaining.size();
}

qint64 cWavRangeEngine::firstRemainingPage() const
{
    return remainingPageAt(0);
}

// The -1 behind the last page is what ends the copy loop of writeRange().
qint64 cWavRangeEngine::remainingPageAt(qint64 index) const
{
    if (index < 0 || index >= remainingPageCount())
        return -1;
    return m_remaining.isEmpty() ? index : m_remaining.at(index);
}

qint64 cWavRangeEngine::remainingFrames() const
{
    if (m_remaining.isEmpty())
        return m_frameCount;
    // Summed page by page because the last page of the file may be short or empty.
    qint64 frames = 0;
    for (qint64 page : m_remaining)
        frames += framesOfPage(page);
    return frames;
}

bool cWavRangeEngine::advancePagePosition(qint64 frames)
{
    const qint64 next = m_pagePosition + frames;
    // The position has to stay below the end: with 10000 frames left and position 9000, moving by
    // 999 works and by 1000 is refused without a change.
    if (frames < 0 || next >= remainingFrames())
        return false;
    m_pagePosition = next;
    return true;
}

QVector<quint16> cWavRangeEngine::overview(int channel) const
{
    // An unknown channel, or no overview yet, gives an empty vector.
    return m_overview.value(channel);
}

QVector<quint16> cWavRangeEngine::remainingOverview(int channel) const
{
    return m_remainingOverview.value(channel);
}

double cWavRangeEngine::progress() const
{
    return m_progress;
}

void cWavRangeEngine::stop()
{
    m_stop = true;
}

// Builds 44 bytes, or 46 for 32-bit samples, whose format chunk ends with an extension size of 0.
// Both length fields, at offset 4 and in the last four bytes, stay 0 until writeRange() knows the
// amount copied.
QByteArray cWavRangeEngine::outputHeader() const
{
    const bool wide = m_bits == 32;
    QByteArray header = "RIFF";
    put32(header, 0);
    header.append("WAVEfmt ");
    put32(header, wide ? 18 : 16);
    put16(header, quint16(m_formatTag));
    put16(header, quint16(m_channels));
    put32(header, quint32(m_sampleRate));
    put32(header, quint32(m_bytesPerSample * m_channels * m_sampleRate));
    put16(header, quint16(m_bytesPerFrame));
    put16(header, quint16(m_bits));
    if (wide)
        put16(header, 0);
    header.append("data");
    put32(header, 0);
    return header;
}

// The result only tells whether the range holds frames after clamping; failures of the files or of
// memory show in errorFlags(). The output is truncated when opened, so it must not be the input
// file.
bool cWavRangeEngine::writeRange(const QString& outputFileName, qint64 start, qint64 end)
{
    const bool cut = !m_remaining.isEmpty();
    if (cut) {
        start -= start % kPageFrames;
        end -= end % kPageFrames;
    }
    // The end is kept inside the remaining audio.
    end = qMin(end, remainingFrames());
    start = qMax<qint64>(0, start);
    const bool result = start < end;
    m_progress = 0.0;
    m_stop = false;
    if (!m_ready || !result)
        return result;

    QByteArray buffer;
    try {
        // One page of the widest sample: 4096 frames * 4 bytes = 16384 per channel. The copy steps
        // below never take more than a page.
        buffer.resize(m_channels * 16384);
    } catch (const std::bad_alloc&) {
        m_errors |= ErrorMemory;
        return result;
    }
    QFile input(m_inputName);
    QFile output(outputFileName);
    if (!input.open(QIODevice::ReadOnly) ||
        !output.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        m_errors |= ErrorOpen;
        return result;
    }
    const QByteArray header = outputHeader();
    m_headerLength = header.size();
    if (output.write(header) != header.size()) {
        m_errors |= ErrorOpen;
        return result;
    }

    const qint64 wanted = end - start;
    qint64 copied = 0;
    bool failed = false;
    // Moves up to one page from the current input position. Frames count as copied only when both
    // read and write were complete, so the lengths written later cover complete steps alone.
    auto copy = [&](qint64 frames) {
        const qint64 bytes = frames * m_bytesPerFrame;
        if (input.read(buffer.data(), bytes) != bytes ||
            output.write(buffer.constData(), bytes) != bytes) {
            m_errors |= ErrorSize;
            failed = true;
            return;
        }
        copied += frames;
        m_progress = double(copied) / double(wanted) * 100.0;
    };
    if (cut) {
        // start is page-aligned here and lies below the remaining frames, so this index names an
        // existing page.
        qint64 index = start / kPageFrames;
        qint64 page = remainingPageAt(index);
        failed = !input.seek(m_dataStart + page * kPageFrames * m_bytesPerFrame);
        while (!failed && copied < wanted && !m_stop && page >= 0) {
            copy(qMin(framesOfPage(page), wanted - copied));
            const qint64 next = remainingPageAt(++index);
            // Reading goes on by itself into the following page; a seek is needed only where a cut
            // lies between, as from page 1 to page 6.
            if (!failed && next >= 0 && next != page + 1)
                failed = !input.seek(m_dataStart + next * kPageFrames * m_bytesPerFrame);
            page = next;
        }
    } else {
        failed = !input.seek(m_dataStart + start * m_bytesPerFrame);
        while (!failed && copied < wanted && !m_stop)
            copy(qMin(kPageFrames, wanted - copied));
    }

    // Runs after a stop or a failed copy too, so a partial file gets lengths that match what was
    // copied.
    m_dataWritten = copied * m_bytesPerFrame;
    uchar size[4];
    // The RIFF length leaves out its own first 8 bytes: a 44-byte header and 1000 bytes of data
    // give 1036 here and 1000 in the data chunk, at offset 40.
    qToLittleEndian(quint32(m_headerLength - 8 + m_dataWritten), size);
    bool patched = output.seek(4) && output.write(reinterpret_cast<const char*>(size), 4) == 4;
    qToLittleEndian(quint32(m_dataWritten), size);
    patched = patched && output.seek(m_headerLength - 4) &&
              output.write(reinterpret_cast<const char*>(size), 4) == 4;
    output.close();
    // Asked after close(), which still writes out buffered data.
    if (!patched || output.error() != QFileDevice::NoError)
        m_errors |= ErrorOpen;
    m_progress = 100.0;
    return result;
}
