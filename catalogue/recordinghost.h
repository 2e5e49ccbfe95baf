#pragma once

#include "registeredhost.h"

// What the broadcast records need of the recording engine. The engine registers its host at
// start-up; without one no recording can run and no timer is armed. A destroyed host
// unregisters itself.
class RecordingHost : public RegisteredHost<RecordingHost>
{
public:
    virtual ~RecordingHost() = default;

    // Drops the start and stop timers of the broadcast, if any.
    virtual void removeTimers(int broadcastId) = 0;
    // True while a channel player records the broadcast.
    virtual bool isRecording(int broadcastId) const = 0;
    // Stops the broadcast's running recording. True once no sink writes its files any more.
    virtual bool stopRecording(int broadcastId) = 0;

    // instance() and setInstance(): the registered host outlives every record that may call it.
};
