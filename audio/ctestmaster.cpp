/*
 * Tests a list of radio streams by playing them in a limited pool of channel player threads and
 * recording which ones reach their first tick. setup() fills the queue and StartTest() begins the
 * run; queue entries become instances, whose status reports end in onSuccess() or onFailure(), and
 * the end of a player's thread frees its place for a retest or the next stream. A repeating tick
 * enforces the time limit, tops up the pool and notices when nothing is left to do. Failed streams
 * are then queued again for a further pass, until the passes bring no change, and the report is
 * written and sent. TestStream() uses the same machinery for one address, but answers with
 * TestFinished and writes no files.
 */
#include "ctestmaster.h"

#include "apppaths.h"
#include "channel.h"
#include "cinternet.h"
#include "database.h"
#include "log.h"
#include "logcategories.h"

#include <QSqlQuery>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>
#include <memory>

namespace
{

// Guards the m_good and m_failed arrays, which are indexed by format: a format outside this range
// must not be used as an index.
bool knownFormat(int formatId)
{
    return formatId >= ScannerResultFiles::Real && formatId <= ScannerResultFiles::Mp3;
}

// Gives hours, minutes and seconds with at least two digits each: 3725 becomes 01:02:05. Hours are
// not wrapped into days, so 100 hours simply takes three digits.
QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

cTestMaster::cTestMaster(cChannelPlayerOwner* playerOwner) : m_playerOwner(playerOwner) {}

cTestMaster::~cTestMaster()
{
    // Every player is told to stop before the first one is destroyed, so the threads can wind down
    // side by side while the list is cleared.
    for (Instance& instance : m_instances)
        if (instance.player)
            instance.player->Stop();
    m_instances.clear(); // each player ends and waits for its thread
}

// Read when StartTest() creates the result files; a change during a run has no effect on that run.
void cTestMaster::setResultFolder(const QString& folder)
{
    m_resultFolder = folder;
}

// Once a test has started, the folder really in use; before that the one set, which may be empty.
QString cTestMaster::resultFolder() const
{
    return m_files ? m_files->folder() : m_resultFolder;
}

StreamRecord cTestMaster::loadStream(int id)
{
    StreamRecord stream;
    stream.load(id);
    return stream;
}

void cTestMaster::setup()
{
    m_singleTest = false;
    m_streamsTaken = 0;
    m_passes = 0;
    m_queue.clear();
    QSqlQuery query(Database::instance()->connection());
    query.setForwardOnly(true);
    QList<int> ids;
    if (query.exec(QStringLiteral(
            "SELECT rdb_streams.id FROM rdb_streams,rdb_channels WHERE rdb_channels.id = "
            "rdb_streams.channel_id AND format_id != 1"))) {
        while (query.next())
            ids.append(query.value(0).toInt());
    }
    // The ids are collected first and the records loaded only after the query is finished, so no
    // result set is still open while they load.
    query.finish();
    for (int id : qAsConst(ids))
        m_queue.append(loadStream(id));
    qCDebug(lcAudio).noquote()
        << QStringLiteral("cTestMaster::setup %1 streams").arg(m_queue.size());
}

void cTestMaster::StartTest()
{
    m_files = m_resultFolder.isEmpty() ? std::make_unique<ScannerResultFiles>()
                                       : std::make_unique<ScannerResultFiles>(m_resultFolder);
    // Results of an earlier run in this folder are gone from here on.
    m_files->removeAll();
    showLine(1, QStringLiteral("erzeuge tester-Instanzen..."));
    m_overallClock.start();

    m_maxInstances = kMaxInstances;
    bool ok = false;
    const int configured = AppPaths::iniValue(QStringLiteral("player/MAX_TESTER")).toInt(&ok);
    // Only a number from 1 to kMaxInstances - 1 lowers the limit; a missing, non-numeric, zero or
    // larger value leaves the maximum in force.
    if (ok && configured > 0 && configured < kMaxInstances)
        m_maxInstances = configured;

    // Only half the pool starts at once; the tick adds the rest in small groups. With a limit of 1
    // the half is 0, and the first tick starts the only instance.
    scheduleInstances(m_maxInstances / 2);
    restartTick();
}

// Needs neither setup() nor StartTest(): in single-test mode the result handlers emit TestFinished
// and do not touch m_files, which may not exist.
void cTestMaster::TestStream(const QString& url)
{
    m_singleTest = true;
    StreamRecord stream;
    stream.setUrl(url);
    m_idsUnderTest.append(stream.id);
    m_instances.emplace_back();
    startInstance(m_instances.back(), stream, 0);
    // The time limit also ends a single test that never gets an answer.
    if (!m_timerId)
        restartTick();
}

// Spreads the starts over time: the first comes after startDelayMs, each further one startStepMs
// later. m_scheduled counts starts still pending, so that the tick does not hand out their places
// twice or end the pass before they have fired.
void cTestMaster::scheduleInstances(int count)
{
    for (int i = 0; i < count; ++i) {
        ++m_scheduled;
        QTimer::singleShot(m_timing.startDelayMs + m_timing.startStepMs * i, this, [this] {
            // Counted down before the attempt, because CreateTestInstance() may find the queue
            // empty and start nothing.
            --m_scheduled;
            CreateTestInstance();
        });
    }
}

void cTestMaster::restartTick()
{
    // A timer already running is kept, so there is one tick at most.
    if (!m_timerId)
        m_timerId = QObject::startTimer(m_timing.tickMs);
}

void cTestMaster::CreateTestInstance()
{
    // Starts are scheduled without reserving a stream, so the queue may have run empty by now.
    if (m_queue.isEmpty())
        return;
    const StreamRecord stream = m_queue.takeFirst();
    ++m_streamsTaken;
    m_idsUnderTest.append(stream.id);
    m_instances.emplace_back();
    startInstance(m_instances.back(), stream, 0);
}

// Serves new instances and retests alike. A retest keeps its player object, so the signals are
// connected only when the player is created; connecting again would deliver each report twice.
void cTestMaster::startInstance(Instance& instance, const StreamRecord& stream,
                                int playlistStartIndex)
{
    if (!instance.player) {
        instance.player = std::make_unique<cChannelPlayer>(false, m_playerOwner);
        connect(instance.player.get(), &cChannelPlayer::StatusChanged, this,
                &cTestMaster::OnStatus);
        connect(instance.player.get(), &QThread::finished, this, &cTestMaster::OnFinished);
    }
    instance.stream = stream;
    // A reused instance still carries the marks of its last test; with stopping left set, its new
    // result would be ignored.
    instance.stopping = false;
    instance.succeeded = false;
    instance.dropped = false;
    cChannelPlayer* player = instance.player.get();
    player->prepareRestart();
    player->setPlaylistStartIndex(playlistStartIndex);
    // Restarted for every test, so a retest gets the full time limit and reports its own duration.
    instance.clock.start();
    player->startThread();
    player->PlayUrl(stream.getUrl());
}

// Finds the instance by the address of its player. Null means that the instance has already been
// removed, and callers drop such late reports.
cTestMaster::Instance* cTestMaster::instanceOf(QObject* player)
{
    for (Instance& instance : m_instances)
        if (instance.player.get() == player)
            return &instance;
    return nullptr;
}

int cTestMaster::runningInstances() const
{
    // A dropped instance stays in the list until its thread ends but does not count, so a hanging
    // player cannot block the pool or the end of a pass. One that is merely stopping still holds
    // its place.
    return int(std::count_if(m_instances.begin(), m_instances.end(),
                             [](const Instance& instance) { return !instance.dropped; }));
}

// Every handler of the players' reports runs on this object's thread (the reports arrive
// queued), so the lists need no lock.
void cTestMaster::OnStatus(int status)
{
    Instance* instance = instanceOf(sender());
    // The failure of a dropped instance was recorded when its time ran out; anything it reports
    // later would count the stream twice.
    if (!instance || instance->dropped)
        return;
    switch (status) {
    case PlayerStatus::Failed:
    case PlayerStatus::PlaylistFailed:
    case PlayerStatus::Other:
        onFailure(*instance, status);
        break;
    case PlayerStatus::FirstTick:
        onSuccess(*instance);
        break;
    default:
        break;
    }
}

void cTestMaster::onFailure(Instance& instance, int status)
{
    // The first result decides. Reports still queued when the player was told to stop, or caused
    // by the stop itself, must not turn a success into a failure.
    if (instance.stopping)
        return;
    // This status alone does not prove a failure, so the player may go on until the time limit.
    if (status == PlayerStatus::Other && instance.clock.elapsed() < m_timing.instanceLimitMs)
        return;
    recordFailure(instance);
    stopInstance(instance);
}

// Called before stopInstance(), while the player's codec and the elapsed time still describe the
// failed attempt.
void cTestMaster::recordFailure(Instance& instance)
{
    if (m_singleTest) {
        emit TestFinished(false, QString());
        return;
    }
    const StreamRecord& stream = instance.stream;
    const QString text =
        QStringLiteral("Name: %1 - URL: %2 - codec: %3 - time: %4 ms")
            .arg(channelName(stream.channelId), stream.getUrl(), instance.player->getCodec(),
                 QString::number(instance.clock.elapsed()));
    // Kept for a later pass; the list is also what updateLabels() counts as failed.
    if (knownFormat(stream.formatId))
        m_failed[stream.formatId].append(stream);
    if (!m_files->writeError(stream.formatId, stream.id, text))
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cTestMaster: stream %1 has no known format").arg(stream.id);
    m_idsUnderTest.removeAll(stream.id);
}

void cTestMaster::onSuccess(Instance& instance)
{
    if (instance.stopping)
        return;
    const cChannelPlayer::EntryInfo entry = instance.player->entryInfoAtFirstTick();
    QString codec = entry.codec;
    const StreamRecord& stream = instance.stream;
    if (m_singleTest) {
        emit TestFinished(true, codec);
    } else {
        bool report = true;
        // A playlist entry that is no live stream (an announcement, a jingle) may be followed
        // by the actual stream: the later entries are tested instead.
        if (!entry.live && entry.playlistIndex < entry.playlistSize) {
            // The stream gets no result yet: the retest plays the same playlist from the stored
            // index. An entry at index 1 of a list of size 3, for example, is retested with start
            // index 1. From kMaxPlaylistRetestIndex on, the entry is accepted as it is and marked
            // " PL" in its codec text.
            if (entry.playlistIndex < kMaxPlaylistRetestIndex) {
                m_retests.append({stream.id, entry.url, entry.playlistIndex});
                report = false;
            } else {
                codec += QLatin1String(" PL");
            }
        }
        if (report) {
            const QString elapsed = QString::number(instance.clock.elapsed());
            const QString text =
                QStringLiteral("Name: %1 - URL: %2 - PlaylistEntry: %3- codec: %4 - time: %5 ms")
                    .arg(channelName(stream.channelId), stream.getUrl(), entry.url, codec, elapsed);
            const QString sql =
                ScannerResultFiles::sqlTuple(stream.id, entry.url, codec, entry.bitrate);
            // Collected over all passes for the XML report, while the texts go to the result files
            // right away.
            m_reportItems.append({stream.id, entry.url, codec, entry.bitrate, entry.avgBytesPerSec,
                                  entry.channels, entry.samplesPerSec});
            if (knownFormat(stream.formatId))
                m_good[stream.formatId].append(stream);
            m_files->writeOk(stream.formatId, stream.id, text, sql);
        }
        instance.succeeded = true;
    }
    m_idsUnderTest.removeAll(stream.id);
    stopInstance(instance);
}

void cTestMaster::stopInstance(Instance& instance)
{
    // Set first, so that reports arriving after this point are ignored. The instance itself is
    // removed later, in OnFinished(), when its thread has ended.
    instance.stopping = true;
    instance.player->Stop();
    instance.player->quit();
}

void cTestMaster::OnFinished()
{
    Instance* instance = instanceOf(sender());
    if (!instance)
        return;
    instance->player->wait(); // finished() comes just before the thread ends
    // A waiting retest goes before new streams and takes over this instance and its place. It need
    // not be the retest this same instance asked for, which is why the stream is loaded by its id.
    if (!m_singleTest && !instance->dropped && !m_retests.isEmpty()) {
        const Retest retest = m_retests.takeFirst();
        startInstance(*instance, loadStream(retest.streamId), retest.startIndex);
        return;
    }
    // A timed-out instance already gave up its place in the pool.
    const bool refill = !m_singleTest && !instance->dropped;
    // The player is the sender of the report being handled: it is deleted once that is done.
    QMetaObject::invokeMethod(
        this, [finished = std::shared_ptr<cChannelPlayer>(std::move(instance->player))] {},
        Qt::QueuedConnection);
    // The move above left this entry without a player, which is how it is found. The instance
    // pointer is invalid afterwards, so refill had to be worked out before.
    m_instances.remove_if([](const Instance& item) { return !item.player; });
    if (refill)
        scheduleInstances(1);
}

void cTestMaster::TimeChanged(int, int)
{
    OnStatus(PlayerStatus::Playing);
}

void cTestMaster::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QObject::timerEvent(event);
        return;
    }
    // Each tick is used once and armed again below only while work remains, so the timer stops by
    // itself at the end.
    killTimer(m_timerId);
    m_timerId = 0;

    for (Instance& instance : m_instances) {
        if (instance.dropped)
            continue;
        const qint64 elapsed = instance.clock.elapsed();
        qCDebug(lcAudio).noquote() << QStringLiteral("cTestMaster tester %1 ms").arg(elapsed);
        if (instance.stopping) {
            // Asked again at every tick until the thread has ended.
            instance.player->quit();
        } else if (elapsed > m_timing.instanceLimitMs) {
            // No result in time: a failure. The instance no longer counts as running; it is
            // deleted once its thread has ended.
            recordFailure(instance);
            // Gives up the place in the pool at once, so runningInstances() below already sees it
            // as free.
            instance.dropped = true;
            stopInstance(instance);
        }
    }

    const int running = runningInstances();
    if (!m_singleTest) {
        // Pending starts will each need a place and a stream, so they are taken off both counts.
        // With a limit of 20, 12 running, 2 scheduled and 3 queued, 6 places are free but only 1
        // stream is unclaimed, so 1 start is added. At most five are added per tick, and negative
        // counts give none.
        const int free = m_maxInstances - running - m_scheduled;
        const int waiting = int(m_queue.size()) - m_scheduled;
        scheduleInstances(std::max(0, std::min({5, free, waiting})));
        updateLabels();
    }
    // A pass is over only when nothing runs, is scheduled or is queued. Checking the queue alone
    // would end it while the last streams are still being tested.
    if (running > 0 || m_scheduled > 0 || !m_queue.isEmpty()) {
        restartTick();
        return;
    }
    if (!m_singleTest)
        endPassOrReport();
}

// Decides between another pass over the unsuccessful streams and the final report.
void cTestMaster::endPassOrReport()
{
    const int open = int(m_failed[ScannerResultFiles::Mp3].size() + m_idsUnderTest.size() +
                         m_failed[ScannerResultFiles::Wma].size());
    // Compares the streams still open with the number the last pass began with. If 40 were queued
    // and 40 failed again, another pass promises nothing and the report follows; if 25 are left,
    // those 25 are tried again. When all succeed, 0 differs from 40 too, so one empty pass runs
    // before the report. The pass limit ends a count that keeps changing.
    if (open != m_lastPassQueueSize && m_passes <= kMaxRetestPasses) {
        ++m_passes;
        m_queue = m_failed[ScannerResultFiles::Wma] + m_failed[ScannerResultFiles::Mp3];
        for (int id : qAsConst(m_idsUnderTest)) {
            // A stream may be in the failed lists as well; it is queued only once.
            const bool queued = std::any_of(m_queue.cbegin(), m_queue.cend(),
                                            [id](const StreamRecord& s) { return s.id == id; });
            if (!queued)
                m_queue.append(loadStream(id));
        }
        m_lastPassQueueSize = int(m_queue.size());
        m_idsUnderTest.clear();
        // Emptied because these streams are queued again; otherwise a second failure would list
        // them twice.
        m_failed[ScannerResultFiles::Wma].clear();
        m_failed[ScannerResultFiles::Mp3].clear();
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cTestMaster pass %1: %2 streams").arg(m_passes).arg(m_queue.size());
        scheduleInstances(m_maxInstances / 2);
        restartTick();
        return;
    }
    sendReport();
}

void cTestMaster::sendReport()
{
    // Each longer step waits for the next turn of the event loop, so the window shows the
    // status line before it.
    showLine(2, QStringLiteral("Stelle Daten zusammen..."));
    QTimer::singleShot(0, this, [this] {
        const QString xml = ScannerResultFiles::reportXml(m_reportItems);
        showLine(2, QStringLiteral("Übertrage Daten..."));
        QTimer::singleShot(0, this, [this, xml] { transmitReport(xml); });
    });
}

void cTestMaster::transmitReport(const QString& xml)
{
    m_files->flush();
    // The local copy is written before sending, and a failure here is only logged: the
    // transmission goes ahead regardless.
    if (!m_files->appendReport(xml))
        qCDebug(lcAudio).noquote()
            << QStringLiteral("cTestMaster: report file not written in ") + m_files->folder();
    delete m_reportClient;
    m_reportClient = new cInternet(this);
    // Connected before the request is sent, so its completion cannot be missed.
    connect(m_reportClient, &cInternet::RequestComplete, this, &cTestMaster::ReceivedData);
    m_reportClient->SendScannerReport(xml);
}

void cTestMaster::ReceivedData()
{
    const bool ok = m_reportClient && m_reportClient->success();
    showLine(2, ok ? QStringLiteral("Daten Übertragen") : QStringLiteral("Daten nicht übertragen"));
    if (m_reportClient) {
        // This runs inside the client's own signal, so it is deleted later. Clearing the pointer
        // keeps transmitReport() from deleting it a second time.
        m_reportClient->deleteLater();
        m_reportClient = nullptr;
    }
    emit ReportSent(ok);
}

void cTestMaster::updateLabels()
{
    auto count = [](const QList<StreamRecord>* lists, int format) {
        return QString::number(lists[format].size());
    };
    const QString mp3 = count(m_good, 3) + " | " + count(m_failed, 3);
    const QString wma = count(m_good, 2) + " | " + count(m_failed, 2);
    const QString ra = count(m_good, 1) + " | " + count(m_failed, 1);
    showLine(1, QStringLiteral("Streams: %1 (%2) MP3: %3 WMA: %4 RA: %5")
                    .arg(QString::number(m_queue.size()), QString::number(m_streamsTaken), mp3, wma,
                         ra));

    int results = 0;
    for (int format = 1; format <= 3; ++format)
        results += int(m_good[format].size() + m_failed[format].size());
    showLine(2, QStringLiteral("TestInstanzen: %1 | %2 (%3) (%4) Rückmeldungen")
                    .arg(runningInstances())
                    .arg(results)
                    .arg(m_streamsTaken - results)
                    .arg(m_idsUnderTest.size()));

    const qint64 elapsed = m_overallClock.isValid() ? m_overallClock.elapsed() / 1000 : 0;
    // Assumes the remaining streams take as long on average as those taken so far: 40 taken in 120
    // seconds with 60 queued gives 180 seconds, shown as 00:03:00. Before the first stream is
    // taken the estimate is 0, which also avoids a division by zero.
    const qint64 toGo = m_streamsTaken > 0 ? elapsed * m_queue.size() / m_streamsTaken : 0;
    showLine(3, QStringLiteral("Bisher: ") + clockText(elapsed) + QStringLiteral(" - ToGo: ") +
                    clockText(toGo));
}

void cTestMaster::showLine(int line, const QString& text)
{
    // A single test has no progress display and reports only through TestFinished.
    if (!m_singleTest)
        emit LineChanged(line, text);
}

QString cTestMaster::channelName(int channelId) const
{
    const cChannel* channel = Database::instance()->getChannel(channelId);
    // A channel that is not found gives an empty name, so the result line is still written.
    return channel ? channel->getDisplayName() : QString();
}
