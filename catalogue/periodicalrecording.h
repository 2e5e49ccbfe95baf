#pragma once

#include <QDateTime>

// Plans the upcoming broadcasts of a regular recording (entry type 4 of
// pdb_periodical_recording) so that four of them lie ahead of now (the current local time when
// invalid): each at the next date of the order's repeat rule after the latest one, with the
// order's channel, title, duration and genre, linked to the order and given its recording
// options. A rule without a next date plans nothing. False when a statement failed (nothing is
// changed then).
bool createNextPeriodicalRecording(int orderId, const QDateTime& now = QDateTime());

// Copies the recording options stored under one key of pdb_recording_settings to another key
// (a broadcast id, or minus a regular recording's id). Nothing happens without a source row.
bool copyRecordingSettings(int fromKey, int toKey);
