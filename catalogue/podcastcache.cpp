// Podcast cache of Database.
#include "database.h"

#include "podcast.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <memory>

cPodcast* Database::getPodcast(int id)
{
    if (cPodcast* cached = findPodcast(id))
        return cached;
    auto podcast = std::make_unique<cPodcast>();
    if (!podcast->load(id))
        return nullptr;

    QMutexLocker locker(&m_recordLock);
    if (cPodcast* cached = m_podcasts.value(id, nullptr))
        return cached;
    // Refreshes and downloads of cached podcasts run on the GUI thread.
    QThread* home = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    if (home && podcast->thread() != home)
        podcast->moveToThread(home);
    cPodcast* loaded = podcast.release(); // owned by the cache for the rest of the run
    m_podcasts.insert(id, loaded);
    return loaded;
}

cPodcast* Database::findPodcast(int id)
{
    QMutexLocker locker(&m_recordLock);
    return m_podcasts.value(id, nullptr);
}
