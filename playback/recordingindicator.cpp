/*
 * Reads the broadcasts that have the recording status from the database and keeps their start,
 * channel and name in three hashes under the broadcast id. A database signal triggers refresh(),
 * and the clock repeats it while a recording runs. running() turns the hashes into a sorted list,
 * which recordingsOf() filters by channel.
 */
#include "recordingindicator.h"

#include "database.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace
{
constexpr int kTickMs = 1000;
}

RecordingIndicator::RecordingIndicator(QObject* parent) : QObject(parent)
{
    m_clock.setInterval(kTickMs);
    connect(&m_clock, &QTimer::timeout, this, &RecordingIndicator::refresh);
    // Recordings start and end on their players' threads.
    connect(Database::instance(), &Database::updateRecording, this, &RecordingIndicator::refresh,
            Qt::QueuedConnection);
}

QList<RecordingIndicator::Running> RecordingIndicator::running() const
{
    QList<int> ids = m_started.keys();
    // Seen at the same moment: the older broadcast first.
    std::sort(ids.begin(), ids.end(), [this](int a, int b) {
        // The hash yields its keys in no fixed order, and recordings first seen in one refresh
        // share their time, so the id settles a tie: 7 comes before 9.
        const QDateTime first = m_started.value(a);
        const QDateTime second = m_started.value(b);
        return first != second ? first < second : a < b;
    });
    const QDateTime now = QDateTime::currentDateTime();
    QList<Running> list;
    for (const int id : std::as_const(ids))
        list.append(
            {id, m_channels.value(id), int(m_started.value(id).secsTo(now)), m_names.value(id)});
    return list;
}

QList<int> RecordingIndicator::recordingsOf(int channelId) const
{
    QList<int> ids;
    if (channelId == 0)
        return ids;
    for (const Running& recording : running())
        if (recording.channelId == channelId)
            ids.append(recording.broadcastId);
    return ids;
}

void RecordingIndicator::refresh()
{
    // Taken before the hashes are replaced, so that the refresh which finds the last recording
    // gone still emits changed().
    const bool wasRunning = isRunning();
    QSqlQuery query =
        Sql::run("select id, channel_id, sendung_name from pdb_sendungen where status=?",
                 {cSendung::Recording});
    QHash<int, QDateTime> started;
    QHash<int, int> channels;
    QHash<int, QString> names;
    const QDateTime now = QDateTime::currentDateTime();
    while (query.next()) {
        const int id = query.value(0).toInt();
        // A known id keeps its first time and a new one gets the present: seen at 12:00:00, it
        // shows 90 seconds at 12:01:30.
        started.insert(id, m_started.value(id, now));
        channels.insert(id, query.value(1).toInt());
        names.insert(id, query.value(2).toString());
    }
    m_started = started;
    m_channels = channels;
    m_names = names;
    // Starting an active timer would begin its interval again, and frequent refreshes could then
    // put off the tick.
    if (isRunning() && !m_clock.isActive())
        m_clock.start();
    else if (!isRunning())
        m_clock.stop();
    if (isRunning() || wasRunning)
        emit changed();
}
