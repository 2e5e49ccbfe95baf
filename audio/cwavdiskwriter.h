#pragma once

#include "cfilerecorder.h"
#include "coutputdevice.h"
#include "rifffile.h"

#include <QString>

// Records decoded PCM unchanged into a RIFF WAVE file, reports every five seconds of audio and
// continues in a new file on request. A failed create or write closes the sink with Error(2).
class cWavDiskWriter : public cFileRecorder
{
public:
    explicit cWavDiskWriter(const QString& fileName, QObject* parent = nullptr);
    ~cWavDiskWriter() override;

protected:
    int openFile() override;
    // The next file is made before the current one is closed; without it the recording ends.
    int switchFile(const QString& next) override;
    int writeSamples(const uchar* data, quint32 length, qint64 sampleTime, qint64* written,
                     qint64* duration) override;
    void closeAfterFailure() override;
    bool closeFile() override;

private:
    struct TargetFile {
        RiffFile file;
        RiffChunk riff;
        RiffChunk data;
    };
    // A file with the RIFF form, the "fmt " chunk and an open "data" chunk; null on failure.
    std::unique_ptr<TargetFile> create(const QString& path) const;
    // Fixes the chunk sizes and closes; false when that failed.
    static bool finish(TargetFile& open);

    std::unique_ptr<TargetFile> m_open;
};
