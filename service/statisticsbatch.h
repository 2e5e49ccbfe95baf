#pragma once

#include <QList>
#include <QString>

// The usage rows one statistics upload carries: at most 100 listening rows of catalogue
// streams, at most 100 of streams entered by URL, every recording row and one count per
// podcast. It remembers which rows it read, so that exactly those are deleted once the service
// has them; rows written meanwhile stay for the next upload.
class StatisticsBatch
{
public:
    // Reads the rows from this thread's connection.
    void load();
    // Listening and recording rows read (podcast counts do not count).
    int reportedRows() const { return m_listenRows.size() + m_recordingRows.size(); }
    // The row elements in the order streams, user URLs, recordings, podcasts.
    QString elements() const { return m_elements; }
    // Deletes the rows that were read, all or none; false when that failed.
    bool removeSent() const;

private:
    QString readGroup(const QString& sql, const QString& group, const QStringList& children,
                      QList<qint64>* rowIds);

    QList<qint64> m_listenRows;
    QList<qint64> m_recordingRows;
    QList<qint64> m_podcastRows;
    QString m_elements;
};
