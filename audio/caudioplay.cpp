/*
 * Feeds audio from a media reader to a list of output sinks, or lets the sinks play a local file
 * themselves. Init() makes the reader; opening then blocks until OnStatus() delivers a report,
 * after which the header is read, an output chosen and the sinks initialised. Samples and packets
 * go through writeToDevices(), which calls the sinks without holding m_devicesMutex. That mutex
 * guards the sink list and the marks of a running write; m_handOverLock guards a requested sink
 * exchange and, where both are held, is taken second. m_eventLock guards the single report slot.
 */
#include "caudioplay.h"

#include "apppaths.h"
#include "database.h"
#include "logcategories.h"

#include <QDeadlineTimer>

#include <system_error>

namespace
{
// Reader times count in units of 100 ns; dividing by this gives whole seconds.
constexpr qint64 kHundredNsPerSecond = 10'000'000;
constexpr int kMaxTextLength = 1023;

// Just these reports reach the slot that waitForReport() reads. An Error report, for one, does not
// end a wait.
bool endsWait(ReaderStatus status)
{
    return status == ReaderStatus::Opened || status == ReaderStatus::Stopped ||
           status == ReaderStatus::Closed;
}
} // namespace

CAudioPlay::CAudioPlay(cAudioPlayReports* streamPlayer) : m_streamPlayer(streamPlayer) {}

CAudioPlay::~CAudioPlay()
{
    // The player is detached first, so nothing below reports to it. The hand-over thread must be
    // joined before the members it uses go, and Close() still needs the reader that Cleanup()
    // destroys.
    setStreamPlayer(nullptr);
    joinHandOver();
    Close();
    Cleanup();
}

void CAudioPlay::setStreamPlayer(cAudioPlayReports* streamPlayer)
{
    // A hand-over reports under the same lock: none reaches a player once it is replaced.
    std::lock_guard<std::mutex> locker(m_handOverLock);
    m_streamPlayer = streamPlayer;
}

PcmFormat CAudioPlay::format() const
{
    std::lock_guard<std::mutex> locker(m_formatLock);
    return m_format;
}

QString CAudioPlay::codecName(MediaCodec codec)
{
    switch (codec) {
    case MediaCodec::WmaV9:
        return QStringLiteral("Windows Media Audio V9");
    case MediaCodec::WmaLossless:
        return QStringLiteral("Windows Media Audio V9 (Lossless Mode)");
    case MediaCodec::WmaV8:
        return QStringLiteral("Windows Media Audio V7/V8");
    case MediaCodec::WmaVoice:
        return QStringLiteral("Windows Media Speech Codec V9");
    case MediaCodec::AcelpNet:
        return QStringLiteral("ACELP.net");
    case MediaCodec::Mp3:
        return QStringLiteral("mpeg1 layer 3 - MP3");
    case MediaCodec::Other:
        break;
    }
    return QStringLiteral("-- nicht erkannt --");
}

// A second call with a reader in place changes nothing. A failed one also empties the sink list,
// through Cleanup().
int CAudioPlay::Init()
{
    if (m_reader)
        return MediaResult::Ok;
    m_started = false;
    m_reader = MediaReader::create();
    if (!m_reader) {
        Cleanup();
        return MediaResult::Fail;
    }
    Database* database = Database::instance();
    qint64 buffering = 30'000'000;
    // Scanner mode takes precedence: the big-cache setting is not even read then.
    if (AppPaths::isScannerMode())
        buffering = 10'000'000;
    else if (database->getSysValBool(QStringLiteral("CFG_Channel_Use_Big_Cache")))
        buffering = 200'000'000;
    m_reader->setBufferingTime(buffering);
    if (database->getSysValBool(QStringLiteral("CFG_Channel_Use_HTTP_Stream")))
        m_reader->setEnableHttp(true);
    else
        m_reader->resetProtocolRollover();
    return MediaResult::Ok;
}

void CAudioPlay::resetEvent()
{
    std::lock_guard<std::mutex> locker(m_eventLock);
    m_event.reset();
}

// Takes the report out of the slot, so each is seen by one wait. Returns nothing on timeout or, if
// abortable, on an abort; a report already in the slot is returned even then. The slot holds one
// report, and a newer one replaces an older one not yet taken.
std::optional<ReaderStatus> CAudioPlay::waitForReport(int limitMs, bool abortable)
{
    std::unique_lock<std::mutex> locker(m_eventLock);
    m_eventWake.wait_for(locker, std::chrono::milliseconds(qMax(limitMs, 0)),
                         [&] { return m_event.has_value() || (abortable && m_openAborted); });
    if (!m_event)
        return std::nullopt;
    const ReaderStatus status = *m_event;
    m_event.reset();
    return status;
}

// The flag stays set, so later opens fail too until allowOpens() clears it. It is set under the
// lock so that a wait cannot miss it between its test and its sleep.
void CAudioPlay::abortOpen()
{
    std::lock_guard<std::mutex> locker(m_eventLock);
    m_openAborted = true;
    m_eventWake.notify_all();
}

void CAudioPlay::allowOpens()
{
    std::lock_guard<std::mutex> locker(m_eventLock);
    m_openAborted = false;
}

int CAudioPlay::OpenUrl(const QString& url, int context)
{
    m_fileMode = false;
    // Only a null string is refused here; an empty one goes on to the reader.
    if (url.isNull())
        return MediaResult::InvalidArg;
    return open([&] { return m_reader->open(url, this, context); });
}

int CAudioPlay::OpenStream(MediaByteStream* stream, int context)
{
    m_fileMode = false;
    if (!stream)
        return MediaResult::InvalidArg;
    return open([&] { return m_reader->openStream(stream, this, context); });
}

// Common path for addresses and streams; openReader makes the one call that differs. A negative
// result means failure, and the reader is then closed again.
int CAudioPlay::open(const std::function<int()>& openReader)
{
    if (!m_reader)
        return MediaResult::Unexpected;
    resetEvent();
    Close();
    m_started = false;
    // Tested after Close(), which can block for a while: an abort made in that time still prevents
    // the open.
    if (m_openAborted)
        return MediaResult::Fail;
    const int result = openReader();
    if (result < 0) {
        Close();
        return result;
    }
    return finishOpen();
}

// Turns the awaited report into a result: none gives Timeout, Stopped or Closed gives Fail, and
// Opened gives the code that came with it, which may itself be negative.
int CAudioPlay::finishOpen()
{
    const std::optional<ReaderStatus> status = waitForReport(kOpenWaitMs, true);
    int result = m_openAborted ? MediaResult::Fail : MediaResult::Timeout;
    if (status)
        result = *status == ReaderStatus::Opened ? m_lastResult.load() : MediaResult::Fail;
    // An abort can arrive together with the Opened report; it wins over the successful result.
    if (m_openAborted)
        result = MediaResult::Fail;
    if (result >= 0) {
        // Sets m_duration and m_isBroadcast, which the log line below reads. A duration of
        // 2,150,000,000 is logged as 215 s.
        readHeader();
        if (!m_isBroadcast && m_duration > 0)
            qCDebug(lcAudio, "CAudioPlay: length %llu s",
                    m_duration.load() / quint64(kHundredNsPerSecond));
        result = selectOutput();
    }
    if (result < 0) {
        Close();
        return result;
    }
    const PcmFormat pcm = format();
    {
        QMutexLocker locker(&m_devicesMutex);
        for (cOutputDevice* device : qAsConst(m_devices)) {
            // Init() must not run while the delivery thread is inside this sink's Write.
            waitForWrite(device, locker);
            device->Init(&pcm);
        }
        m_formatKnown = true; // under the mutex: a sink swapped in later is initialised then
    }
    return result;
}

// Takes the first output that carries audio. OnSample() and OnPacket() drop what comes for another
// number, and without an audio output the open fails.
int CAudioPlay::selectOutput()
{
    const int count = m_reader->outputCount();
    for (int output = 0; output < count; ++output) {
        MediaOutput props;
        if (m_reader->outputProps(output, &props) && props.audio) {
            m_audioOutput = output;
            std::lock_guard<std::mutex> locker(m_formatLock);
            m_format = PcmFormat::make(props.format.samplesPerSec, props.format.channels,
                                       props.format.bitsPerSample);
            return MediaResult::Ok;
        }
    }
    return MediaResult::Unexpected;
}

void CAudioPlay::readHeader()
{
    // Read once into a local, so the null test and the calls use the same pointer even if the
    // player is replaced meanwhile.
    cAudioPlayReports* player = m_streamPlayer;
    qCDebug(lcAudio) << "protocol" << m_reader->protocolName();
    const QList<MediaStreamInfo> streams = m_reader->streams();
    for (const MediaStreamInfo& stream : streams) {
        if (stream.type != MediaStreamInfo::Type::Audio)
            continue;
        if (player) {
            // 128000 bit/s is reported as 128. With several audio streams the last one's values
            // remain.
            player->setReaderBitrate(int(stream.bitrate / 1000));
            player->setReaderCodec(codecName(stream.codec));
        }
    }
    // Stops at the first audio output, the same choice selectOutput() makes.
    for (int output = 0; player && output < m_reader->outputCount(); ++output) {
        MediaOutput props;
        if (m_reader->outputProps(output, &props) && props.audio) {
            player->setReaderFormat(props.format.channels, int(props.format.samplesPerSec),
                                    int(props.format.avgBytesPerSec()));
            break;
        }
    }

    const MediaHeader header = m_reader->header();
    // Missing header values count as no broadcast, length 0 and not seekable; with length 0
    // reportTime() sets no upper limit.
    m_isBroadcast = header.broadcast.value_or(false);
    m_duration = header.duration.value_or(0);
    QString title = QStringLiteral(" ");
    QString author;
    // With neither field present the title stays a single space. With an author alone the title
    // becomes empty.
    if (header.title || header.author) {
        title = header.title.value_or(QString()).left(kMaxTextLength);
        author = header.author.value_or(QString()).left(kMaxTextLength);
    }
    if (player)
        player->SetTitle(title, author);
    m_seekable = header.seekable.value_or(false);
}

int CAudioPlay::OpenLocalFile(const QString& path)
{
    if (path.isEmpty())
        return MediaResult::InvalidArg;
    resetEvent();
    Close();
    m_started = false;
    if (m_openAborted)
        return MediaResult::Fail;
    cAudioPlayReports* player = m_streamPlayer;
    int result = MediaResult::Unexpected; // no sink to play it
    {
        QMutexLocker locker(&m_devicesMutex);
        for (cOutputDevice* device : qAsConst(m_devices)) {
            waitForWrite(device, locker);
            device->SetStreamPlayer(player ? player->streamPlayer() : nullptr);
            // One failing sink decides the result: a success replaces only the initial Unexpected,
            // so failure then success, or success then failure, both end as NotFound.
            if (device->OpenFile(path) != 0)
                result = MediaResult::NotFound;
            else if (result == MediaResult::Unexpected)
                result = MediaResult::Ok;
        }
    }
    // The sinks read the file themselves: no decoded format for sinks added later.
    m_formatKnown = false;
    if (result < 0) {
        Close();
        m_fileMode = false;
        return result;
    }
    // From here Start(), Pause(), Resume(), StopReader() and Close() address the first sink
    // instead of the reader.
    m_fileMode = true;
    return result;
}

// The mutex is released on return, so the sink must stay alive while the caller uses it.
cOutputDevice* CAudioPlay::firstDevice()
{
    QMutexLocker locker(&m_devicesMutex);
    return m_devices.isEmpty() ? nullptr : m_devices.first();
}

int CAudioPlay::Start(qint64 position, int context)
{
    // Stays false until the reader reports Started or BufferingStop.
    m_started = false;
    if (m_fileMode) {
        cOutputDevice* device = firstDevice();
        return device ? device->PlayFile(position, context) : MediaResult::Ok;
    }
    if (!m_reader)
        return MediaResult::Unexpected;
    return m_reader->start(position, context);
}

// Keeps the choice between sink and reader in one place for stop, pause and resume. File mode
// without a sink counts as success; a missing reader outside file mode is an error.
int CAudioPlay::control(int (cOutputDevice::*deviceCall)(), int (MediaReader::*readerCall)())
{
    if (m_fileMode) {
        cOutputDevice* device = firstDevice();
        return device ? (device->*deviceCall)() : MediaResult::Ok;
    }
    return m_reader ? (m_reader.get()->*readerCall)() : MediaResult::Unexpected;
}

int CAudioPlay::StopReader()
{
    return control(&cOutputDevice::Stop, &MediaReader::stop);
}

int CAudioPlay::Pause()
{
    return control(&cOutputDevice::Pause, &MediaReader::pause);
}

int CAudioPlay::Resume()
{
    return control(&cOutputDevice::Resume, &MediaReader::resume);
}

int CAudioPlay::Close()
{
    if (m_fileMode) {
        if (cOutputDevice* device = firstDevice())
            device->Stop();
    } else if (m_reader) {
        // Nothing open: nothing to close, the sinks stay as they are.
        const int result = m_reader->close();
        // A negative result is passed on as an error, another value than Ok counts as nothing to
        // close. Either way the sinks are not touched.
        if (result != MediaResult::Ok)
            return result < 0 ? result : MediaResult::Ok;
        {
            // A Write blocked in a sink would hold the reader back from closing.
            QMutexLocker locker(&m_devicesMutex);
            if (m_writing)
                m_writing->AbortWrite();
        }
        // Wait for this close's report; earlier open or stop reports do not count.
        const QDeadlineTimer deadline(kCloseWaitMs);
        // Each pass gets only what is left of the one deadline, so a run of other reports cannot
        // stretch the wait.
        for (;;) {
            const std::optional<ReaderStatus> status =
                waitForReport(int(deadline.remainingTime()), false);
            if (!status || *status == ReaderStatus::Closed)
                break;
        }
    }
    cAudioPlayReports* player = m_streamPlayer;
    // During a recording the sinks stay initialised and m_formatKnown stays set, so the recording
    // survives a change of source.
    if (player && player->isRecording())
        return MediaResult::Ok;
    {
        QMutexLocker locker(&m_devicesMutex);
        for (cOutputDevice* device : qAsConst(m_devices)) {
            waitForWrite(device, locker);
            device->DeInit();
        }
    }
    m_formatKnown = false;
    return MediaResult::Ok;
}

void CAudioPlay::AddDevice(cOutputDevice* device)
{
    if (!device)
        return;
    {
        // The hand-over under way puts it in its place.
        std::lock_guard<std::mutex> locker(m_handOverLock);
        if (m_handOverAsked && m_handOver.to == device)
            return;
    }
    {
        // A sink attached already (a recorder that took over from the loudspeaker) stays once.
        QMutexLocker locker(&m_devicesMutex);
        if (m_devices.contains(device))
            return;
    }
    // Initialised before it joins the list, because from then on a sample may reach it. With no
    // known format finishOpen() does it later.
    if (m_formatKnown) {
        const PcmFormat pcm = format();
        device->Init(&pcm);
    }
    QMutexLocker locker(&m_devicesMutex);
    m_devices.append(device);
}

void CAudioPlay::RemoveDevice(cOutputDevice* device)
{
    if (!device)
        return;
    // A hand-over still running could put the sink back into the list or still be using it.
    waitForHandOver(device);
    {
        QMutexLocker locker(&m_devicesMutex);
        // Removed before waiting: writeToDevices() checks the list ahead of each write, so no new
        // Write can start once the current one ends.
        m_devices.removeAll(device);
        waitForWrite(device, locker);
    }
    // Out of the list and no Write under way: nothing reaches it any more.
    device->DeInit();
}

// Exchanges one sink for another on a thread of its own. A null source just adds the target, a
// null target just removes the source. An earlier hand-over is finished first, so the caller may
// block here.
void CAudioPlay::handOverDevice(cOutputDevice* from, cOutputDevice* to)
{
    if (from == to)
        return;
    joinHandOver();
    {
        std::lock_guard<std::mutex> locker(m_handOverLock);
        // Two copies: the exchange itself empties m_handOver, while m_handOverRunning stays until
        // the old sink is shut down, for isHandingOver() and waitForHandOver().
        m_handOver = m_handOverRunning = {from, to};
        m_handOverAsked = true;
    }
    try {
        m_handOverThread = std::thread(&CAudioPlay::runHandOver, this, from);
    } catch (const std::system_error& e) {
        qCDebug(lcAudio) << "CAudioPlay: no thread for the hand-over:" << e.what();
        runHandOver(from);
    }
}

bool CAudioPlay::isHandingOver() const
{
    std::lock_guard<std::mutex> locker(m_handOverLock);
    return m_handOverRunning.from || m_handOverRunning.to;
}

void CAudioPlay::runHandOver(cOutputDevice* from)
{
    {
        QMutexLocker locker(&m_devicesMutex);
        // The delivery thread swaps them once its sample is through; between samples it is
        // done here.
        QDeadlineTimer deadline(kHandOverWaitMs);
        // Ends when the delivery thread has made the exchange or no sample is under way. In the
        // second case the request is still open and is carried out below.
        while (m_handOverAsked && m_delivering) {
            if (!m_sampleDone.wait(&m_devicesMutex, deadline)) {
                if (m_writing == from) {
                    qCDebug(lcAudio) << "CAudioPlay: the sink handed over takes no sample; it "
                                        "is dropped";
                    from->AbortWrite();
                }
                deadline.setRemainingTime(kHandOverWaitMs);
            }
        }
        if (m_handOverAsked)
            handOverLocked();
    }
    // Done without the mutex: the old sink has left the list, and a slow shutdown does not hold up
    // delivery to the new one.
    if (from)
        from->DeInit();
    // Held during the player's callback as well. The mutex is not recursive, so
    // devicesHandedOver() must not call isHandingOver(), setStreamPlayer() or AddDevice()
    // directly.
    std::lock_guard<std::mutex> locker(m_handOverLock);
    m_handOverRunning = HandOver();
    m_handOverEnded.notify_all();
    if (cAudioPlayReports* player = m_streamPlayer)
        player->devicesHandedOver();
}

void CAudioPlay::joinHandOver()
{
    // Needed before a new thread is assigned: overwriting or destroying a joinable std::thread
    // ends the program.
    if (m_handOverThread.joinable())
        m_handOverThread.join();
}

void CAudioPlay::waitForHandOver(const cOutputDevice* device)
{
    std::unique_lock<std::mutex> locker(m_handOverLock);
    m_handOverEnded.wait(locker, [this, device] {
        return m_handOverRunning.from != device && m_handOverRunning.to != device;
    });
}

// Call with m_devicesMutex held. It runs on the delivery thread or the hand-over thread, whichever
// gets there first; clearing the request under the lock keeps the other from repeating it.
void CAudioPlay::handOverLocked()
{
    HandOver handOver;
    {
        std::lock_guard<std::mutex> locker(m_handOverLock);
        handOver = std::exchange(m_handOver, HandOver());
        m_handOverAsked = false;
    }
    const int at = handOver.from ? int(m_devices.indexOf(handOver.from)) : -1;
    if (!handOver.to) {
        if (at >= 0)
            m_devices.removeAt(at);
        return;
    }
    if (m_formatKnown && !handOver.to->IsOpen()) {
        const PcmFormat pcm = format();
        handOver.to->Init(&pcm);
    }
    // The source is not in the list, so there is no place to inherit and no queued audio to move:
    // the target is appended unless already there.
    if (at < 0) {
        if (!m_devices.contains(handOver.to))
            m_devices.append(handOver.to);
        return;
    }
    // Under the mutex: no sample of the source may overtake the queued ones.
    const quint32 output = quint32(qMax(0, int(m_audioOutput)));
    for (const QueuedAudio& audio : handOver.from->TakeUnplayed())
        handOver.to->Write(output, audio.sampleTime, audio.sampleDuration, 0,
                           reinterpret_cast<const uchar*>(audio.pcm.constData()),
                           quint32(audio.pcm.size()));
    // The target may already be listed, and removing it shifts the rest, so the source is looked
    // up again. With the target at 0 and the source at 1, the source moves to 0 and the earlier
    // index would lie past the end.
    m_devices.removeAll(handOver.to);
    m_devices[m_devices.indexOf(handOver.from)] = handOver.to;
}

// The locker parameter shows that the caller holds m_devicesMutex; the wait releases it so that
// the write can finish. Not for use from within the sink's own Write, which would wait for itself.
void CAudioPlay::waitForWrite(cOutputDevice* device, QMutexLocker<QMutex>&)
{
    if (m_writing != device)
        return;
    device->AbortWrite();
    while (m_writing == device)
        m_writeDone.wait(&m_devicesMutex);
}

int CAudioPlay::GetBufferProgress() const
{
    return m_reader ? m_reader->bufferProgress() : -1;
}

void CAudioPlay::Cleanup()
{
    // The reader goes first, then the list. The sinks are merely forgotten here, not deleted.
    m_reader.reset();
    m_formatKnown = false;
    QMutexLocker locker(&m_devicesMutex);
    m_devices.clear();
}

void CAudioPlay::OnStatus(ReaderStatus status, int result, qint64 context)
{
    m_lastStatus = int(status);
    if (cAudioPlayReports* player = m_streamPlayer)
        player->OnReaderStatus(int(context), int(status));

    switch (status) {
    case ReaderStatus::Error:
    case ReaderStatus::EndOfFile:
    case ReaderStatus::MissingCodec:
        m_stopped = true;
        break;
    case ReaderStatus::BufferingStop:
        m_started = true;
        break;
    case ReaderStatus::Started:
        m_stopped = false;
        m_started = true;
        break;
    case ReaderStatus::NewMetadata:
        // Metadata can change during playback, so the title and stream details are passed to the
        // player again.
        readHeader();
        break;
    case ReaderStatus::SourceSwitch:
        m_reader->start(0, context);
        break;
    default:
        break;
    }
    if (endsWait(status)) {
        std::lock_guard<std::mutex> locker(m_eventLock);
        // Stored before the report and under the same lock, so a woken finishOpen() finds the code
        // that belongs to it.
        m_lastResult = result;
        m_event = status;
        m_eventWake.notify_all();
    }
}

void CAudioPlay::OnBufferProgress(int percent, qint64 context)
{
    if (cAudioPlayReports* player = m_streamPlayer)
        player->readerBufferProgress(int(context), percent);
}

// Offers one sample or packet to each sink that wants it. m_delivering covers the whole round and
// holds off an exchange from the hand-over thread; m_writing names the sink being written to, for
// waitForWrite().
template <typename Wants, typename Write> void CAudioPlay::writeToDevices(Wants wants, Write write)
{
    // Each Write runs without the mutex; a sink removed meanwhile is skipped.
    QMutexLocker locker(&m_devicesMutex);
    if (m_handOverAsked)
        handOverLocked();
    m_delivering = true;
    // A copy, because the list may change while the mutex is released for a write.
    const QList<cOutputDevice*> devices = m_devices;
    for (cOutputDevice* device : devices) {
        if (!m_devices.contains(device) || !wants(device))
            continue;
        m_writing = device;
        locker.unlock();
        write(device);
        locker.relock();
        // Cleared with the mutex held again, so a thread in waitForWrite() cannot miss the change.
        m_writing = nullptr;
        m_writeDone.wakeAll();
    }
    m_delivering = false;
    // A hand-over asked for meanwhile is done before the next sample.
    if (m_handOverAsked) {
        // Wakes runHandOver(), which then finds the request done and goes on to shut down the old
        // sink.
        handOverLocked();
        m_sampleDone.wakeAll();
    }
}

void CAudioPlay::reportTime(qint64 time)
{
    // Broadcasts and sources of unknown length give 0, which means no limit. A time of 125,000,000
    // is second 12; with a total of 10 it is reported as 10.
    const quint64 total = m_isBroadcast ? 0 : m_duration / kHundredNsPerSecond;
    // The length is an estimate from the header: the time stops there.
    quint64 second = quint64(qMax<qint64>(time, 0)) / kHundredNsPerSecond;
    if (total > 0)
        second = qMin(second, total);
    // Samples within the same second are not reported again; exchange() stores the new second and
    // returns the old one in a single step.
    if (second != m_lastSecond.exchange(second)) {
        if (cAudioPlayReports* player = m_streamPlayer)
            player->readerTimeChanged(int(second), int(total));
    }
}

void CAudioPlay::OnSeek(qint64 position, qint64)
{
    if (m_audioOutput >= 0)
        reportTime(position);
}

void CAudioPlay::OnSample(quint32 output, qint64 sampleTime, qint64 sampleDuration, quint32 flags,
                          const uchar* data, quint32 length, qint64)
{
    if (int(output) != m_audioOutput)
        return;
    // Reported before the writes, since a sink may block in Write.
    reportTime(sampleTime);
    writeToDevices([](cOutputDevice*) { return true; },
                   [&](cOutputDevice* device) {
                       device->Write(output, sampleTime, sampleDuration, flags, data, length);
                   });
}

void CAudioPlay::OnPacket(quint32 output, const MediaPacket& packet, qint64)
{
    if (int(output) != m_audioOutput)
        return;
    // Only sinks that ask for packets get them. The time is not reported here; OnSample() and
    // OnSeek() do that.
    writeToDevices([](cOutputDevice* device) { return device->TakesPackets(); },
                   [&](cOutputDevice* device) { device->WritePacket(output, packet); });
}
