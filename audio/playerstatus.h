#pragma once

#include <QObject>

// Status codes of the players (StatusChanged(int)), by name for logs and test output.
namespace PlayerStatus
{
Q_NAMESPACE
enum Status : int {
    Started = 0,          // a source was opened and started
    Playing = 1,          // playing (again): buffering done, started, new metadata
    Closed = 2,           // closed, or every entry of the request used up
    Failed = 3,           // nothing playable, refused retry, missing codec
    PlaylistFailed = 4,   // the playlist download failed
    Buffering = 5,        // buffering started
    Connecting = 6,       // locating or connecting
    RecordingStarted = 7, // a recording sink was attached
    RecordingStopped = 8, // the recording sink was removed
    Other = 9,            // any other reader status
    FirstTick = 10,       // channel player: the first time tick with a positive time
    Reconnect = 11,       // channel player: a channel stream ended and the next one starts
};
Q_ENUM_NS(Status)
} // namespace PlayerStatus
