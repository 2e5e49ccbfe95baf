#include "cwavoutput.h"

#include "csoundfile.h"
#include "database.h"
#include "logcategories.h"

#include <QDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace
{
// Longest wait for the device to return a buffer before the sink gives up on it: a device
// that stalls must not hang the reader or a close.
const int kStallMs = 5000;
// Buffers of a local file pushed at once when it starts.
const int kFirstFileBuffers = 4;
// Local file buffers are refilled while fewer than this many are queued.
const int kFileRefillBelow = 5;

// One heap block per buffer: the device's header, what is known of its sound, then its data as
// it goes to the device and as it came (the equaliser and the volume change the first).
struct BlockHeader {
    WaveOutBuffer buffer; // first: the device hands back its address
    cWavOutputDsp::Levels levels;
    qint64 sampleTime = 0;
    qint64 sampleDuration = 0;
    quint32 capacity = 0; // bytes of data the block can hold, and as many for the copy
};

BlockHeader* header(WaveOutBuffer* buffer)
{
    return reinterpret_cast<BlockHeader*>(buffer);
}

char* dataOf(WaveOutBuffer* buffer)
{
    return reinterpret_cast<char*>(header(buffer) + 1);
}

char* sourceOf(WaveOutBuffer* buffer)
{
    return dataOf(buffer) + header(buffer)->capacity;
}
} // namespace

// Keeps the blocks the device returned for the next buffers: a stream's buffers are alike, and
// a block taken from the heap on the decoder's thread and given back on the device's costs
// both threads a search of the heap for every buffer.
class WaveBlockPool
{
public:
    ~WaveBlockPool()
    {
        for (WaveOutBuffer* block : m_free)
            std::free(header(block));
    }

    // A block for length bytes; null when the heap has none.
    WaveOutBuffer* take(quint32 length)
    {
        WaveOutBuffer* block = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            const auto fits = std::find_if(m_free.begin(), m_free.end(), [length](auto* free) {
                return header(free)->capacity >= length;
            });
            if (fits != m_free.end()) {
                block = *fits;
                m_free.erase(fits);
            }
        }
        if (!block) {
            void* memory = std::malloc(sizeof(BlockHeader) + 2 * std::size_t(length));
            if (!memory)
                return nullptr;
            block = &(new (memory) BlockHeader)->buffer;
            header(block)->capacity = length;
        }
        block->data = dataOf(block);
        block->length = length;
        block->userWord = 0;
        BlockHeader* head = header(block);
        head->levels = cWavOutputDsp::Levels();
        return block;
    }

    // Keeps the block for a later take(), or frees it when enough are kept.
    void giveBack(WaveOutBuffer* block)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_free.size() < kKept) {
                m_free.push_back(block);
                return;
            }
        }
        std::free(header(block));
    }

private:
    static constexpr std::size_t kKept = cWavOutput::kMaxBuffersInFlight + 2;
    std::mutex m_lock;
    std::vector<WaveOutBuffer*> m_free;
};

namespace
{
WaveOutFormat toWaveOutFormat(const PcmFormat& format)
{
    WaveOutFormat result;
    result.formatTag = format.formatTag;
    result.channels = format.channels;
    result.samplesPerSec = format.samplesPerSec;
    result.avgBytesPerSec = format.avgBytesPerSec;
    result.blockAlign = format.blockAlign;
    result.bitsPerSample = format.bitsPerSample;
    return result;
}
} // namespace

cWavOutput::cWavOutput(QObject* parent)
    : cOutputDevice(parent), m_blocks(std::make_unique<WaveBlockPool>())
{
    connect(Database::instance(), &Database::EQ_SettingsChanged, this,
            &cWavOutput::onEQ_SettingsChanged);
    // Made once: while a local file plays, every returned buffer refills it on this object's
    // thread; a stream's buffers do not wake that thread.
    connect(
        this, &cWavOutput::BufferCountChanged, this,
        [this] {
            if (m_filePlaying)
                QMetaObject::invokeMethod(this, &cWavOutput::onBufferChanged, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

cWavOutput::~cWavOutput()
{
    QMutexLocker locker(&m_lock);
    closeFileLocked();
    m_isOpen = false;
    if (!m_device)
        return;
    {
        // Every returned buffer wakes this wait (bufferDone); a stalled device is given up on,
        // and one that holds the sound while it is lost or its sink suspended is not waited for.
        std::unique_lock<std::mutex> room(m_roomLock);
        m_roomWake.wait_for(room, std::chrono::milliseconds(kStallMs),
                            [this] { return buffersInFlight() <= 0 || holdsSound(); });
    }
    if (!closeDeviceLocked("cWavOutput::~cWavOutput - error")) {
        m_device->close();
        std::lock_guard<std::mutex> device(m_deviceLock);
        m_device.reset(); // returns the last buffers while this object still exists
    }
}

std::shared_ptr<LevelTap> cWavOutput::tapLevels()
{
    QMutexLocker locker(&m_lock);
    if (!m_levelTapOwner) {
        m_levelTapOwner = std::make_shared<LevelTap>();
        m_levelTap = m_levelTapOwner.get();
    }
    return m_levelTapOwner;
}

void cWavOutput::setLocalPlaybackReports(cLocalPlaybackReports* host)
{
    QMutexLocker locker(&m_lock);
    m_host = host;
}

void cWavOutput::SetStreamPlayer(cStreamPlayer* player)
{
    QMutexLocker locker(&m_lock);
    m_streamPlayer = player;
}

bool cWavOutput::IsOpen()
{
    return m_isOpen;
}

void cWavOutput::onEQ_SettingsChanged()
{
    m_dsp.equalizer().loadGains();
}

void cWavOutput::deliver(const Reports& reports)
{
    for (const auto& call : reports)
        call();
}

void cWavOutput::report(Reports& reports,
                        std::function<void(cLocalPlaybackReports*, cStreamPlayer*)> call)
{
    if (!m_host || !m_streamPlayer)
        return;
    cLocalPlaybackReports* host = m_host;
    cStreamPlayer* player = m_streamPlayer;
    reports.push_back([call, host, player] { call(host, player); });
}

// ---- device --------------------------------------------------------------------------------

void cWavOutput::Init(const PcmFormat* format)
{
    Reports reports;
    {
        QMutexLocker locker(&m_lock);
        if (format) {
            initLocked(*format, reports);
        } else {
            qCDebug(lcAudio) << "cWavOutput::Init - error: no format";
            reports.push_back([this] { emit Error(3); });
        }
    }
    deliver(reports);
}

bool cWavOutput::initLocked(const PcmFormat& format, Reports& reports)
{
    qCDebug(lcAudio) << "cWavOutput::Init";
    const auto fail = [this, &reports](const QString& reason) {
        qCDebug(lcAudio).noquote() << "cWavOutput::Init - error:" << reason;
        reports.push_back([this] { emit Error(3); });
        return false;
    };

    if (m_device) {
        m_isOpen = false;
        wakeWriter();
        if (!closeDeviceLocked("cWavOutput::Init - error"))
            return fail(QStringLiteral("the open device cannot be reset"));
    }
    if (!cWavOutputDsp::supports(format))
        return fail(QStringLiteral("%1 channels, %2 bits are not played")
                        .arg(format.channels)
                        .arg(format.bitsPerSample));

    std::unique_ptr<WaveOutDevice> device = WaveOut::create();
    device->setHoldWhileUnheard(m_holdWhileUnheard);
    // A sound server's stream starts at the volume and mute set.
    m_dsp.setOutputApplies(device->appliesGain());
    passGain(*device);
    if (!device->open(toWaveOutFormat(format), this))
        return fail(device->errorString());

    {
        std::lock_guard<std::mutex> swap(m_deviceLock);
        m_device = std::move(device);
        passGain(*m_device); // set meanwhile
    }
    restartLevelsLocked();
    m_writeAborted = false; // an abort that came as the last Write returned
    m_dropping = false;
    m_format = format;
    m_dsp.setFormat(format);
    m_isOpen = true;
    reports.push_back([this] { emit SpectrumChanged(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); });
    qCDebug(lcAudio) << "cWavOutput::Init - ok";
    return true;
}

bool cWavOutput::closeDeviceLocked(const char* errorLine)
{
    if (!m_device->reset()) {
        qCDebug(lcAudio).noquote() << errorLine << m_device->errorString();
        return false;
    }
    if (m_device->close() && !m_closed.tryAcquire(1, kStallMs))
        qCDebug(lcAudio) << "cWavOutput: the device did not report its close";
    {
        std::lock_guard<std::mutex> device(m_deviceLock);
        m_device.reset();
    }
    restartLevelsLocked();
    return true;
}

void cWavOutput::restartLevelsLocked()
{
    m_queuedBytes = 0;
    if (LevelTap* tap = m_levelTap.load())
        tap->restart();
}

void cWavOutput::dropQueued()
{
    // Neither the sink's lock nor the device's reset is waited for: a writer may hold the one,
    // and the device's thread does the other as soon as it is woken.
    m_dropping = true;
    {
        std::lock_guard<std::mutex> device(m_deviceLock);
        if (m_device)
            m_device->drop();
    }
    if (LevelTap* tap = m_levelTap.load()) {
        tap->restart();
        wakeLevelReader(); // what it measured ahead is not heard
    }
    wakeWriter();
}

void cWavOutput::wakeLevelReader()
{
    QMetaObject::invokeMethod(
        this, [this] { emit SpectrumChanged(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); }, Qt::QueuedConnection);
}

void cWavOutput::setHoldWhileUnheard(bool hold)
{
    m_holdWhileUnheard = hold;
    {
        std::lock_guard<std::mutex> device(m_deviceLock);
        if (m_device)
            m_device->setHoldWhileUnheard(hold);
    }
    wakeWriter(); // a writer that waits for a lost device gives up after the stall time again
}

void cWavOutput::setVolume(float volume)
{
    qCDebug(lcAudio, "loudspeaker volume %.2f", double(volume));
    m_dsp.setVolume(volume);
    std::lock_guard<std::mutex> device(m_deviceLock);
    if (m_device)
        m_device->setGain(volume);
}

void cWavOutput::passGain(WaveOutDevice& device) const
{
    device.setGain(m_dsp.volume());
    device.setMute(m_dsp.isMuted());
}

void cWavOutput::setMute(bool mute)
{
    qCDebug(lcAudio, "loudspeaker %s", mute ? "muted" : "unmuted");
    m_dsp.setMute(mute);
    std::lock_guard<std::mutex> device(m_deviceLock);
    if (m_device)
        m_device->setMute(mute);
}

void cWavOutput::Write(quint32, qint64 sampleTime, qint64 sampleDuration, quint32,
                       const uchar* data, quint32 length)
{
    // The wait for room runs without the sink's lock: Init, DeInit and Stop from other threads
    // never wait behind a full device. After dropQueued() the sound is dropped here.
    if (m_isOpen && !m_dropping && !waitForRoom()) {
        if (m_isOpen && !m_writeAborted)
            qCDebug(lcAudio) << "cWavOutput::Write - the device returns no buffers; one is dropped";
    } else if (m_isOpen && !m_dropping) {
        QMutexLocker locker(&m_lock);
        writeLocked(sampleTime, sampleDuration, data, length);
    }
    m_writeAborted = false;
}

void cWavOutput::AbortWrite()
{
    m_writeAborted = true;
    wakeWriter();
}

bool cWavOutput::waitForRoom()
{
    const auto room = [this] {
        return buffersInFlight() < kMaxBuffersInFlight || !m_isOpen || m_writeAborted;
    };
    std::unique_lock<std::mutex> locker(m_roomLock);
    // A device that holds the sound while it is lost or its sink is suspended is waited for as
    // long as that lasts.
    while (!m_roomWake.wait_for(locker, std::chrono::milliseconds(kStallMs), room) &&
           holdsSound()) {
    }
    return m_isOpen && !m_writeAborted && buffersInFlight() < kMaxBuffersInFlight;
}

bool cWavOutput::holdsSound() const
{
    return m_holdWhileUnheard && (m_deviceLost || m_deviceSuspended);
}

void cWavOutput::wakeWriter()
{
    {
        std::lock_guard<std::mutex> locker(m_roomLock);
    }
    m_roomWake.notify_all();
}

void cWavOutput::writeLocked(qint64 sampleTime, qint64 sampleDuration, const uchar* data,
                             quint32 length)
{
    if (!m_isOpen || !m_device || !data || length == 0 || m_dropping)
        return;
    if (buffersInFlight() >= kMaxBuffersInFlight) {
        qCDebug(lcAudio) << "cWavOutput::Write - the device is full; one buffer is dropped";
        return;
    }
    WaveOutBuffer* block = m_blocks->take(length);
    if (!block)
        return;

    char* bytes = dataOf(block);
    memcpy(bytes, data, length);
    memcpy(sourceOf(block), data, length); // for TakeUnplayed()
    BlockHeader* head = header(block);
    head->sampleTime = sampleTime;
    head->sampleDuration = sampleDuration;
    // Without a tap the levels show when the buffer has played (bufferDone).
    head->levels = processLocked(bytes, length);

    m_buffersInFlight.ref();
    if (!m_device->write(block)) { // else back through bufferDone
        m_buffersInFlight.deref();
        m_blocks->giveBack(block);
        return;
    }
    m_queuedBytes += length;
}

cWavOutputDsp::Levels cWavOutput::processLocked(char* data, quint32 length)
{
    LevelTap* tap = m_levelTap.load();
    if (!tap)
        return m_dsp.process(data, length);
    // The tap measures the sound as it came when the meter takes its levels.
    if (m_dsp.levelsWanted() && tap->add(m_queuedBytes, data, length, m_dsp.levelSettings()))
        wakeLevelReader();
    return m_dsp.process(data, length, false);
}

void cWavOutput::aboutToPlay(WaveOutBuffer* buffer, quint32 offset, quint32 length)
{
    m_dsp.applyGain(dataOf(buffer) + offset, length);
}

void cWavOutput::positionChanged(const WaveOutPosition& position)
{
    if (LevelTap* tap = m_levelTap.load())
        tap->setPosition(position);
}

void cWavOutput::bufferDone(WaveOutBuffer* buffer)
{
    const BlockHeader* head = header(buffer);
    // What the device did not play, as it came: a whole buffer, or the rest of one it began.
    if (std::vector<QueuedAudio>* unplayed = m_unplayed.load();
        unplayed && buffer->played < buffer->length) {
        const qint64 skipped = head->sampleDuration * buffer->played / buffer->length;
        unplayed->push_back(
            {head->sampleTime + skipped, head->sampleDuration - skipped,
             QByteArray(sourceOf(buffer) + buffer->played, int(buffer->length - buffer->played))});
    }
    // A buffer dropped by a stop or a new format, or refused by a lost device, was not heard.
    const cWavOutputDsp::Levels& levels = head->levels;
    if (levels.valid && buffer->played > 0 && m_isOpen && m_dsp.levelsWanted() &&
        !m_levelTap.load()) {
        const int* v = levels.values;
        emit SpectrumChanged(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    }
    m_blocks->giveBack(buffer);
    m_buffersInFlight.deref();
    wakeWriter();
    emit BufferCountChanged();
}

void cWavOutput::deviceClosed()
{
    m_closed.release();
}

void cWavOutput::outputLost(const QString& reason)
{
    qCDebug(lcAudio).noquote() << "cWavOutput: the device is lost:" << reason;
    m_deviceLost = true;
    emit DeviceLost();
}

void cWavOutput::outputRestored()
{
    qCDebug(lcAudio) << "cWavOutput: the device is back";
    m_deviceLost = false;
    emit DeviceRestored();
}

void cWavOutput::outputOpened()
{
    // A new device (a new source, another station) may be the first that is heard again.
    if (m_deviceLost.exchange(false)) {
        qCDebug(lcAudio) << "cWavOutput: a device is back";
        emit DeviceRestored();
    }
}

void cWavOutput::outputMuted(bool muted)
{
    qCDebug(lcAudio) << (muted ? "cWavOutput: the device was muted elsewhere"
                               : "cWavOutput: the device was unmuted elsewhere");
    emit DeviceMuted(muted);
}

void cWavOutput::outputSuspended(bool suspended)
{
    qCDebug(lcAudio) << (suspended ? "cWavOutput: the device's sink is suspended"
                                   : "cWavOutput: the device's sink plays again");
    m_deviceSuspended = suspended;
    emit DeviceSuspended(suspended);
}

std::vector<QueuedAudio> cWavOutput::TakeUnplayed()
{
    std::vector<QueuedAudio> unplayed;
    QMutexLocker locker(&m_lock);
    if (!m_device || m_filePlaying)
        return unplayed;
    // The reset returns every buffer, each notice delivered before it returns.
    m_unplayed = &unplayed;
    if (!m_device->reset())
        qCDebug(lcAudio).noquote() << "cWavOutput::TakeUnplayed - error" << m_device->errorString();
    m_unplayed = nullptr;
    restartLevelsLocked();
    qCDebug(lcAudio) << "cWavOutput::TakeUnplayed -" << unplayed.size() << "buffers";
    return unplayed;
}

void cWavOutput::DeInit()
{
    Reports reports;
    {
        QMutexLocker locker(&m_lock);
        deInitLocked(reports);
    }
    deliver(reports);
}

void cWavOutput::deInitLocked(Reports& reports)
{
    m_dropping = false;
    if (m_device) {
        qCDebug(lcAudio) << "cWavOutput::DeInit";
        m_isOpen = false;
        wakeWriter();
        closeFileLocked();
        m_streamPlayer = nullptr;
        m_fileId = -1;
        if (!closeDeviceLocked("cWavOutput::DeInit - error"))
            return;
    }
    qCDebug(lcAudio) << "cWavOutput::DeInit - ok";
    reports.push_back([this] { emit SpectrumChanged(0, 0, 0, 0, 0, 0, 0, 0, 0, 0); });
}

// ---- local WAV files -----------------------------------------------------------------------

void cWavOutput::closeFileLocked()
{
    m_filePlaying = false;
    m_fileBuffer.reset();
    m_soundFile.reset();
}

int cWavOutput::OpenFile(const QString& path)
{
    Reports reports;
    int result = 1;
    {
        QMutexLocker locker(&m_lock);
        closeFileLocked();
        auto file = std::make_unique<CSoundFile>(path);
        if (file->IsOpen()) {
            const PcmFormat format = *file->GetFormat();
            report(reports, [kbit = int(format.avgBytesPerSec / 1000)](cLocalPlaybackReports* host,
                                                                       cStreamPlayer* player) {
                host->localBitrate(player, kbit);
                host->localTitle(player, QStringLiteral(" "), QString());
            });
            if (initLocked(format, reports)) {
                m_soundFile = std::move(file);
                m_filePlaying = true;
                result = 0;
            }
        } else {
            qCDebug(lcAudio).noquote() << "cWavOutput::OpenFile - cannot open" << path;
        }
        if (result != 0) {
            report(reports, [id = m_fileId](cLocalPlaybackReports* host, cStreamPlayer* player) {
                host->localStatus(player, cLocalPlaybackReports::Status::Error, id);
            });
        }
    }
    deliver(reports);
    return result;
}

int cWavOutput::PlayFile(qint64 position, int contextId)
{
    Reports reports;
    {
        QMutexLocker locker(&m_lock);
        if (contextId == m_fileId) {
            // A seek within the file being played; the reader keeps it on a frame boundary.
            if (m_soundFile) {
                const quint64 offset =
                    quint64(qMax<qint64>(0, position)) * m_format.avgBytesPerSec / 10000000;
                m_soundFile->Seek(m_soundFile->dataStart + qint64(offset));
            }
            return 0;
        }
        m_fileId = contextId;
        int queued = 0;
        while (queued < kFirstFileBuffers && feedFileLocked())
            ++queued;
        report(reports, [id = m_fileId](cLocalPlaybackReports* host, cStreamPlayer* player) {
            host->localStatus(player, cLocalPlaybackReports::Status::Started, id);
        });
        // No buffer will complete to report the end of a file without audio.
        if (queued == 0)
            endFileLocked(reports);
    }
    deliver(reports);
    return 0;
}

void cWavOutput::endFileLocked(Reports& reports)
{
    if (!m_streamPlayer)
        return;
    closeFileLocked();
    report(reports, [id = m_fileId](cLocalPlaybackReports* host, cStreamPlayer* player) {
        host->localStatus(player, cLocalPlaybackReports::Status::EndOfFile, id);
    });
}

bool cWavOutput::feedFileLocked()
{
    if (!m_soundFile)
        return false;
    if (!m_fileBuffer)
        m_fileBuffer = m_soundFile->ReadBuffer();
    else if (!m_soundFile->Read(m_fileBuffer.get()))
        return false;
    if (!m_fileBuffer)
        return false;
    writeLocked(m_soundFile->GetPosition(), 0, reinterpret_cast<const uchar*>(m_fileBuffer->data()),
                quint32(m_fileBuffer->size()));
    return true;
}

void cWavOutput::onBufferChanged()
{
    if (!m_filePlaying)
        return;
    Reports reports;
    {
        QMutexLocker locker(&m_lock);
        if (!m_soundFile || !m_isOpen || buffersInFlight() >= kFileRefillBelow)
            return;
        if (feedFileLocked()) {
            const qint64 rate = qMax<qint64>(1, m_format.avgBytesPerSec);
            const int elapsed = int((m_soundFile->GetPosition() - m_soundFile->dataStart) / rate);
            const int total = int(m_soundFile->dataSize / rate);
            report(reports, [elapsed, total](cLocalPlaybackReports* host, cStreamPlayer* player) {
                host->localTime(player, elapsed, total);
            });
        } else if (buffersInFlight() == 0) {
            endFileLocked(reports);
        }
    }
    deliver(reports);
}

int cWavOutput::Stop()
{
    Reports reports;
    {
        QMutexLocker locker(&m_lock);
        report(reports, [id = m_fileId](cLocalPlaybackReports* host, cStreamPlayer* player) {
            host->localStatus(player, cLocalPlaybackReports::Status::Closed, id);
        });
        deInitLocked(reports);
    }
    deliver(reports);
    return 0;
}
