#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class cInternet;

// One queued programme search of a series order or a wish list.
struct UpdateAuftrag {
    QString stichwort;
    int id = 0;          // pdb_periodical_recording row
    int eintrag_typ = 0; // as read (kept, not sent)
    int sendung_id = 0;  // series id; 0 for a wish list
    int anzahl_teil = 0; // as read for a series (kept, not sent)
    int genre_id = 0;
    int type = 0;        // entry type the collecting query asked for: 1, 2 or 3
    int anzahl_tage = 0; // search window in days
};

// The maintenance run at start-up. On its own thread it first plans the next members of every
// regular recording from the moment the start began (their timers are armed on the object's
// thread at once, so that a member due while the later steps run records from its time), then
// keeps the recordings folder within its size limit, purges past broadcasts, collects the
// series orders and wish lists and sends the skin's programme request. The object itself stays on
// the thread that created it (the thread of the application object): there the queued searches go
// out, at most three at a time, and when the last answer is in, the thread's event loop ends.
// Besides requestStop(), the run asks endRequested (when given) at each of its steps, so that a
// request to end stops it even while the thread that would call requestStop() is busy.
class fs_maintenance : public QThread
{
    Q_OBJECT

public:
    // startedAt: the moment the start began (invalid: now); a member of a regular recording
    // that began since then is planned and starts at once, one that began before is not.
    explicit fs_maintenance(const QString& recordingsFolder,
                            std::function<bool()> endRequested = {},
                            const QDateTime& startedAt = QDateTime(), QObject* parent = nullptr);
    // Stops the run (a statement under way is cut short) and joins its thread.
    ~fs_maintenance() override;

    // Asks the run to stop without waiting for it: the quota walk and the purge end at their
    // next step, a statement under way is cut short, and no further search is sent. The end of
    // the program calls it first, so that the run has stopped when it is joined.
    void requestStop();

    // Requests sent and not yet answered; searches still queued.
    int activeRequests() const { return m_active; }
    int queuedOrders() const { return m_queue.size(); }

    static constexpr int kMaxActive = 3;
    static constexpr int kFirstSendMs = 200;
    static constexpr int kBusyRetryMs = 500;
    static constexpr int kSendSpacingMs = 10;

public Q_SLOTS:
    void onRequestComplete(int type);
    void startUpdateAuftrag();

protected:
    void run() override;

private:
    // Whether the run is to stop: requestStop() or endRequested. Any thread.
    bool stopRequested() const;
    static QList<UpdateAuftrag> collectOrders();
    static void expandRegularRecordings(const QDateTime& from);
    void endIfDone();

    const QString m_folder;
    const std::function<bool()> m_endRequested;
    const QDateTime m_startedAt;
    std::atomic<int> m_active{0};
    QList<UpdateAuftrag> m_queue; // object's thread only
    QList<QPointer<cInternet>> m_clients;
};

// Starts the maintenance run once for the recordings folder; the caller owns it.
std::unique_ptr<fs_maintenance> startFsMaintenance(const QString& recordingsFolder,
                                                   std::function<bool()> endRequested = {},
                                                   const QDateTime& startedAt = QDateTime());
