#include "cstreamplayerwin.h"

#include "apppaths.h"
#include "log.h"
#include "logcategories.h"
#include "myrostream.h"
#include "texthelpers.h"

cStreamPlayerWin::cStreamPlayerWin(QObject* parent) : cStreamPlayer(parent)
{
    connect(this, &cStreamPlayer::NextPlaylistItem, this, &cStreamPlayer::Start_NextEntry,
            Qt::QueuedConnection);
    connect(this, &cStreamPlayer::NewPlaylist, this, &cStreamPlayer::PlayPlaylist,
            Qt::QueuedConnection);
    m_audio = std::make_unique<CAudioPlay>(this);
    m_audio->Init();
}

cStreamPlayerWin::~cStreamPlayerWin()
{
    qCDebug(lcAudio).noquote() << QStringLiteral("cStreamPlayer::~cStreamTester ");
    // A recording still attached is finished, not lost.
    StopRecording();
    m_playing = false;
    // The reader ends before the callback goes: no report reaches a half-destroyed player.
    m_audio->setStreamPlayer(nullptr);
    m_audio->Close();
    m_audio->Cleanup();
    m_audio.reset();
    releaseStream();
    qCDebug(lcAudio).noquote() << QStringLiteral("cStreamTester gelöscht");
}

bool cStreamPlayerWin::PlayStream(const QString& address)
{
    qCDebug(lcAudio).noquote() << QStringLiteral("cStreamPlayer::PlayStream ") + urlForLog(address);
    setUrl(address);
    if (!m_audio)
        return false;
    const QString url = address.trimmed();
    bool opened = false;
    // A live stream through the own reader (quick first sound, titles); a whole file through
    // the reader's HTTP, which knows its length and seeks.
    if (!AppPaths::isScannerMode() && reconnectCount() == 0 && !playsFileUrl() &&
        url.startsWith(QLatin1String("http://")) && m_ownStreamOpens <= kMaxOwnStreamOpens)
        opened = openOwnStream(url);
    if (!opened) {
        // The reader connects by itself: the byte stream of the source before, and with it its
        // connection, is of no further use.
        releaseStream();
        m_openResult = m_audio->OpenUrl(url, nextContext());
        opened = m_openResult >= 0;
    }
    if (!opened) {
        qCDebug(lcAudio) << "cStreamPlayer::PlayStream failed" << m_openResult << urlForLog(url);
        m_audio->Close();
        releaseStream();
        return false;
    }
    reportStatus(PlayerStatus::Started);
    m_audio->Start(0, context());
    return true;
}

bool cStreamPlayerWin::openOwnStream(const QString& url)
{
    // A new context first: reports of the source still open are void from here on.
    const int context = nextContext();
    releaseStream();
    if (m_audio->isOpenAborted())
        return false;
    auto* own = new myROstream(m_audio.get());
    m_stream = own;
    connect(own, &myROstream::TitleChanged, this,
            [this](const QString& title) { SetTitle(title, QString()); });
    own->setContext(context);
    {
        QMutexLocker locker(&m_openingLock);
        m_openingStream = own;
    }
    // An abort from now on cancels the stream's wait for the server, too.
    const bool opened =
        !m_audio->isOpenAborted() && own->Open(url) >= 0 && m_audio->OpenStream(own, context) >= 0;
    {
        QMutexLocker locker(&m_openingLock);
        m_openingStream = nullptr;
    }
    if (!opened) {
        qCDebug(lcAudio) << "own stream failed" << urlForLog(url);
        releaseStream();
        return false;
    }
    ++m_ownStreamOpens;
    return true;
}

void cStreamPlayerWin::abortOpen()
{
    cStreamPlayer::abortOpen();
    QMutexLocker locker(&m_openingLock);
    if (m_openingStream)
        m_openingStream->cancel();
}

void cStreamPlayerWin::StopPlaying()
{
    m_playing = false;
    if (m_audio) {
        m_audio->Close();
        m_audio->allowOpens();
    }
    releaseStream();
}

void cStreamPlayerWin::PausePlaying()
{
    if (m_audio)
        m_audio->Pause();
}

void cStreamPlayerWin::ResumePlaying()
{
    if (m_audio)
        m_audio->Resume();
}
