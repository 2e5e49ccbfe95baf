#pragma once

#include <QDateTime>
#include <QPair>
#include <QString>

class StreamRecord;

// The usage statistics rows of the channel players, written on the calling thread's own
// database connection: one listen_time row per listening period of a catalogue stream, one
// recording_time row per recording. Periods under one second leave no row.
namespace ChannelPlayerStats
{
// The "yyyyMMddhhmmss" texts (von, bis) of a period of elapsedMs that ends at end, both shifted
// by diffSeconds (the server's time difference).
QPair<QString, QString> period(const QDateTime& end, int diffSeconds, qint64 elapsedMs);

// Writes the listen_time row (the URL only for streams of own stations, id 0). After more than
// 10 s of listening, while no upload is under way, more than two stored rows are reported to
// the service.
void writeListenTime(const StreamRecord& stream, qint64 elapsedMs, int connectMs);
void writeRecordingTime(const StreamRecord& stream, qint64 elapsedMs);
} // namespace ChannelPlayerStats
