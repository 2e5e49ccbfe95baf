/*
 * Works through slow clean-up and planning steps on a worker thread, then sends programme searches
 * one by one from the thread that owns the object. run() does the blocking part and hands its
 * results over with queued calls, because the object's slots and timers belong to the other
 * thread. There startUpdateAuftrag() keeps calling itself by timer until the queue is empty. The
 * atomic m_active counts requests under way for both threads; when it is 0 and the queue is empty,
 * endIfDone() ends the event loop in which run() waits.
 */
#include "fsmaintenance.h"

#include "cinternet.h"
#include "database.h"
#include "logcategories.h"
#include "periodicalrecording.h"
#include "recordingcontrol.h"
#include "recordingquota.h"
#include "sqlhelpers.h"
#include "threadend.h"

#include <QDebug>
#include <QSqlQuery>
#include <QTimer>

#include <memory>
#include <utility>

namespace
{
// Search windows in days by entry type.
constexpr int kSeriesDays = 7;
// For entry type 2; type 1 takes kSeriesDays.
constexpr int kLastPartSeriesDays = 30;
constexpr int kWishListDays = 7;
} // namespace

fs_maintenance::fs_maintenance(const QString& recordingsFolder, std::function<bool()> endRequested,
                               const QDateTime& startedAt, QObject* parent)
    : QThread(parent), m_folder(recordingsFolder), m_endRequested(std::move(endRequested)),
      m_startedAt(startedAt.isValid() ? startedAt : QDateTime::currentDateTime())
{
}

// The thread is ended before the clients are deleted and the members go, since run() works with
// them.
fs_maintenance::~fs_maintenance()
{
    endThread(this, "fs_maintenance");
    // A client that deleted itself has left a null QPointer here, and deleting null does nothing.
    for (const QPointer<cInternet>& client : m_clients)
        delete client.data();
}

void fs_maintenance::requestStop()
{
    askThreadToEnd(this);
}

// Called from run() and from the slots on the object's thread, so m_endRequested must bear calls
// from both threads, even at the same time.
bool fs_maintenance::stopRequested() const
{
    return isInterruptionRequested() || (m_endRequested && m_endRequested());
}

void fs_maintenance::run()
{
    qCDebug(lcService) << "THREAD INFO: FS maintenance started";
    // The end of the program cuts the run short between its steps (and inside a statement).
    const auto stopped = [this] {
        if (!stopRequested())
            return false;
        qCDebug(lcService) << "THREAD INFO: FS maintenance terminate thread";
        return true;
    };
    // The same question without the log line, handed to the long steps, which may ask it many
    // times.
    const auto stop = [this] { return stopRequested(); };
    // Planning is quick and the walk and the purge may take long: the regular recordings'
    // members are planned and armed first, so that one due meanwhile records from its time.
    expandRegularRecordings(m_startedAt);
    if (stopped())
        return;
    // Queued, as the object lives on the thread that created it: the timers are then armed there
    // and not on this one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Asked again, because the end may have been requested between posting this call and
            // running it.
            if (!stopRequested())
                startRecordTimers();
        },
        Qt::QueuedConnection);

    Database* db = Database::instance();
    RecordingQuota::enforce(
        m_folder, RecordingQuota::limitGb(db->getSysVal("MaxFileSystemSpace", true)), stop);
    if (stopped())
        return;
    db->purgeOldSendungen(QDateTime(), stop);
    if (stopped())
        return;
    const QList<UpdateAuftrag> orders = collectOrders();
    if (stopped())
        return;
    qCDebug(lcService) << "THREAD INFO: FS maintenance done";

    // Counted before the request goes out, so that its answer finds it in the count.
    ++m_active;
    QPointer<cInternet> skin = new cInternet; // this thread's; deleted when the thread ends
    connect(skin, &cInternet::RequestComplete, this, &fs_maintenance::onRequestComplete);
    skin->UpdateSkinDependSendungen();
    qCDebug(lcService) << "fs_maintenance::startUpdateAuftrag Aktiv - in liste: " << m_active
                       << orders.size();
    // The orders travel as a copy inside the call, so m_queue is touched on the object's thread
    // alone and needs no lock.
    QMetaObject::invokeMethod(
        this,
        [this, orders] {
            m_queue = orders;
            QTimer::singleShot(kFirstSendMs, this, &fs_maintenance::startUpdateAuftrag);
        },
        Qt::QueuedConnection);

    // The loop serves the skin client's request, which lives on this thread, until endIfDone() or
    // a stop ends it.
    if (!stopRequested())
        exec();
    delete skin.data();
    qCDebug(lcService) << "THREAD INFO: FS maintenance terminate thread";
}

// Reads types 1 and 2 as series orders and type 3 as wish lists: a type 1 row searches 7 days
// ahead, a type 2 row 30. The regular recordings, type 4, are left to expandRegularRecordings().
QList<UpdateAuftrag> fs_maintenance::collectOrders()
{
    QList<UpdateAuftrag> orders;
    for (int type : {1, 2}) {
        QSqlQuery query = Sql::run("select id,eintrag_typ,sendung_id,anzahl_teil,stichwort,"
                                   "genre_id from pdb_periodical_recording where eintrag_typ =?",
                                   {type});
        // A query that failed is not active and simply adds no orders.
        while (query.isActive() && query.next()) {
            UpdateAuftrag order;
            order.id = query.value(0).toInt();
            order.eintrag_typ = query.value(1).toInt();
            order.sendung_id = query.value(2).toInt();
            order.anzahl_teil = query.value(3).toInt();
            order.stichwort = query.value(4).toString();
            order.genre_id = query.value(5).toInt();
            order.type = type;
            order.anzahl_tage = type == 1 ? kSeriesDays : kLastPartSeriesDays;
            qCDebug(lcService) << "found id " << order.sendung_id;
            // A series order cannot be searched without its series id; a NULL column reads as 0
            // too and is skipped.
            if (order.sendung_id != 0)
                orders.append(order);
        }
    }
    QSqlQuery wishes = Sql::run("select id,eintrag_typ,stichwort,genre_id from "
                                "pdb_periodical_recording where eintrag_typ =?",
                                {3});
    while (wishes.isActive() && wishes.next()) {
        UpdateAuftrag order;
        order.id = wishes.value(0).toInt();
        order.eintrag_typ = wishes.value(1).toInt();
        order.stichwort = wishes.value(2).toString();
        order.genre_id = wishes.value(3).toInt();
        order.type = 3;
        order.anzahl_tage = kWishListDays;
        qCDebug(lcService) << "found wunschliste id " << order.id;
        orders.append(order);
    }
    return orders;
}

void fs_maintenance::expandRegularRecordings(const QDateTime& from)
{
    const QVariantList ids = Sql::column(
        "select id,sendungen_id from pdb_periodical_recording where eintrag_typ =?", {4});
    for (const QVariant& id : ids)
        createNextPeriodicalRecording(id.toInt(), from);
}

// Sends at most one order per call and sets the timer for the next. If the skin request is still
// open, m_active starts at 1: two searches go out 10 ms apart, the third call finds 3 and tries
// again after 500 ms.
void fs_maintenance::startUpdateAuftrag()
{
    if (m_active >= kMaxActive) {
        qCDebug(lcService) << "number_inets_aktive > 2 ... warte";
        QTimer::singleShot(kBusyRetryMs, this, &fs_maintenance::startUpdateAuftrag);
        return;
    }
    if (stopRequested())
        m_queue.clear(); // the program ends: nothing more goes out
    if (m_queue.isEmpty()) {
        qCDebug(lcService) << "alle aufträge abgesetzt";
        // Needed here as well: if the last answer came before this call, no further
        // onRequestComplete() would end the loop.
        endIfDone();
        return;
    }
    ++m_active;
    const UpdateAuftrag order = m_queue.takeFirst();
    auto* client = new cInternet;
    // Remembered for the destructor, which deletes the clients that are still there.
    m_clients.append(client);
    connect(client, &cInternet::RequestComplete, this, &fs_maintenance::onRequestComplete);
    client->UpdateSendungenSearch(order.id, order.type, order.sendung_id, order.stichwort,
                                  order.anzahl_tage, order.genre_id);
    qCDebug(lcService) << "fs_maintenance::startUpdateAuftrag Aktiv - in liste: " << m_active
                       << m_queue.size();
    QTimer::singleShot(kSendSpacingMs, this, &fs_maintenance::startUpdateAuftrag);
}

// Runs on the object's thread for both kinds of client. The thread comparison leaves the skin's
// client alone, since it belongs to the worker and run() deletes it.
void fs_maintenance::onRequestComplete(int)
{
    --m_active;
    qCDebug(lcService) << "fs_maintenance::onRequestComplete Verbleibend: " << m_active;
    // A client that processed its reply has deleted itself already; the others go now.
    if (auto* client = qobject_cast<cInternet*>(sender()); client && client->thread() == thread())
        client->deleteLater();
    endIfDone();
}

// Both conditions count: m_active can fall to 0 between two searches while orders are still
// waiting.
void fs_maintenance::endIfDone()
{
    if (m_active == 0 && m_queue.isEmpty())
        quit();
}

// Must be called on a thread with a running event loop, because the queued calls and timers of the
// object run there. Destroying the returned pointer stops and joins the run.
std::unique_ptr<fs_maintenance> startFsMaintenance(const QString& recordingsFolder,
                                                   std::function<bool()> endRequested,
                                                   const QDateTime& startedAt)
{
    auto maintenance =
        std::make_unique<fs_maintenance>(recordingsFolder, std::move(endRequested), startedAt);
    maintenance->start(QThread::InheritPriority);
    return maintenance;
}
