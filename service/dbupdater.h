#pragma once

#include <QList>
#include <QPointer>
#include <QThread>

class cInternet;

// Brings the local catalogue up to date with the web service, at every start and then every
// kPeriodMs: pings the interface server (on its own thread), sends the version check, emits
// canStartNow(), waits for the splash to close, then sends the seven update requests at once,
// shows a notice while they run and, when all have completed, queues the refresh of the
// subscribed podcasts and emits dbupdateReady().
//
// The object lives on the GUI thread that creates it; only the ping runs on the new thread. The
// version check, the update requests, their reply handlers and the writers they call run on the
// GUI thread. An object runs once. When its thread has ended the object deletes itself (hold it
// in a QPointer); destroying it while it runs asks the thread to stop, cuts short a statement
// it runs, joins it and frees the requests still under way.
class db_updater : public QThread
{
    Q_OBJECT

public:
    // Waits of the run; tests may shorten them before start().
    struct Delays {
        int startTimeoutMs = 10000; // canStartNow() at the latest this long after the start
        int splashPollMs = 500;     // re-check of the splash-closed flag
        int noticeDelayMs = 5000;   // notice after the requests start, and its retries
        int wizardRaiseMs = 500;    // the first-start wizard is raised above the notice
    };

    // Interval of the periodic runs the main window starts.
    static constexpr int kPeriodMs = 43200000;
    // Completion bits of the requests this class sends (types 0, 1, 2, 3, 12, 13, 7 and 16).
    static constexpr int kFinishMask = 0x63F;
    static constexpr qint64 kPingLimit = 200000;

    explicit db_updater(QObject* parent = nullptr);
    ~db_updater() override;

    void setDelays(const Delays& delays) { m_delays = delays; }
    int getCompletionBits() const { return m_completionBits; }
    bool isUpdateFinished() const { return m_finished; }

Q_SIGNALS:
    // At most once: after the version check has completed or startTimeoutMs after the start.
    void canStartNow();
    // Once, when every awaited request has completed (successfully or not).
    void dbupdateReady();
    // Before dbupdateReady(), when the catalogue request got no answer at all: the interface
    // server (host, or host:port) could not be reached.
    void serviceUnreachable(const QString& host);

private Q_SLOTS:
    void OnComplete(int type);
    void start_updating();
    void wait_for_splash_closed();
    void OnDownloadProgress(qint64 bytes);
    void OnProcessing(int kind, int percent);
    void OnTimeoutStart();
    void ShowUpdateHinweis();

protected:
    void run() override;

private:
    // A client on the GUI thread whose completion and progress reach this object.
    cInternet* makeClient();
    void releaseClient(cInternet* client);
    void sendStartSignal();
    void startRequests();
    void finishUpdate();

    Delays m_delays;
    int m_completionBits = 0;
    // Created and freed on the update thread only.
    QPointer<cInternet> m_pingClient;
    // GUI thread: the clients kept to tell progress apart, and every client still under way.
    QPointer<cInternet> m_versionClient;
    QPointer<cInternet> m_updateDbClient;
    QPointer<cInternet> m_senderRatingClient;
    QPointer<cInternet> m_listenClient;
    QPointer<cInternet> m_topsenderClient;
    QPointer<cInternet> m_podListenClient;
    QList<QPointer<cInternet>> m_clients;
    bool m_canStartSent = false;
    bool m_finished = false;
    bool m_catalogueUnreached = false;
    // The last percent logged per writer phase, so that each step is logged once.
    int m_loggedPercent[3] = {-1, -1, -1};
    QPointer<QObject> m_notice;
};
