#include "database.h"

#include "channel.h"
#include "podcast.h"
#include "sendung.h"

#include <QCoreApplication>
#include <QRecursiveMutex>
#include <QThread>

namespace
{
Database* s_instance = nullptr;
QRecursiveMutex s_instanceLock;

const int kDefaultModelRefreshMs = 5000;

// Appends the id unless the list holds it already; false when it did.
bool addOnce(QList<int>& list, int id)
{
    if (list.contains(id))
        return false;
    list.append(id);
    return true;
}
} // namespace

Database* Database::instance()
{
    QMutexLocker locker(&s_instanceLock);
    if (!s_instance) {
        auto* db = new Database(); // lives until the end of the program; sets s_instance
        QCoreApplication* app = QCoreApplication::instance();
        if (app && db->thread() != app->thread())
            db->moveToThread(app->thread());
    }
    return s_instance;
}

Database::Database() : m_modelTimer(this)
{
    s_instance = this;
    DbCore::instance();
    m_modelTimer.setSingleShot(true);
    m_modelTimer.setInterval(kDefaultModelRefreshMs);
    connect(&m_modelTimer, &QTimer::timeout, this, &Database::slotUpdateModels);
}

Database::~Database()
{
    {
        QMutexLocker locker(&s_instanceLock);
        if (s_instance == this)
            s_instance = nullptr;
    }
    // The cached records end with the cache; the program ends the database after everything
    // that was handed one.
    QMutexLocker locker(&m_recordLock);
    qDeleteAll(m_channels);
    m_channels.clear();
    qDeleteAll(m_sendungen);
    m_sendungen.clear();
    qDeleteAll(m_podcasts);
    m_podcasts.clear();
}

bool Database::addRatedChannel(int channelId)
{
    QMutexLocker locker(&m_lock);
    return addOnce(m_ratedChannels, channelId);
}

bool Database::addRatedPodcast(int podcastId)
{
    QMutexLocker locker(&m_lock);
    return addOnce(m_ratedPodcasts, podcastId);
}

void Database::setModelRefreshInterval(int ms)
{
    m_modelTimer.setInterval(ms);
}

void Database::prepareUpdateModels()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &Database::prepareUpdateModels, Qt::QueuedConnection);
        return;
    }
    m_modelTimer.start();
}

void Database::slotUpdateModels()
{
    // The wish-list group rebuilds its query.
    Q_EMIT groupModelRefreshRequested(11);
}
