/*
 * Keeps two lists of broadcast ids with due times, sorted earliest first, and lets a one-second
 * timer compare their heads with RecordingClock. An entry holds no pointer: the broadcast is
 * looked up by id when it falls due, and an entry whose broadcast is not found is dropped without
 * effect. Adding an entry wakes a resting timer, and OnTimer() rests it again. The lists and the
 * tick counter have no lock, so they belong to the object's thread.
 */
#include "recordingcontrol.h"

#include "database.h"
#include "log.h"
#include "logcategories.h"
#include "power.h"
#include "recordingclock.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <atomic>

namespace
{
// Atomic because instance() reads it before checking which thread it is on.
std::atomic<RecordingControl*> s_instance{nullptr};

// Keep-awake rules: while recording every 30th tick, otherwise every 10th tick once the next
// start is less than 360 s away; the counter starts again after a call once above 200.
constexpr int kRecordingPingTicks = 30;
constexpr int kPendingPingTicks = 10;
constexpr int kPendingWindowSecs = 360;
constexpr int kCounterResetAbove = 200;
constexpr int kReportTicks = 100;
// Without a pending start the next one counts as this far away.
constexpr int kNoStartSecs = 1000;

cSendung* broadcast(int id)
{
    return Database::instance()->getSendung(id);
}

void removeId(QList<RecordingTimerEntry>& list, int id)
{
    list.removeIf([id](const RecordingTimerEntry& entry) { return entry.broadcastId == id; });
}
} // namespace

RecordingControl* RecordingControl::instance()
{
    if (RecordingControl* control = s_instance.load())
        return control;
    // Its timer and its parent belong to the application object's thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return new RecordingControl(app);
}

void RecordingControl::dropTimers(int broadcastId)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Only the id is captured; the schedule is looked up when the call runs, so one deleted
        // meanwhile is not touched.
        QMetaObject::invokeMethod(
            app, [broadcastId] { dropTimers(broadcastId); }, Qt::QueuedConnection);
        return;
    }
    if (RecordingControl* control = s_instance.load())
        control->removeTimer(broadcastId);
}

RecordingControl::RecordingControl(QObject* parent) : QObject(parent)
{
    s_instance.store(this);
    m_checkTimer.setInterval(kTickMs);
    connect(&m_checkTimer, &QTimer::timeout, this, &RecordingControl::OnTimer);
    m_checkTimer.start();
    if (Power* power = Power::instance())
        connect(power, &Power::resumed, this, &RecordingControl::restartTimer);
}

RecordingControl::~RecordingControl()
{
    RecordingControl* self = this;
    // Clears the pointer only while it still names this object, so a schedule constructed later
    // stays registered.
    s_instance.compare_exchange_strong(self, nullptr);
}

void RecordingControl::sortByTime(QList<RecordingTimerEntry>& list)
{
    // Stable, so entries with equal times keep their order, and one just appended goes behind
    // them.
    std::stable_sort(
        list.begin(), list.end(),
        [](const RecordingTimerEntry& a, const RecordingTimerEntry& b) { return a.time < b.time; });
}

void RecordingControl::addStartTimer(int broadcastId)
{
    // Needs the schedule's own thread: elsewhere the removal would only be queued and would later
    // take the new entry too. It precedes the lookup, so the old entries go even when the
    // broadcast is not found.
    removeTimer(broadcastId);
    cSendung* sendung = broadcast(broadcastId);
    if (!sendung)
        return;
    const RecordingTimerEntry entry{broadcastId, sendung->getRecordStart()};
    qCDebug(lcCatalogue) << "RecordingControl start" << broadcastId
                         << entry.time.toString("yyyy-MM-ddTHH:mm:ss");
    m_startList.append(entry);
    sortByTime(m_startList);
    wakeTick();
}

void RecordingControl::addStopTimer(int broadcastId)
{
    cSendung* sendung = broadcast(broadcastId);
    if (!sendung)
        return;
    // Nothing is removed first, so a second call leaves two stops for the broadcast.
    m_stopList.append({broadcastId, sendung->getRecordEnd()});
    sortByTime(m_stopList);
    wakeTick();
}

// At most one entry moves, and a start takes precedence over a stop. The list is sorted again
// because OnTimer() relies on its head being the earliest; no wake is needed, since the tick rests
// only while both lists are empty.
void RecordingControl::updateTimer(int broadcastId)
{
    cSendung* sendung = broadcast(broadcastId);
    if (!sendung)
        return;
    const auto hasId = [broadcastId](const RecordingTimerEntry& entry) {
        return entry.broadcastId == broadcastId;
    };
    auto start = std::find_if(m_startList.begin(), m_startList.end(), hasId);
    if (start != m_startList.end()) {
        start->time = sendung->getRecordStart();
        sortByTime(m_startList);
        return;
    }
    auto stop = std::find_if(m_stopList.begin(), m_stopList.end(), hasId);
    if (stop != m_stopList.end()) {
        stop->time = sendung->getRecordEnd();
        sortByTime(m_stopList);
    }
}

void RecordingControl::removeTimer(int broadcastId)
{
    // The queued call has this object as its context, so Qt discards it if the schedule is
    // destroyed first.
    if (QThread::currentThread() != thread()) {
        // The lists live on this object's thread.
        QMetaObject::invokeMethod(
            this, [this, broadcastId] { removeTimer(broadcastId); }, Qt::QueuedConnection);
        return;
    }
    removeId(m_startList, broadcastId);
    removeId(m_stopList, broadcastId);
}

void RecordingControl::restartTimer()
{
    m_checkTimer.stop();
    m_checkTimer.start(kTickMs);
}

void RecordingControl::recordingBegan()
{
    wakeTick();
}

void RecordingControl::wakeTick()
{
    if (!m_checkTimer.isActive())
        m_checkTimer.start(kTickMs);
}

QDateTime RecordingControl::nextStart() const
{
    return m_startList.isEmpty() ? QDateTime() : m_startList.first().time;
}

bool RecordingControl::isRecordingRunning(int except)
{
    return Sql::firstValue("select count(id) from pdb_sendungen where status=? and id != ?",
                           {cSendung::Recording, except})
               .toInt() > 0;
}

void RecordingControl::OnTimer()
{
    const QDateTime now = RecordingClock::now();
    QDateTime nextStart = now.addSecs(kNoStartSecs);

    // Every due stop is queued before any start is tried.
    while (!m_stopList.isEmpty() && m_stopList.first().time <= now) {
        const RecordingTimerEntry entry = m_stopList.takeFirst();
        // The broadcast is the timer's context, so the stop is dropped if it is deleted within the
        // delay.
        if (cSendung* sendung = broadcast(entry.broadcastId))
            QTimer::singleShot(kStopDelayMs, sendung,
                               [sendung] { sendung->OnStopRecordTimer(true); });
    }

    while (!m_startList.isEmpty()) {
        // If the loop empties the list, nextStart keeps the last due time, so keepAwake() sees
        // zero or negative seconds and still counts the start as near.
        nextStart = m_startList.first().time;
        if (nextStart > now)
            break;
        // Taken off first: starting may change the lists. Every due start begins at once.
        const RecordingTimerEntry entry = m_startList.takeFirst();
        if (cSendung* sendung = broadcast(entry.broadcastId))
            sendung->WaitForFreeSlot();
    }

    // Runs before the rest check: it may set the counter back to 0, which is still a multiple of
    // 10, so the check below is made on the same tick.
    keepAwake(now, nextStart);
    // Nothing to watch: the tick rests (looked at when keepAwake asks the database anyway).
    if (m_startList.isEmpty() && m_stopList.isEmpty() && m_ticks % kPendingPingTicks == 0 &&
        !isRecordingRunning())
        m_checkTimer.stop();
    if (m_ticks % kReportTicks == 0)
        qCDebug(lcCatalogue).noquote() << QString("RecordingControl: liste start %1 liste stop %2")
                                              .arg(m_startList.size())
                                              .arg(m_stopList.size());
    ++m_ticks;
}

void RecordingControl::keepAwake(const QDateTime& now, const QDateTime& nextStart)
{
    // Both rules act on multiples of 10 only; the database is not asked on other ticks.
    if (m_ticks % kPendingPingTicks != 0)
        return;
    QString text;
    if (isRecordingRunning()) {
        if (m_ticks % kRecordingPingTicks == 0)
            text = QStringLiteral("RecordingControl: aufnahme läuft, nicht schlafen...");
    } else {
        // With no start pending this is 1000, so nothing is sent; 359 qualifies, 360 does not.
        const qint64 seconds = now.secsTo(nextStart);
        if (seconds < kPendingWindowSecs)
            text = QString("RecordingControl: aufnahme in %1 Sekunden nicht schlafen").arg(seconds);
    }
    if (text.isEmpty())
        return;
    qCDebug(lcCatalogue).noquote() << text;
    if (Power* power = Power::instance())
        power->keepAwake(QStringLiteral("Aufnahme"));
    // While recording, the call at tick 210 sets the counter to 0 and OnTimer() makes it 1, so the
    // next call again comes 30 ticks later.
    if (m_ticks > kCounterResetAbove)
        m_ticks = 0;
}

void startRecordTimers()
{
    // The ids are complete before the first broadcast is armed, so arming does not run in the
    // middle of this query.
    const QVariantList ids =
        Sql::column("select id from pdb_sendungen where status = ?", {cSendung::Planned});
    for (const QVariant& id : ids) {
        cSendung* sendung = Database::instance()->getSendung(id.toInt());
        if (!sendung)
            continue;
        // The broadcast's own lead and overtime, not the defaults a fresh record holds.
        sendung->RefreshSettings();
        sendung->StartTimer();
    }
}
