#pragma once

#include "mediareader.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// The entry of the FFmpeg reader's library: a new reader that the caller owns.
using CreateMediaReaderFunction = MediaReader* (*)();
#define QL_MEDIA_READER_ENTRY "qlCreateMediaReader"

// Loads the FFmpeg reader's library from the program folder on first use and makes its readers.
// Until then the program maps neither FFmpeg nor the codec libraries it pulls in.
class MediaLibrary
{
public:
    // The library's file name.
    static QString libraryName();
    // A new FFmpeg reader, or none (logged once) when the library cannot be loaded. The first
    // call loads the library; any thread may call.
    static std::unique_ptr<MediaReader> createReader();
    // Loads the library now (any thread) so that the first open does not wait for it.
    static void preload();
    // Whether the library was loaded by this program.
    static bool isLoaded();
};

// A reader that makes its FFmpeg reader on the first open, loading the library then. Settings
// made before are handed on. Without the library every open fails with NotFound, as a source
// that cannot be opened does.
class DeferredReader final : public MediaReader
{
public:
    DeferredReader();
    ~DeferredReader() override;

    void setBufferingTime(qint64 hundredNs) override;
    void setEnableHttp(bool enable) override;
    void resetProtocolRollover() override;

    int open(const QString& url, MediaReaderCallback* callback, qint64 context) override;
    int openStream(MediaByteStream* stream, MediaReaderCallback* callback, qint64 context) override;

    int outputCount() const override;
    bool outputProps(int output, MediaOutput* props) const override;
    QList<MediaStreamInfo> streams() const override;
    MediaHeader header() const override;
    QString protocolName() const override;

    int start(qint64 position, qint64 context) override;
    int stop() override;
    int pause() override;
    int resume() override;
    int close() override;
    int bufferProgress() const override;

private:
    // The FFmpeg reader, made on the first call; null when the library is missing.
    MediaReader* loaded();

    std::unique_ptr<MediaReader> m_reader;
    // Set once m_reader exists; read without the lock by the calls that may come from any
    // thread.
    std::atomic<MediaReader*> m_ready{nullptr};
    bool m_tried = false;
    std::mutex m_lock;
    std::optional<qint64> m_bufferingTime;
    std::optional<bool> m_httpFirst;
};
