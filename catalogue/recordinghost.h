#pragma once

// What the broadcast records need of the recording engine. The engine registers its host at
// start-up; without one no recording can run and no timer is armed.
class RecordingHost
{
public:
    virtual ~RecordingHost() = default;

    // Drops the start and stop timers of the broadcast, if any.
    virtual void removeTimers(int broadcastId) = 0;
    // Stops the broadcast's running recording. True once no sink writes its files any more.
    virtual bool stopRecording(int broadcastId) = 0;

    // The registered host, or null. The host outlives every record that may call it.
    static RecordingHost* instance();
    static void setInstance(RecordingHost* host);
};
