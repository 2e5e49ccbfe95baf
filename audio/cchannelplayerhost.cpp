/*
 * Holds one process-wide pointer for each kind of host in an atomic, so instance() can be read
 * from any thread without a lock. A destroyed host clears its own pointer. The recording host also
 * keeps a map from broadcast id to player, and a mutex guards each access to it.
 */
#include "cchannelplayerhost.h"

#include <atomic>

namespace
{
// The registered host of one kind; a host that goes away unregisters itself.
template <class Host> std::atomic<Host*>& registered()
{
    static std::atomic<Host*> host{nullptr};
    return host;
}

template <class Host> void unregister(Host* self)
{
    // Clears the pointer only while it still holds self, so destroying a host that setInstance()
    // has already replaced leaves its successor registered.
    registered<Host>().compare_exchange_strong(self, nullptr);
}
} // namespace

cChannelPlayerHost::~cChannelPlayerHost()
{
    unregister(this);
}

cChannelPlayerHost* cChannelPlayerHost::instance()
{
    return registered<cChannelPlayerHost>().load();
}

void cChannelPlayerHost::setInstance(cChannelPlayerHost* host)
{
    registered<cChannelPlayerHost>().store(host);
}

cRecordingRunHost::~cRecordingRunHost()
{
    unregister(this);
}

cRecordingRunHost* cRecordingRunHost::instance()
{
    return registered<cRecordingRunHost>().load();
}

void cRecordingRunHost::setInstance(cRecordingRunHost* host)
{
    registered<cRecordingRunHost>().store(host);
}

cChannelPlayer* cRecordingRunHost::getChannelPlayer(int broadcastId) const
{
    QMutexLocker locker(&m_playersLock);
    return m_recordingPlayers.value(broadcastId, nullptr);
}

void cRecordingRunHost::insertChannelPlayer(int broadcastId, cChannelPlayer* player)
{
    QMutexLocker locker(&m_playersLock);
    // A second insert under the same id replaces the earlier player.
    m_recordingPlayers.insert(broadcastId, player);
}

int cRecordingRunHost::removeChannelPlayer(int broadcastId)
{
    QMutexLocker locker(&m_playersLock);
    return int(m_recordingPlayers.remove(broadcastId));
}
