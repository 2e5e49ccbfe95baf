/*
 * Emits the refresh signal directly on the database object's thread and queues it there from any
 * other thread.
 */
#include "listrefresh.h"

#include "database.h"

#include <QMetaObject>
#include <QThread>

void requestListRefresh()
{
    Database* db = Database::instance();
    if (QThread::currentThread() == db->thread()) {
        Q_EMIT db->currentModelRefreshRequested();
        return;
    }
    QMetaObject::invokeMethod(
        db, [db] { Q_EMIT db->currentModelRefreshRequested(); }, Qt::QueuedConnection);
}
