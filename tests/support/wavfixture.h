#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds WAV files for tests, well-formed by default, with setters to make them malformed.
class WavFixture
{
public:
    WavFixture(int rate = 44100, int channels = 2, int bits = 16, quint16 formatTag = 1);

    // Raw fields of the format record; the defaults follow from rate, channels and bits.
    WavFixture& setFormatTag(quint16 tag);
    WavFixture& setChannels(quint16 channels);
    WavFixture& setSampleRate(quint32 rate);
    WavFixture& setAvgBytesPerSec(quint32 bytes);
    WavFixture& setBlockAlign(quint16 align);
    WavFixture& setBitsPerSample(quint16 bits);
    // Bytes of the "fmt " chunk: 16 (no cbSize), 18, 40 (extensible with PCM sub-format) or
    // any other size (zero-filled after the record).
    WavFixture& setFmtSize(int size);

    WavFixture& setData(const QByteArray& pcm);
    // Chunks placed between "fmt " and "data", or after "data".
    WavFixture& addChunkBeforeData(const QByteArray& id, const QByteArray& body);
    WavFixture& addChunkAfterData(const QByteArray& id, const QByteArray& body);
    // Chunk sizes written into the file in place of the true ones.
    WavFixture& setDeclaredDataSize(quint32 size);
    WavFixture& setDeclaredRiffSize(quint32 size);
    WavFixture& setFormType(const QByteArray& formType);
    WavFixture& omitFmt();

    QByteArray bytes() const;
    bool save(const QString& path) const;

    // A plain 16-bit PCM file.
    static bool writePcm16(const QString& path, const QByteArray& pcm, int rate, int channels);

private:
    struct Chunk {
        QByteArray id;
        QByteArray body;
    };
    static void appendChunk(QByteArray& out, const QByteArray& id, const QByteArray& body,
                            qint64 declared = -1);
    QByteArray fmtBody() const;

    quint16 m_tag;
    quint16 m_channels;
    quint32 m_rate;
    quint32 m_avgBytes;
    quint16 m_blockAlign;
    quint16 m_bits;
    int m_fmtSize = 16;
    bool m_withFmt = true;
    QByteArray m_formType = "WAVE";
    QByteArray m_data;
    QList<Chunk> m_before;
    QList<Chunk> m_after;
    qint64 m_declaredData = -1;
    qint64 m_declaredRiff = -1;
};
