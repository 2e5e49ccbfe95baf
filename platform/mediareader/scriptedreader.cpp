/*
 * Plays prepared steps to a callback from a thread of its own, while the control calls only record
 * themselves, change state and queue jobs. open and start queue lists of steps, stop and close
 * queue single reports, and run() takes them in order. Each queued job raises m_generation, by
 * which a replay under way notices that it must give way. m_lock guards the state shared by both
 * sides and is released before a callback is invoked, so a callback may call back into the reader.
 */
#include "scriptedreader.h"

#include <chrono>

ScriptedReader::Step ScriptedReader::Step::report(ReaderStatus status, int result)
{
    Step step;
    step.kind = Kind::Report;
    step.status = status;
    step.result = result;
    return step;
}

ScriptedReader::Step ScriptedReader::Step::sample(quint32 output, qint64 time, qint64 duration,
                                                  const QByteArray& data)
{
    Step step;
    step.kind = Kind::Sample;
    step.output = output;
    step.time = time;
    step.duration = duration;
    step.data = data;
    return step;
}

ScriptedReader::Step ScriptedReader::Step::wait(int ms)
{
    Step step;
    step.kind = Kind::Wait;
    step.waitMs = ms;
    return step;
}

ScriptedReader::ScriptedReader(Script script) : m_script(std::move(script))
{
    // Started in the body, when every member that run() uses has been constructed.
    m_thread = std::thread([this] { run(); });
}

ScriptedReader::~ScriptedReader()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_quit = true;
        // Ends a replay that is paused or inside a Wait step; m_quit alone is looked at only
        // between jobs. Jobs still queued are dropped unreported.
        ++m_generation;
        m_wake.notify_all();
    }
    m_thread.join();
    if (m_stream)
        m_stream->Release();
}

QStringList ScriptedReader::calls() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return m_calls;
}

// Takes m_lock itself, and the mutex is not recursive, so callers must not hold it. Calls are
// recorded before their arguments are checked; rejected ones appear in the list too.
void ScriptedReader::record(const QString& call)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_calls.append(call);
}

void ScriptedReader::setBufferingTime(qint64 hundredNs)
{
    record(QStringLiteral("bufferingTime %1").arg(hundredNs));
}

void ScriptedReader::setEnableHttp(bool enable)
{
    record(QStringLiteral("enableHttp %1").arg(enable ? 1 : 0));
}

void ScriptedReader::resetProtocolRollover()
{
    // Recorded exactly like setEnableHttp(false), so the list does not tell the two apart.
    record(QStringLiteral("enableHttp 0"));
}

int ScriptedReader::open(const QString& url, MediaReaderCallback* callback, qint64 context)
{
    record(QStringLiteral("open ") + url);
    if (url.isEmpty() || !callback)
        return MediaResult::InvalidArg;
    return beginOpen(callback, context);
}

int ScriptedReader::openStream(MediaByteStream* stream, MediaReaderCallback* callback,
                               qint64 context)
{
    record(QStringLiteral("openStream"));
    if (!stream || !callback)
        return MediaResult::InvalidArg;
    const int result = beginOpen(callback, context);
    if (result >= 0) {
        // The new reference is taken before the held one is released, so opening the same stream
        // again cannot drop its count to zero in between.
        stream->AddRef();
        std::lock_guard<std::mutex> locker(m_lock);
        if (m_stream)
            m_stream->Release();
        m_stream = stream;
    }
    return result;
}

int ScriptedReader::beginOpen(MediaReaderCallback* callback, qint64 context)
{
    // A negative openResult is the whole outcome: nothing is queued, no report follows, and the
    // open state stays as it was.
    if (m_script.openResult < 0)
        return m_script.openResult;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_callback = callback;
        m_context = context;
        m_open = true;
        m_paused = false;
    }
    post(Job::Replay, m_script.onOpen);
    return MediaResult::Ok;
}

int ScriptedReader::outputCount() const
{
    return int(m_script.outputs.size());
}

bool ScriptedReader::outputProps(int output, MediaOutput* props) const
{
    if (output < 0 || output >= m_script.outputs.size() || !props)
        return false;
    *props = m_script.outputs.at(output);
    return true;
}

QList<MediaStreamInfo> ScriptedReader::streams() const
{
    return m_script.streams;
}

MediaHeader ScriptedReader::header() const
{
    return m_script.header;
}

QString ScriptedReader::protocolName() const
{
    return m_script.protocol;
}

int ScriptedReader::start(qint64 position, qint64 context)
{
    // The position is only recorded; the same onStart steps are replayed whatever it is.
    record(QStringLiteral("start %1").arg(position));
    {
        std::lock_guard<std::mutex> locker(m_lock);
        if (!m_open)
            return MediaResult::Unexpected;
        m_context = context;
        m_paused = false;
    }
    post(Job::Replay, m_script.onStart);
    return MediaResult::Ok;
}

int ScriptedReader::stop()
{
    record(QStringLiteral("stop"));
    // Queued even when nothing is open. Before the first open there is no callback, and report()
    // drops it.
    post(Job::Stopped);
    return MediaResult::Ok;
}

int ScriptedReader::pause()
{
    record(QStringLiteral("pause"));
    std::lock_guard<std::mutex> locker(m_lock);
    // Needs no wake-up: a replay checks the flag before its next step. A Wait step already running
    // still ends on time, and the step after it is held back.
    m_paused = true;
    return MediaResult::Ok;
}

int ScriptedReader::resume()
{
    record(QStringLiteral("resume"));
    std::lock_guard<std::mutex> locker(m_lock);
    m_paused = false;
    m_wake.notify_all();
    return MediaResult::Ok;
}

int ScriptedReader::close()
{
    record(QStringLiteral("close"));
    {
        std::lock_guard<std::mutex> locker(m_lock);
        // A second close() ends here, so one open source yields no more than one Closed.
        if (!m_open)
            return MediaResult::False;
        m_open = false;
        m_paused = false;
    }
    post(Job::Closed);
    return MediaResult::Ok;
}

int ScriptedReader::bufferProgress() const
{
    return 100;
}

void ScriptedReader::post(Job job, QList<Step> steps)
{
    std::lock_guard<std::mutex> locker(m_lock);
    m_jobs.emplace_back(job, std::move(steps));
    // Raised under the same lock as the append, so an interrupted replay returns to run() with the
    // newer job already in the queue.
    ++m_generation;
    m_wake.notify_all();
}

void ScriptedReader::report(ReaderStatus status, int result)
{
    MediaReaderCallback* callback;
    qint64 context;
    {
        // Copies both values under the lock and calls without it. The callback is not owned and
        // must stay valid as long as reports can come.
        std::lock_guard<std::mutex> locker(m_lock);
        callback = m_callback;
        context = m_context;
    }
    if (callback)
        callback->OnStatus(status, result, context);
}

void ScriptedReader::run()
{
    for (;;) {
        std::pair<Job, QList<Step>> job;
        quint64 generation;
        {
            std::unique_lock<std::mutex> locker(m_lock);
            m_wake.wait(locker, [this] { return m_quit || !m_jobs.empty(); });
            // Checked before the queue, so quitting wins over waiting jobs.
            if (m_quit)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Read when the job is taken, not when it was posted; only later jobs interrupt it. If
            // open and start raise the value to 1 and 2 before the thread wakes, the onOpen steps
            // run with 2 to their end, then onStart follows.
            generation = m_generation;
        }
        switch (job.first) {
        case Job::Replay:
            replay(job.second, generation);
            break;
        case Job::Stopped:
            report(ReaderStatus::Stopped, MediaResult::Ok);
            break;
        case Job::Closed: {
            report(ReaderStatus::Closed, MediaResult::Ok);
            std::lock_guard<std::mutex> locker(m_lock);
            if (m_stream)
                m_stream->Release();
            m_stream = nullptr;
            break;
        }
        }
    }
}

bool ScriptedReader::replay(const QList<Step>& steps, quint64 generation)
{
    for (const Step& step : steps) {
        MediaReaderCallback* callback;
        qint64 context;
        {
            std::unique_lock<std::mutex> locker(m_lock);
            // A paused replay sleeps here until resume() or a newer job. The generation is tested
            // again afterwards, since an overtaken replay must not deliver another step.
            m_wake.wait(locker, [&] { return !m_paused || m_generation != generation; });
            if (m_generation != generation)
                return false;
            if (step.kind == Step::Kind::Wait) {
                // wait_for returns the predicate's value: false when the time ran out, true when a
                // newer job cut the wait short. wait(500) followed by close() after 100 ms thus
                // ends at about 100 ms.
                const bool interrupted =
                    m_wake.wait_for(locker, std::chrono::milliseconds(step.waitMs),
                                    [&] { return m_generation != generation; });
                if (interrupted)
                    return false;
                continue;
            }
            // Fetched anew for each step, so reports carry the context of the latest open or
            // start.
            callback = m_callback;
            context = m_context;
        }
        if (!callback)
            continue;
        if (step.kind == Step::Kind::Report)
            callback->OnStatus(step.status, step.result, context);
        else
            callback->OnSample(step.output, step.time, step.duration, 0,
                               reinterpret_cast<const uchar*>(step.data.constData()),
                               quint32(step.data.size()), context);
    }
    return true;
}
