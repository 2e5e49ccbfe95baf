#pragma once

#include <QFile>
#include <QString>
#include <QVector>

#include <atomic>

// Edits an uncompressed WAV file in pages of 4096 frames: reads its header, computes a level
// overview per page and channel, cuts up to 32 page-aligned ranges out and writes any frame
// range of the remaining audio to a new WAV file. Failures only set error flags.
// stop() and the progress may be used from another thread while an overview or write runs.
class cWavRangeEngine
{
public:
    static constexpr qint64 kPageFrames = 4096;
    static constexpr int kMaxCuts = 32;
    static constexpr int kMaxChannels = 32;

    enum ErrorFlag {
        ErrorOpen = 1,    // a file could not be opened
        ErrorSize = 2,    // a chunk size or position lies outside the file
        ErrorFormat = 4,  // unsupported format
        ErrorNotWave = 8, // not a RIFF WAVE file with "fmt " first
        ErrorMemory = 16,
    };

    cWavRangeEngine() = default;
    cWavRangeEngine(const cWavRangeEngine&) = delete;
    cWavRangeEngine& operator=(const cWavRangeEngine&) = delete;

    // Reads the header; afterwards isReady() or errorFlags() tell the result.
    void open(const QString& fileName);
    // Computes the level overview (one peak per page and channel, 0..65535).
    void buildOverview();
    // Cuts frames [start, end) out, both rounded down to pages and counted in the audio that
    // remains after earlier cuts. False when refused.
    bool addCut(qint64 start, qint64 end);
    // Writes frames [start, end) of the remaining audio as a new WAV file (end is clamped to
    // the audio; with cuts both are rounded down to pages). Returns whether start < end.
    bool writeRange(const QString& outputFileName, qint64 start, qint64 end);
    // Ends a running overview or write at the next page.
    void stop();

    double progress() const;
    int errorFlags() const { return m_errors; }
    bool isReady() const { return m_ready; }
    bool isOverviewDone() const { return m_overviewDone; }

    int channels() const { return m_channels; }
    int sampleRate() const { return m_sampleRate; }
    int bitsPerSample() const { return m_bits; }
    int formatTag() const { return m_formatTag; }
    qint64 frameCount() const { return m_frameCount; }
    qint64 dataStart() const { return m_dataStart; }

    // Levels of every page, and of the remaining pages in order.
    QVector<quint16> overview(int channel) const;
    QVector<quint16> remainingOverview(int channel) const;

    // The remaining pages: all pages until something is cut.
    qint64 remainingPageCount() const;
    qint64 firstRemainingPage() const;
    qint64 remainingPageAt(qint64 index) const;
    // A frame position in the remaining audio, moved while it stays inside it.
    qint64 pagePosition() const { return m_pagePosition; }
    bool advancePagePosition(qint64 frames);

private:
    struct Cut {
        qint64 start;
        qint64 end;
    };

    bool readHeader(QFile& input);
    void resetPages();
    bool rebuildRemaining();
    void rebuildRemainingOverview();
    qint64 framesOfPage(qint64 page) const;
    qint64 remainingFrames() const;
    double level(const uchar* sample) const;
    QByteArray outputHeader() const;

    std::atomic<double> m_progress{0.0};
    std::atomic<bool> m_stop{false};
    int m_errors = 0;
    bool m_ready = false;
    bool m_overviewDone = false;
    QString m_inputName;

    int m_formatTag = 1;
    int m_channels = 0;
    int m_sampleRate = 0;
    int m_bits = 0;
    int m_bytesPerSample = 0;
    int m_bytesPerFrame = 0;
    qint64 m_frameCount = 0;
    quint32 m_dataSize = 0;
    qint64 m_dataStart = 0;
    qint64 m_dataEnd = 0;
    qint64 m_fileSize = 0;
    int m_headerLength = 0;
    qint64 m_dataWritten = 0;

    QVector<QVector<quint16>> m_overview;
    QVector<QVector<quint16>> m_remainingOverview;

    qint64 m_pageCount = 0;
    qint64 m_totalFrames = 0;
    QVector<Cut> m_cuts;
    QVector<qint64> m_remaining; // empty while nothing is cut
    bool m_rebuildFailed = false;
    qint64 m_pagePosition = 0;
};
