#pragma once

#include <QString>

class cStreamPlayer;

// Where the loudspeaker sends the reports of a local WAV file it plays by itself: to the
// stream player that asked for it, as that player's reader would report them. The stream
// player's side implements this and registers it with cWavOutput::setLocalPlaybackReports.
class cLocalPlaybackReports
{
public:
    // Reader reports of local playback.
    enum class Status { Error, Started, EndOfFile, Closed };

    virtual ~cLocalPlaybackReports() = default;

    // A reader status report for the open with the given context id.
    virtual void localStatus(cStreamPlayer* player, Status status, int context) = 0;
    virtual void localBitrate(cStreamPlayer* player, int kbitPerSecond) = 0;
    virtual void localTitle(cStreamPlayer* player, const QString& title, const QString& author) = 0;
    // Played and total time of the file in whole seconds.
    virtual void localTime(cStreamPlayer* player, int elapsedSeconds, int totalSeconds) = 0;
};
