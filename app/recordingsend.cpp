/*
 * Waits at the program's end for the recordings noted at construction. Each reported end shrinks
 * the pending set; whichever comes first, the empty set or the time bound, leads to endOnce(),
 * which emits the signal. Reports are taken from construction on, but nothing is emitted before
 * start().
 */
#include "recordingsend.h"

#include "crecordingengine.h"
#include "log.h"
#include "logcategories.h"

#include <algorithm>

RecordingsEnd::RecordingsEnd(cRecordingEngine* engine, int boundMs, QObject* parent)
    : QObject(parent)
{
    if (engine) {
        const QList<int> running = engine->runningRecordings();
        m_pending = QSet<int>(running.cbegin(), running.cend());
        connect(engine, &cRecordingEngine::recordingEnded, this, &RecordingsEnd::recordingEnded);
    }
    m_bound.setSingleShot(true);
    m_bound.setInterval(boundMs);
    connect(&m_bound, &QTimer::timeout, this, &RecordingsEnd::boundReached);
    m_clock.start();
}

void RecordingsEnd::start()
{
    m_started = true;
    if (m_pending.isEmpty()) {
        // Queued, so the signal does not arrive inside the caller's start().
        QTimer::singleShot(0, this, &RecordingsEnd::endOnce);
        return;
    }
    m_bound.start();
}

void RecordingsEnd::recordingEnded(int broadcastId)
{
    // Ignores recordings begun after construction and repeated reports.
    if (!m_pending.remove(broadcastId))
        return;
    qCDebug(lcApp).noquote() << QString("Aufnahme %1 nach %2 ms beendet und gespeichert")
                                    .arg(broadcastId)
                                    .arg(m_clock.elapsed());
    // Before start() the set just empties; start() then finds nothing to wait for.
    if (m_pending.isEmpty() && m_started)
        endOnce();
}

void RecordingsEnd::boundReached()
{
    QList<int> ids = pending();
    std::sort(ids.begin(), ids.end());
    QStringList names;
    for (int id : std::as_const(ids))
        names.append(QString::number(id));
    qCWarning(lcApp).noquote() << QString("Programmende: Aufnahmen nach %1 s nicht beendet: %2")
                                      .arg(m_bound.interval() / 1000)
                                      .arg(names.join(QStringLiteral(", ")));
    endOnce();
}

void RecordingsEnd::endOnce()
{
    // The bound and a late report can both get here, but the signal must go out once.
    if (m_ended)
        return;
    m_ended = true;
    m_bound.stop();
    emit ended();
}
