#pragma once

#include <QHash>
#include <QMutex>

class cChannelPlayer;
class cOutputDevice;
class cSendung;

// What the channel players need of the program around them: the main window's end-of-program
// notice and the deletion of finished players (the playback controller). The shell registers
// its implementation at start-up; without one, players end their threads but stay undeleted.
class cChannelPlayerHost
{
public:
    virtual ~cChannelPlayerHost();

    // Connects the main window's closingApp() to the player's slotApplicationTerminates().
    // Called on the player's thread when it creates its stream player.
    virtual void connectApplicationClosing(cChannelPlayer* player) = 0;
    // A player marked dispose-when-finished has ended its event loop: delete it later on the
    // host's own thread (its destructor waits for the thread). Called on the player's thread;
    // the player may be deleted by others first, so keep it in a QPointer.
    virtual void deleteChannelPlayer(cChannelPlayer* player) = 0;

    // The registered host, or null. It outlives every player.
    static cChannelPlayerHost* instance();
    static void setInstance(cChannelPlayerHost* host);
};

// What a channel player needs of the recording run of a broadcast (the recording lifecycle of
// the broadcast records). The layer that runs recordings registers it; without one, instant
// recordings cannot start and a stopped recording leaves the broadcast as it is. It keeps the
// channel players of running recordings; a destroyed host unregisters itself.
class cRecordingRunHost
{
public:
    virtual ~cRecordingRunHost();

    // Prepares the instant recording of a fresh broadcast (channel and start set) and returns
    // its recording sink, or null. Called on the caller's thread of StartRecordingWithDB.
    virtual cOutputDevice* initInstantRecording(cSendung* sendung) = 0;
    // The cached broadcast takes the device as its recording device and follows its
    // FileSizeChanged() (directly) and Error(int) (queued).
    virtual void attachRecordingDevice(cSendung* sendung, cOutputDevice* device) = 0;
    // The recording of the broadcast has stopped: it stores its duration and status. Called on
    // the player's thread.
    virtual void saveDauerStatus(cSendung* sendung) = 0;

    // Channel players of running recordings by broadcast id: a player enters when it starts a
    // broadcast's recording and leaves when that recording has stopped. Safe on any thread.
    cChannelPlayer* getChannelPlayer(int broadcastId) const;
    void insertChannelPlayer(int broadcastId, cChannelPlayer* player);
    int removeChannelPlayer(int broadcastId);

    static cRecordingRunHost* instance();
    static void setInstance(cRecordingRunHost* host);

private:
    mutable QMutex m_playersLock;
    QHash<int, cChannelPlayer*> m_recordingPlayers;
};
