#pragma once

#include "registeredhost.h"

#include <functional>

class cSendung;

// What the broadcast records need of the recording engine. The engine registers its host at
// start-up; without one no recording can run. A destroyed host unregisters itself.
class RecordingHost : public RegisteredHost<RecordingHost>
{
public:
    virtual ~RecordingHost() = default;

    // True while a channel player records the broadcast.
    virtual bool isRecording(int broadcastId) const = 0;
    // Stops the broadcast's running recording for good (nothing stores its end) without
    // waiting: stopped follows once no sink writes its files any more, at once when none does,
    // else at the recording's end, and when that does not come within a bound the recording is
    // cancelled and stopped follows then.
    virtual void stopRecording(int broadcastId, std::function<void()> stopped) = 0;

    // The recording run: a recording player of its own (registered under the broadcast's id)
    // plays the broadcast's channel, and once it plays a sink records it.
    virtual void startRecording(cSendung* sendung) = 0;
    // The recording's end has come: its player stops, the broadcast then stores its duration.
    // False when no player records the broadcast.
    virtual bool endRecording(int broadcastId) = 0;
    // Cancels the broadcast's recording: its player leaves the registry and ends, taking the
    // sink with it.
    virtual void cancelRecording(int broadcastId) = 0;

    // instance() and setInstance(): the registered host outlives every record that may call it.
};
