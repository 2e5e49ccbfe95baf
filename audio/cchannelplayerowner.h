#pragma once

class QDateTime;
class cChannelPlayer;
class cOutputDevice;
class cSendung;

// What a channel player needs of the object that made it, its one owner: the owner's
// end-of-program notice and the deletion of the player once it has finished. Handed to the player
// when it is made; without one, a player ends its thread but stays undeleted. It outlives the
// player.
class cChannelPlayerOwner
{
public:
    virtual ~cChannelPlayerOwner() = default;

    // Connects the owner's end-of-program notice to the player's slotApplicationTerminates().
    // Called on the player's thread when it creates its stream player.
    virtual void connectApplicationClosing(cChannelPlayer* player) = 0;
    // A player marked dispose-when-finished has ended its event loop: delete it later on the
    // owner's own thread (its destructor waits for the thread). Called on the player's thread;
    // the player may be deleted by others first, so keep it in a QPointer.
    virtual void deleteChannelPlayer(cChannelPlayer* player) = 0;
};

// What a channel player needs of the recording run of a broadcast (the recording engine): the
// start of instant recordings and the end of a broadcast's recording. Handed to the player
// (cChannelPlayer::setRecordingHandOver()); without one, instant recordings cannot start and a
// stopped recording leaves the broadcast as it is. It outlives the player.
class cRecordingHandOver
{
public:
    virtual ~cRecordingHandOver() = default;

    // The broadcast (a cached record) that an instant recording writes, and its sink.
    struct InstantRecording {
        cSendung* broadcast = nullptr;
        cOutputDevice* device = nullptr;
    };
    // Starts the instant recording of the channel from start on, played by player: the engine
    // makes its broadcast (named after the channel and start, its first file registered),
    // registers the player under its id and follows the sink. Nothing (both null) when no sink
    // could be made. Called on the engine's thread.
    virtual InstantRecording startInstantRecording(int channelId, const QDateTime& start,
                                                   cChannelPlayer* player) = 0;
    // The recording of the broadcast has stopped: it stores its duration and status. Called on
    // the player's thread.
    virtual void saveDauerStatus(cSendung* sendung) = 0;
    // The player no longer records the broadcast. Safe on any thread.
    virtual int removeChannelPlayer(int broadcastId) = 0;
};
