/*
 * Tracks which recordings are running and reports how long the oldest has lasted. A database
 * signal triggers refresh(), which reads the running ids; while there are some, a one-second clock
 * repeats it.
 */
#include "recordingindicator.h"

#include "database.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QVariant>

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

int RecordingIndicator::elapsedSeconds() const
{
    if (m_started.isEmpty())
        return 0;
    QDateTime oldest = QDateTime::currentDateTime();
    for (const QDateTime& start : m_started)
        oldest = qMin(oldest, start);
    return int(oldest.secsTo(QDateTime::currentDateTime()));
}

void RecordingIndicator::refresh()
{
    const bool wasRunning = isRunning();
    const QVariantList running =
        Sql::column("select id from pdb_sendungen where status=?", {cSendung::Recording});
    // A known id keeps its start time and a new one gets the current time, so time counts from
    // when refresh() first saw the recording. Ids no longer running drop out.
    QHash<int, QDateTime> started;
    const QDateTime now = QDateTime::currentDateTime();
    for (const QVariant& id : running)
        started.insert(id.toInt(), m_started.value(id.toInt(), now));
    m_started = started;
    if (isRunning() && !m_clock.isActive())
        m_clock.start();
    else if (!isRunning())
        m_clock.stop();
    // wasRunning lets one last signal through when the final recording ends, carrying false and 0
    // seconds.
    if (isRunning() || wasRunning)
        emit changed(isRunning(), elapsedSeconds());
}
