/*
 * Resolves the reader library's entry function once per process and puts a proxy in front of its
 * readers that loads nothing until a source is opened. An open runs through loaded(),
 * createReader() and load(), which remembers its outcome for the whole process. Playback calls and
 * queries take no lock: they read the pointer that loaded() publishes. Settings made before the
 * first open wait in optionals, under the same lock that guards the reader's creation.
 */
#include "medialibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

namespace
{
Q_LOGGING_CATEGORY(lcMediaLibrary, "quillmere.mediareader")

struct Library {
    // Guards tried and the load itself; create is atomic so that isLoaded() can read it without
    // this lock.
    std::mutex lock;
    bool tried = false;
    std::atomic<CreateMediaReaderFunction> create{nullptr};
};

Library& library()
{
    static Library value;
    return value;
}

CreateMediaReaderFunction load()
{
    Library& lib = library();
    // Held through the whole load: an open that comes during preload() on another thread waits
    // here and then gets the finished pointer, not a null one.
    std::lock_guard<std::mutex> locker(lib.lock);
    if (lib.tried)
        return lib.create;
    // Set before the attempt, so a failure is final: later calls return null without another try
    // or another warning.
    lib.tried = true;
    QLibrary file(
        QDir(QCoreApplication::applicationDirPath()).filePath(MediaLibrary::libraryName()));
    // FFmpeg keeps global state and threads of the readers may outlive their owners' wishes.
    file.setLoadHints(QLibrary::PreventUnloadHint);
    if (!file.load()) {
        qCWarning(lcMediaLibrary).noquote() << "library not loaded:" << file.errorString();
        return nullptr;
    }
    const auto create =
        reinterpret_cast<CreateMediaReaderFunction>(file.resolve(QL_MEDIA_READER_ENTRY));
    if (!create)
        qCWarning(lcMediaLibrary).noquote() << "no entry in" << file.fileName();
    else
        qCDebug(lcMediaLibrary) << "media library loaded";
    lib.create = create;
    return create;
}
} // namespace

QString MediaLibrary::libraryName()
{
    return QStringLiteral("libquillmere_media.so");
}

std::unique_ptr<MediaReader> MediaLibrary::createReader()
{
    const CreateMediaReaderFunction create = load();
    return std::unique_ptr<MediaReader>(create ? create() : nullptr);
}

void MediaLibrary::preload()
{
    load();
}

bool MediaLibrary::isLoaded()
{
    // Does not wait for a load in progress. The answer is also false when the file was loaded but
    // lacks the entry, since create is stored only at the end of load().
    return library().create != nullptr;
}

DeferredReader::DeferredReader() = default;

DeferredReader::~DeferredReader() = default;

// The lock spans the creation, so a setting made on another thread meanwhile is either stored
// before it and handed on below, or passed straight to the finished reader.
MediaReader* DeferredReader::loaded()
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_tried) {
        m_tried = true;
        m_reader = MediaLibrary::createReader();
        if (m_reader) {
            if (m_bufferingTime)
                m_reader->setBufferingTime(*m_bufferingTime);
            if (m_httpFirst)
                m_reader->setEnableHttp(*m_httpFirst);
            // Published last: a thread that sees the pointer without the lock sees a reader that
            // already has its settings.
            m_ready = m_reader.get();
        }
    }
    return m_reader.get();
}

void DeferredReader::setBufferingTime(qint64 hundredNs)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_reader)
        m_reader->setBufferingTime(hundredNs);
    else
        m_bufferingTime = hundredNs;
}

void DeferredReader::setEnableHttp(bool enable)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_reader)
        m_reader->setEnableHttp(enable);
    else
        m_httpFirst = enable;
}

void DeferredReader::resetProtocolRollover()
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_reader)
        m_reader->resetProtocolRollover();
    else
        m_httpFirst = false;
}

int DeferredReader::open(const QString& url, MediaReaderCallback* callback, qint64 context)
{
    MediaReader* reader = loaded();
    // NotFound comes back directly; the callback receives no report in that case.
    return reader ? reader->open(url, callback, context) : int(MediaResult::NotFound);
}

int DeferredReader::openStream(MediaByteStream* stream, MediaReaderCallback* callback,
                               qint64 context)
{
    MediaReader* reader = loaded();
    return reader ? reader->openStream(stream, callback, context) : int(MediaResult::NotFound);
}

// Before the first open nothing is open: the answers of a reader with no source.

int DeferredReader::outputCount() const
{
    const MediaReader* reader = m_ready;
    return reader ? reader->outputCount() : 0;
}

bool DeferredReader::outputProps(int output, MediaOutput* props) const
{
    const MediaReader* reader = m_ready;
    // Without a reader the result is false and *props keeps its old content.
    return reader && reader->outputProps(output, props);
}

QList<MediaStreamInfo> DeferredReader::streams() const
{
    const MediaReader* reader = m_ready;
    return reader ? reader->streams() : QList<MediaStreamInfo>();
}

MediaHeader DeferredReader::header() const
{
    const MediaReader* reader = m_ready;
    return reader ? reader->header() : MediaHeader();
}

QString DeferredReader::protocolName() const
{
    const MediaReader* reader = m_ready;
    return reader ? reader->protocolName() : QString();
}

int DeferredReader::start(qint64 position, qint64 context)
{
    MediaReader* reader = m_ready;
    return reader ? reader->start(position, context) : int(MediaResult::Unexpected);
}

int DeferredReader::stop()
{
    MediaReader* reader = m_ready;
    return reader ? reader->stop() : int(MediaResult::Unexpected);
}

int DeferredReader::pause()
{
    MediaReader* reader = m_ready;
    return reader ? reader->pause() : int(MediaResult::Unexpected);
}

int DeferredReader::resume()
{
    MediaReader* reader = m_ready;
    return reader ? reader->resume() : int(MediaResult::Unexpected);
}

int DeferredReader::close()
{
    MediaReader* reader = m_ready;
    // False tells the caller not to wait for a Closed report.
    return reader ? reader->close() : int(MediaResult::False);
}

int DeferredReader::bufferProgress() const
{
    const MediaReader* reader = m_ready;
    return reader ? reader->bufferProgress() : 0;
}
