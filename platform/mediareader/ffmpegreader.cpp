/*
 * Fronts one current session: an open checks its arguments, packs them with the buffering time
 * into a setup and hands a new session to launch, which retires the one before. Control calls and
 * queries take a shared copy of the current session under m_lock and call it after the lock is
 * released. Retired sessions wait in m_closing until their thread has finished, and are joined at
 * a later open or in the destructor.
 */
#include "ffmpegreader.h"

#include "ffmpegsession.h"

#include <QUrl>

FfmpegReader::FfmpegReader() = default;

FfmpegReader::~FfmpegReader()
{
    std::list<std::shared_ptr<FfmpegSession>> sessions;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        sessions.swap(m_closing);
        if (m_session)
            sessions.push_back(std::move(m_session));
    }
    // Silencing comes first so that closing makes no new reports. All sessions are asked to close
    // before the first join, so their shutdowns overlap instead of adding up.
    for (const auto& session : sessions) {
        session->silence();
        session->requestClose();
    }
    for (const auto& session : sessions)
        session->join();
}

void FfmpegReader::setBufferingTime(qint64 hundredNs)
{
    // Negative times count as zero. A session copies the value when it is created, so a change
    // affects later opens only.
    m_bufferingTime = qMax<qint64>(0, hundredNs);
}

void FfmpegReader::setEnableHttp(bool enable)
{
    m_httpFirst = enable;
}

void FfmpegReader::resetProtocolRollover()
{
    m_httpFirst = false;
}

QStringList FfmpegReader::candidateUrls(const QString& url, bool httpFirst)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    // With httpFirst an mms address gives mmsh, then mmst; without it, mmst, then mmsh.
    if (scheme == QLatin1String("mms")) {
        QUrl tunnelled(parsed);
        tunnelled.setScheme(QStringLiteral("mmsh"));
        QUrl direct(parsed);
        direct.setScheme(QStringLiteral("mmst"));
        const QString first = (httpFirst ? tunnelled : direct).toString(QUrl::FullyEncoded);
        const QString second = (httpFirst ? direct : tunnelled).toString(QUrl::FullyEncoded);
        return {first, second};
    }
    static const QStringList allowed = {"http", "https", "mmsh", "mmst", "rtsp"};
    if (!parsed.isValid() || parsed.host().isEmpty() || !allowed.contains(scheme))
        return {};
    // Other accepted addresses go on as typed, not re-encoded; an empty list makes open return
    // Refused.
    return {url};
}

int FfmpegReader::open(const QString& url, MediaReaderCallback* callback, qint64 context)
{
    if (url.trimmed().isEmpty() || !callback)
        return MediaResult::InvalidArg;
    FfmpegSession::Setup setup;
    setup.urls = candidateUrls(url.trimmed(), m_httpFirst);
    if (setup.urls.isEmpty())
        return MediaResult::Refused;
    setup.callback = callback;
    setup.context = context;
    setup.bufferingTime = m_bufferingTime;
    // Ok means only that the session was launched: whether the source opened comes later, with the
    // Opened report.
    return launch(std::make_shared<FfmpegSession>(setup));
}

int FfmpegReader::openStream(MediaByteStream* stream, MediaReaderCallback* callback, qint64 context)
{
    if (!stream || !callback)
        return MediaResult::InvalidArg;
    FfmpegSession::Setup setup;
    // The session adds its own reference to the stream and releases it when its thread ends.
    setup.stream = stream;
    setup.callback = callback;
    setup.context = context;
    setup.bufferingTime = m_bufferingTime;
    return launch(std::make_shared<FfmpegSession>(setup));
}

int FfmpegReader::launch(std::shared_ptr<FfmpegSession> session)
{
    // Must come before the lock below: it takes m_lock itself, and a std::mutex cannot be locked
    // twice by one thread.
    reapFinished();
    std::lock_guard<std::mutex> locker(m_lock);
    if (m_session) {
        // Only asks, without waiting, so the old session's Closed report can arrive after the new
        // one has begun.
        m_session->requestClose();
        m_closing.push_back(std::move(m_session));
    }
    m_session = std::move(session);
    m_session->begin();
    return MediaResult::Ok;
}

void FfmpegReader::reapFinished()
{
    std::list<std::shared_ptr<FfmpegSession>> done;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        for (auto it = m_closing.begin(); it != m_closing.end();) {
            if ((*it)->finished()) {
                // This copy keeps the session alive past the erase, so the join happens after
                // m_lock is released.
                done.push_back(*it);
                it = m_closing.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& session : done)
        session->join();
}

std::shared_ptr<FfmpegSession> FfmpegReader::current() const
{
    // The returned copy keeps the session alive for its caller even if another open replaces it
    // meanwhile.
    std::lock_guard<std::mutex> locker(m_lock);
    return m_session;
}

int FfmpegReader::outputCount() const
{
    const auto session = current();
    return session ? session->outputCount() : 0;
}

bool FfmpegReader::outputProps(int output, MediaOutput* props) const
{
    const auto session = current();
    return session && session->outputProps(output, props);
}

QList<MediaStreamInfo> FfmpegReader::streams() const
{
    const auto session = current();
    return session ? session->streams() : QList<MediaStreamInfo>();
}

MediaHeader FfmpegReader::header() const
{
    const auto session = current();
    return session ? session->header() : MediaHeader();
}

QString FfmpegReader::protocolName() const
{
    const auto session = current();
    return session ? session->protocolName() : QString();
}

template <typename Request> int FfmpegReader::withSession(Request request)
{
    const auto session = current();
    if (!session || session->closing())
        return MediaResult::Unexpected;
    // Requests are only noted for the session's thread, so Ok does not mean that they have been
    // carried out.
    request(*session);
    return MediaResult::Ok;
}

int FfmpegReader::start(qint64 position, qint64 context)
{
    return withSession(
        [&](FfmpegSession& session) { session.requestStart(qMax<qint64>(0, position), context); });
}

int FfmpegReader::stop()
{
    return withSession([](FfmpegSession& session) { session.requestStop(); });
}

int FfmpegReader::pause()
{
    return withSession([](FfmpegSession& session) { session.requestPause(true); });
}

int FfmpegReader::resume()
{
    return withSession([](FfmpegSession& session) { session.requestPause(false); });
}

int FfmpegReader::close()
{
    // A closed source keeps answering questions about itself until the next open.
    const auto session = current();
    if (!session || session->closing())
        return MediaResult::False;
    // The session stays in m_session, so a second close finds it closing and returns False.
    session->requestClose();
    return MediaResult::Ok;
}

int FfmpegReader::bufferProgress() const
{
    const auto session = current();
    return session ? session->bufferProgress() : 0;
}
