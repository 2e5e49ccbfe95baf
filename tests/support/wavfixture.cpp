/*
 * Assembles a WAV file in memory from separately stored header fields and chunks, then returns or
 * saves it. The constructor derives a consistent header, and the setters overwrite single fields
 * without adjusting the others, which is how contradictory files are made. Nothing is serialised
 * until bytes() runs, so the order of the setter calls matters only among added chunks, which keep
 * the order they were added in, and for repeated calls, where the last one wins.
 */
#include "wavfixture.h"

#include <QFile>
#include <QtEndian>

namespace
{
void append16(QByteArray& out, quint16 value)
{
    uchar raw[2];
    qToLittleEndian(value, raw);
    out.append(reinterpret_cast<const char*>(raw), 2);
}

void append32(QByteArray& out, quint32 value)
{
    uchar raw[4];
    qToLittleEndian(value, raw);
    out.append(reinterpret_cast<const char*>(raw), 4);
}
} // namespace

WavFixture::WavFixture(int rate, int channels, int bits, quint16 formatTag)
    : m_tag(formatTag), m_channels(quint16(channels)), m_rate(quint32(rate)),
      m_blockAlign(quint16(channels * ((bits + 7) / 8))), m_bits(quint16(bits))
{
    // For 44100 Hz, 2 channels and 16 bits the block is 2 * 2 = 4 bytes and the rate 176400 bytes
    // per second. Later setters leave both values as they are.
    m_avgBytes = m_rate * m_blockAlign;
}

WavFixture& WavFixture::setFormatTag(quint16 tag)
{
    m_tag = tag;
    return *this;
}

WavFixture& WavFixture::setChannels(quint16 channels)
{
    m_channels = channels;
    return *this;
}

WavFixture& WavFixture::setSampleRate(quint32 rate)
{
    m_rate = rate;
    return *this;
}

WavFixture& WavFixture::setAvgBytesPerSec(quint32 bytes)
{
    m_avgBytes = bytes;
    return *this;
}

WavFixture& WavFixture::setBlockAlign(quint16 align)
{
    m_blockAlign = align;
    return *this;
}

WavFixture& WavFixture::setBitsPerSample(quint16 bits)
{
    m_bits = bits;
    return *this;
}

WavFixture& WavFixture::setFmtSize(int size)
{
    m_fmtSize = size;
    return *this;
}

WavFixture& WavFixture::setData(const QByteArray& pcm)
{
    m_data = pcm;
    return *this;
}

WavFixture& WavFixture::addChunkBeforeData(const QByteArray& id, const QByteArray& body)
{
    m_before.append({id, body});
    return *this;
}

WavFixture& WavFixture::addChunkAfterData(const QByteArray& id, const QByteArray& body)
{
    m_after.append({id, body});
    return *this;
}

WavFixture& WavFixture::setDeclaredDataSize(quint32 size)
{
    m_declaredData = size;
    return *this;
}

WavFixture& WavFixture::setDeclaredRiffSize(quint32 size)
{
    m_declaredRiff = size;
    return *this;
}

WavFixture& WavFixture::setFormType(const QByteArray& formType)
{
    m_formType = formType;
    return *this;
}

WavFixture& WavFixture::omitFmt()
{
    m_withFmt = false;
    return *this;
}

QByteArray WavFixture::fmtBody() const
{
    QByteArray body;
    // In the extensible form this field holds the marker 0xFFFE, and the real tag moves into the
    // sub-format below.
    append16(body, m_fmtSize == 40 ? quint16(0xFFFE) : m_tag);
    append16(body, m_channels);
    append32(body, m_rate);
    append32(body, m_avgBytes);
    append16(body, m_blockAlign);
    append16(body, m_bits);
    if (m_fmtSize == 40) {
        // Counts the extension bytes that follow: 2 for valid bits, 4 for the mask and 16 for the
        // GUID, which makes 18 + 22 = 40.
        append16(body, 22);
        append16(body, m_bits);                      // valid bits
        append32(body, m_channels == 1 ? 0x4 : 0x3); // channel mask
        append16(body, m_tag);                       // sub-format GUID: tag, then the fixed tail
        body.append(QByteArray::fromHex("000000001000800000aa00389b71"));
    } else if (m_fmtSize >= 18) {
        // The extension length covers what lies beyond the first 18 bytes, so a size of 20
        // declares 2.
        append16(body, quint16(m_fmtSize - 18));
    }
    // Cuts a record longer than the requested size, so 14 loses the bits field; the next line
    // fills a shorter one with zeros.
    body = body.left(m_fmtSize);
    body.append(QByteArray(m_fmtSize - body.size(), '\0'));
    return body;
}

void WavFixture::appendChunk(QByteArray& out, const QByteArray& id, const QByteArray& body,
                             qint64 declared)
{
    out.append(id.left(4));
    // A negative value means the true size. The pad byte below is not counted: a 5-byte body
    // declares 5 but takes up 6.
    append32(out, quint32(declared >= 0 ? declared : body.size()));
    out.append(body);
    if (body.size() % 2)
        out.append('\0');
}

QByteArray WavFixture::bytes() const
{
    QByteArray out = "RIFF";
    // Placeholder, patched below once the total length is known.
    append32(out, 0);
    out.append(m_formType.left(4));
    if (m_withFmt)
        appendChunk(out, "fmt ", fmtBody());
    for (const Chunk& chunk : m_before)
        appendChunk(out, chunk.id, chunk.body);
    appendChunk(out, "data", m_data, m_declaredData);
    for (const Chunk& chunk : m_after)
        appendChunk(out, chunk.id, chunk.body);
    // The size leaves out the 8 bytes of "RIFF" and the field itself: a plain file without samples
    // has 44 bytes and declares 36.
    const quint32 riff = quint32(m_declaredRiff >= 0 ? m_declaredRiff : out.size() - 8);
    qToLittleEndian(riff, reinterpret_cast<uchar*>(out.data()) + 4);
    return out;
}

bool WavFixture::save(const QString& path) const
{
    const QByteArray content = bytes();
    QFile file(path);
    // A short write counts as failure too.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

bool WavFixture::writePcm16(const QString& path, const QByteArray& pcm, int rate, int channels)
{
    return WavFixture(rate, channels, 16).setData(pcm).save(path);
}
