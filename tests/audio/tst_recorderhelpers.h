#pragma once

// Helpers for the recorder tests: feeding PCM like the decoder does, reading files back and
// making writes fail as on a full disk.

#include "clamemp3.h"
#include "coutputdevice.h"
#include "testenv.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>
#include <sys/resource.h>

namespace RecorderTest
{

// Feeds interleaved PCM in pieces of framesPerWrite with exact sample times and durations;
// calls between(frame) before each piece.
template <typename Between>
void feed(cOutputDevice& sink, const QByteArray& pcm, int blockAlign, int rate,
          qint64 framesPerWrite, Between between)
{
    const qint64 frames = pcm.size() / blockAlign;
    for (qint64 frame = 0; frame < frames; frame += framesPerWrite) {
        between(frame);
        const qint64 count = qMin<qint64>(framesPerWrite, frames - frame);
        const qint64 start = frame * 10000000 / rate;
        const qint64 end = (frame + count) * 10000000 / rate;
        sink.Write(0, start, end - start, 0,
                   reinterpret_cast<const uchar*>(pcm.constData()) + frame * blockAlign,
                   quint32(count * blockAlign));
    }
}

inline void feed(cOutputDevice& sink, const QByteArray& pcm, int blockAlign, int rate,
                 qint64 framesPerWrite)
{
    feed(sink, pcm, blockAlign, rate, framesPerWrite, [](qint64) {});
}

// A program folder holding the given build of the encoder library (next to the test program),
// or none.
inline QString programFolderWith(const QString& libraryBuild)
{
    const QString folder = TestEnvironment::makeProgramFolder("testplayer");
    if (!libraryBuild.isEmpty())
        QFile::copy(QCoreApplication::applicationDirPath() + "/" + libraryBuild,
                    folder + cLameMP3::libraryFileName());
    return folder;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The frames of an MP3 byte sequence from its start; the walk stops at the first byte that is
// no frame header.
struct FrameWalk {
    QList<qint64> starts;
    QList<Mp3FrameHeader> frames;
    qint64 end = 0; // the byte after the last whole frame
};

inline FrameWalk walkFrames(const QByteArray& bytes)
{
    FrameWalk result;
    Mp3FrameHeader frame;
    while (result.end + 4 <= bytes.size() &&
           Mp3FrameHeader::parse(reinterpret_cast<const uint8_t*>(bytes.constData()) + result.end,
                                 frame) &&
           result.end + frame.frameSize <= bytes.size()) {
        result.starts.append(result.end);
        result.frames.append(frame);
        result.end += frame.frameSize;
    }
    return result;
}

// Limits the size of files this process writes while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
};

} // namespace RecorderTest
