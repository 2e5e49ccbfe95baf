// Record caches of Database. They live here because they create the record classes; storage
// itself does not depend on them.
#include "database.h"

#include "channel.h"
#include "sendung.h"
#include "userdefinedstation.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <memory>

cChannel* Database::getChannel(int id)
{
    {
        QMutexLocker locker(&m_recordLock);
        if (cChannel* cached = m_channels.value(id, nullptr))
            return cached;
    }
    std::unique_ptr<cChannel> channel;
    if (id >= kUserStationOffset)
        channel = std::make_unique<cUserDefinedStation>();
    else
        channel = std::make_unique<cChannel>();
    if (!channel->load(id >= kUserStationOffset ? id - kUserStationOffset : id))
        return nullptr;

    QMutexLocker locker(&m_recordLock);
    // Another thread may have loaded the same record meanwhile: the first one stays.
    if (cChannel* cached = m_channels.value(id, nullptr))
        return cached;
    cChannel* loaded = channel.release(); // owned by the cache for the rest of the run
    m_channels.insert(id, loaded);
    return loaded;
}

cSendung* Database::getSendung(int id, bool noCache)
{
    {
        QMutexLocker locker(&m_recordLock);
        if (cSendung* cached = m_sendungen.value(id, nullptr))
            return cached;
    }
    auto sendung = std::make_unique<cSendung>();
    if (!sendung->loadById(id))
        return nullptr;
    if (noCache)
        return sendung.release(); // the caller's

    QMutexLocker locker(&m_recordLock);
    if (cSendung* cached = m_sendungen.value(id, nullptr))
        return cached;
    // Cached records serve the GUI thread's timers and signals.
    QThread* home = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (home && sendung->thread() != home)
        sendung->moveToThread(home);
    cSendung* loaded = sendung.release(); // owned by the cache for the rest of the run
    m_sendungen.insert(id, loaded);
    return loaded;
}

int Database::removeSendung(int id)
{
    QMutexLocker locker(&m_recordLock);
    return int(m_sendungen.remove(id));
}
