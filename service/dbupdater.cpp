#include "dbupdater.h"

#include "cinternet.h"
#include "database.h"
#include "listrefresh.h"
#include "log.h"
#include "logcategories.h"
#include "podcast.h"
#include "threadend.h"
#include "updaterhost.h"

#include <QDebug>
#include <QTimer>

#include <functional>
#include <utility>

namespace
{
struct Completion {
    int type;
    int bit;
    const char* logLine;
};

// Log line and completion bit per request type. The podcast requests have bits of their own but
// are not sent by the update.
const Completion kCompletions[] = {
    {cInternet::TypeVersionCheck, 0x10, "version_info komplett"},
    {cInternet::TypeUpdateDB, 0x1, "db_update komplett"},
    {cInternet::TypeUpdateListen, 0x2, "db_listen_update komplett"},
    {cInternet::TypeUpdateTopsender, 0x4, "db_topsender_update komplett"},
    {cInternet::TypeUpdatePodListen, 0x8, "db_podlisten_update komplett"},
    {cInternet::TypePlayInfo, 0x20, "send run info komplett"},
    {cInternet::TypeUpdateSendungen, 0x200, "db_sendungen_update komplett"},
    {cInternet::TypeUpdateSenderRating, 0x400, "senderrating update komplett"},
    {cInternet::TypeUpdatePodcast, 0x40, "db_podcast_update komplett"},
    {cInternet::TypeUpdateToppodcast, 0x80, "db_toppodcast_update komplett"},
    {cInternet::TypeUpdatePodFolgen, 0x100, "db_podcastfolgen_update komplett"},
};

} // namespace

db_updater::db_updater(QObject* parent) : QThread(parent)
{
    // A finished run is released; the thread's end reaches this object on the GUI thread.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

db_updater::~db_updater()
{
    if (isRunning())
        endThread(this, "db_updater");
    for (const QPointer<cInternet>& client : std::as_const(m_clients))
        delete client.data(); // aborts a request still under way
}

void db_updater::run()
{
    qCDebug(lcService).noquote() << "db_updater start";
    // A timer of this thread, freed with the run even when the loop ends before it fires.
    QTimer startTimeout;
    startTimeout.setSingleShot(true);
    connect(&startTimeout, &QTimer::timeout, this, &db_updater::OnTimeoutStart);
    startTimeout.start(m_delays.startTimeoutMs);
    start_updating();
    if (!isInterruptionRequested())
        exec();
    delete m_pingClient.data(); // a ping still under way when the run was asked to quit
    qCDebug(lcService).noquote() << "db_updater exit";
}

void db_updater::start_updating()
{
    connect(Database::instance(), &Database::updateProgress, this, &db_updater::OnProcessing);

    // This client belongs to the update thread; its completion is queued to the GUI thread and
    // it is freed on this thread once it has completed.
    m_pingClient = new cInternet;
    connect(m_pingClient, &cInternet::RequestComplete, this, &db_updater::OnComplete);
    connect(m_pingClient, &cInternet::RequestComplete, m_pingClient, &QObject::deleteLater);
    connect(m_pingClient, &cInternet::DownloadingProgress, this, &db_updater::OnDownloadProgress);
    m_pingClient->Download(cInternet::serviceUrl("/ping.html").toString(), kPingLimit);
}

cInternet* db_updater::makeClient()
{
    auto* client = new cInternet; // freed on its completion or with this object
    m_clients.append(client);
    connect(client, &cInternet::RequestComplete, this, &db_updater::OnComplete);
    connect(client, &cInternet::DownloadingProgress, this, &db_updater::OnDownloadProgress);
    return client;
}

void db_updater::releaseClient(cInternet* client)
{
    m_clients.removeAll(client);
    m_clients.removeAll(nullptr);
    // Clients of processed replies delete themselves, those of failed requests are left to their
    // creator; a second deleteLater is harmless.
    client->deleteLater();
}

void db_updater::OnTimeoutStart()
{
    sendStartSignal();
}

void db_updater::sendStartSignal()
{
    if (m_canStartSent)
        return;
    m_canStartSent = true;
    Q_EMIT canStartNow();
}

void db_updater::OnComplete(int type)
{
    if (type == cInternet::TypeDownload) {
        // The ping's result does not matter: a failed ping leads to the version check as well.
        qCDebug(lcService).noquote() << "ping received ";
        m_versionClient = makeClient();
        m_versionClient->VersionCheck();
        return;
    }
    // Called directly by the GUI thread's clients (the ping's completion arrives queued and is
    // handled above without touching its client).
    if (auto* client = qobject_cast<cInternet*>(sender()); client && m_clients.contains(client)) {
        // Not reached: the catalogue request failed without any answer of the server.
        if (type == cInternet::TypeUpdateDB && !client->success() &&
            !client->getResponseHeader().isValid())
            m_catalogueUnreached = true;
        releaseClient(client);
    }

    for (const Completion& completion : kCompletions) {
        if (completion.type != type)
            continue;
        qCDebug(lcService).noquote() << completion.logLine;
        m_completionBits |= completion.bit;
        break;
    }
    if (type == cInternet::TypeVersionCheck) {
        const QPointer<db_updater> self(this);
        sendStartSignal();
        if (!self)
            return;
        wait_for_splash_closed();
        return;
    }
    if (!m_finished && (m_completionBits & kFinishMask) == kFinishMask)
        finishUpdate();
}

void db_updater::wait_for_splash_closed()
{
    UpdaterHost* host = UpdaterHost::instance();
    if (host && !host->isSplashClosed()) {
        QTimer::singleShot(m_delays.splashPollMs, this, &db_updater::wait_for_splash_closed);
        return;
    }
    QTimer::singleShot(m_delays.noticeDelayMs, this, &db_updater::ShowUpdateHinweis);
    startRequests();
}

void db_updater::startRequests()
{
    // Each client is kept before its request starts: a request may complete at once.
    const QPointer<db_updater> self(this);
    const std::function<void(cInternet*)> requests[] = {
        [this](cInternet* c) { (m_updateDbClient = c)->UpdateDB(); },
        [this](cInternet* c) { (m_senderRatingClient = c)->UpdateSenderRating(); },
        [this](cInternet* c) { (m_listenClient = c)->UpdateListen(); },
        [this](cInternet* c) { (m_topsenderClient = c)->UpdateTopsender(); },
        [this](cInternet* c) { (m_podListenClient = c)->UpdatePodListen(); },
        [](cInternet* c) { c->SendPlayInfo(); },
        [](cInternet* c) { c->UpdateSendungenTipps(); },
    };
    for (const auto& request : requests) {
        if (!self)
            return;
        request(makeClient());
    }
}

void db_updater::ShowUpdateHinweis()
{
    UpdaterHost* host = UpdaterHost::instance();
    if (!host || !host->isBrowseScreenVisible()) {
        QTimer::singleShot(m_delays.noticeDelayMs, this, &db_updater::ShowUpdateHinweis);
        return;
    }
    if (m_finished || m_notice)
        return;
    m_notice =
        host->showUpdateNotice(tr("TEXT_POPUP_DB_UPDATE_TITEL"), tr("TEXT_POPUP_DB_UPDATE_TEXT"));
    if (host->activateWizard()) {
        // The wizard stays above the notice.
        QTimer::singleShot(m_delays.wizardRaiseMs, this, [] {
            if (UpdaterHost* current = UpdaterHost::instance())
                current->raiseWizard();
        });
    }
}

void db_updater::finishUpdate()
{
    cPodcast::updateSubscribed();
    m_finished = true;
    // A list opened while the catalogue was empty or older shows the new stations.
    requestListRefresh();
    const QPointer<db_updater> self(this);
    if (m_catalogueUnreached) {
        const QUrl service = cInternet::serviceUrl(QStringLiteral("/"));
        const int defaultPort = service.scheme() == QLatin1String("https") ? 443 : 80;
        const QString host = service.port(defaultPort) != defaultPort
                                 ? service.host() + ':' + QString::number(service.port())
                                 : service.host();
        qCDebug(lcService).noquote() << "Dienst nicht erreichbar: " + host;
        Q_EMIT serviceUnreachable(host);
        if (!self)
            return;
    }
    Q_EMIT dbupdateReady();
    if (!self)
        return;
    if (m_notice) {
        if (UpdaterHost* host = UpdaterHost::instance())
            host->closeUpdateNotice(m_notice);
        m_notice = nullptr;
    }
    exit(0);
}

void db_updater::OnProcessing(int kind, int percent)
{
    static const char* const kLines[] = {"DB Updating Sender ", "DB Updating Channel ",
                                         "DB Updating Streams "};
    if (kind < 0 || kind > 2 || m_loggedPercent[kind] == percent)
        return;
    m_loggedPercent[kind] = percent;
    qCDebug(lcService).noquote() << kLines[kind] + QString::number(percent) + "%";
}

void db_updater::OnDownloadProgress(qint64 bytes)
{
    const QObject* client = sender();
    const char* line = nullptr;
    if (!client)
        return;
    if (client == m_updateDbClient)
        line = "db_update bytes geladen ";
    else if (client == m_listenClient)
        line = "db_listen_update bytes geladen ";
    else if (client == m_topsenderClient)
        line = "db_topsender_update bytes geladen ";
    else if (client == m_podListenClient)
        line = "db_podlisten_update bytes geladen ";
    if (line)
        qCDebug(lcService).noquote() << line + QString::number(bytes);
}
