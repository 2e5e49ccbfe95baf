#include "recordingindicator.h"

#include "database.h"
#include "sendung.h"
#include "sqlhelpers.h"

#include <QSqlQuery>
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

int RecordingIndicator::oldest() const
{
    int found = 0;
    QDateTime first;
    for (auto it = m_started.cbegin(); it != m_started.cend(); ++it)
        if (!first.isValid() || it.value() < first || (it.value() == first && it.key() < found)) {
            first = it.value();
            found = it.key();
        }
    return found;
}

int RecordingIndicator::elapsedSeconds() const
{
    if (m_started.isEmpty())
        return 0;
    return int(m_started.value(oldest()).secsTo(QDateTime::currentDateTime()));
}

int RecordingIndicator::channelId() const
{
    return m_channels.value(oldest());
}

void RecordingIndicator::refresh()
{
    const bool wasRunning = isRunning();
    QSqlQuery query =
        Sql::run("select id, channel_id from pdb_sendungen where status=?", {cSendung::Recording});
    QHash<int, QDateTime> started;
    QHash<int, int> channels;
    const QDateTime now = QDateTime::currentDateTime();
    while (query.next()) {
        const int id = query.value(0).toInt();
        started.insert(id, m_started.value(id, now));
        channels.insert(id, query.value(1).toInt());
    }
    m_started = started;
    m_channels = channels;
    if (isRunning() && !m_clock.isActive())
        m_clock.start();
    else if (!isRunning())
        m_clock.stop();
    if (isRunning() || wasRunning)
        emit changed(isRunning(), elapsedSeconds());
}
