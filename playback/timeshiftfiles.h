#pragma once

#include <QString>

// The files of a paused live channel in the recordings folder: "playfile_<n>.mp3". Each pause
// takes the first free name; the file goes when the pause ends or the program ends, and a
// start removes those a crash left behind.
namespace TimeShiftFiles
{
// The first "playfile_<n>.mp3" (n = 0, 1, ...) in folder (ending in a separator) that does not
// exist.
QString freePath(const QString& folder);
// Removes the regular files of that name form in folder; links, folders and other names stay.
// Returns how many went.
int removeLeftovers(const QString& folder);
} // namespace TimeShiftFiles
