/*
 * Carries out links that reach the program from outside. A link is parsed, waits as text while the
 * host window is not started, then passes the checks in run and, where its command needs it, a
 * question to the listener before execute acts on it. Timer links take a longer way: they queue
 * again for a programme search, one at a time, and the answer plans the broadcast found or makes
 * one from the link itself. The host does everything visible, while the player control may be null
 * and is tested before each use.
 */
#include "linkshandler.h"

#include "channel.h"
#include "cinternet.h"
#include "database.h"
#include "linkswindow.h"
#include "log.h"
#include "logcategories.h"
#include "playercontrol.h"
#include "podcast.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "sendung.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QDebug>
#include <QTimer>

#include <memory>

namespace
{
// Navigation entries a link leads to: (top id, menu id).
constexpr int kPlannedTop = 11;
constexpr int kPlannedMenu = 13;
constexpr int kPodcastTop = 6;
constexpr int kPodcastMenu = 9;
constexpr int kFavoritesTop = 0;
constexpr int kFavoritesMenu = 1;
} // namespace

LinksHandler::LinksHandler(LinksWindow& host, QObject* parent) : QObject(parent), m_host(host)
{
    // The splash limit in handle counts from here, the creation of the handler.
    m_sinceStart.start();
}

void LinksHandler::setPlayerControl(PlayerControl* control)
{
    m_control = control;
}

LinksHandler::~LinksHandler()
{
    // A search still under way goes while the members its answer would use still exist, not later
    // with the children of QObject. Deleting null does nothing.
    delete m_search.data();
}

void LinksHandler::handle(const QString& text)
{
    const Link link = Link::parse(text);
    qCDebug(lcApp) << "Player::OnExternCall" << link.forLog();
    qCDebug(lcApp).noquote() << "Player::OnExternCall" + link.forLog();
    // Splash is dealt with before the started test because it concerns the time before the window
    // is up; queued, it would come too late.
    if (link.command() == Link::Splash) {
        // Links may lengthen the splash up to a fixed time after the start, no further.
        const int left = kMaxSplashSecs - int(m_sinceStart.elapsed() / 1000);
        const int seconds = qMin(link.number(2), left);
        // A part that is no number reads as 0, and once the limit has passed the remainder is 0 or
        // less; both leave the splash timer alone.
        if (seconds > 0)
            m_host.setSplashTimer(seconds);
        return;
    }
    if (!m_host.isStarted()) {
        // When the queue is full the new link is dropped and the older ones keep their places.
        // Only the text is kept; runQueued parses it again.
        if (m_waiting.size() < kMaxWaiting)
            m_waiting.enqueue(text);
        else
            qCDebug(lcApp).noquote() << "externcall verworfen: zu viele wartende Links";
        return;
    }
    run(link);
}

void LinksHandler::runQueued()
{
    // The link leaves the queue before it runs, so a nested call cannot run it twice. The started
    // state is asked again for each link, and what is left stays queued.
    while (!m_waiting.isEmpty() && m_host.isStarted())
        run(Link::parse(m_waiting.dequeue()));
}

void LinksHandler::run(const Link& link)
{
    // Comes before all checks: a link that is refused or names no command still brings the window
    // up.
    m_host.bringToFront();
    if (link.command() == Link::None)
        return;
    if (link.isRefused()) {
        qCDebug(lcApp).noquote() << "externcall abgelehnt: " + Link::keyword(link.command()) +
                                        " wird aus Links nicht ausgeführt";
        return;
    }
    if (!link.hasAllowedUrl()) {
        qCDebug(lcApp).noquote() << "externcall abgelehnt: nur http- und https-Adressen: " +
                                        Link::partForLog(link.url());
        return;
    }
    if (link.command() == Link::Timer) {
        qCDebug(lcApp).noquote() << "externcall param: " + link.forLog();
        const TimerLinkPeriod period(link.part(4), link.part(5), RecordingClock::now());
        // Checked before the question, so the listener is never asked about a period that cannot
        // be recorded. Only a period that has ended gets its own message; the other problems share
        // the general one.
        if (!period.isUsable()) {
            qCDebug(lcApp).noquote() << "externcall timer: " + period.problem();
            if (period.hasEnded())
                m_host.notify(tr("TEXT_POPUP_TIMER_OVER_TITEL"), tr("TEXT_POPUP_TIMER_OVER_TEXT"),
                              1);
            else
                timerFailed();
            return;
        }
    }
    if (link.command() == Link::AddToFav) {
        // Spares the listener a question without effect. addToFavorites tests the same again, as
        // the answer may come much later.
        const cChannel* channel = Database::instance()->getChannel(link.number(2));
        if (!channel || channel->isFavorite())
            return; // nothing to add
    }
    if (!link.needsConfirmation()) {
        execute(link);
        return;
    }
    // The command runs once the listener has said yes.
    const QPointer<LinksHandler> self(this);
    // The link is captured by value because the answer may arrive after the caller's link is gone.
    // The guarded pointer covers a handler destroyed while the question was open.
    confirm(link, [self, link](bool yes) {
        if (!self)
            return;
        if (yes)
            self->execute(link);
        else
            qCDebug(lcApp).noquote()
                << "externcall nicht bestätigt: " + Link::keyword(link.command());
    });
}

void LinksHandler::execute(const Link& link)
{
    switch (link.command()) {
    case Link::ChannelId:
        qCDebug(lcApp) << link.part(2);
        if (m_control)
            m_control->playChannel(link.number(2));
        break;
    case Link::RecordChannel:
        recordChannel(link.number(2));
        break;
    case Link::Timer:
        // The limit counts waiting links only; the one being searched has already left this queue.
        if (m_timerLinks.size() < kMaxWaiting)
            m_timerLinks.enqueue(link);
        else
            qCDebug(lcApp).noquote() << "externcall verworfen: zu viele wartende Timer-Links";
        startNextSearch();
        break;
    case Link::Podcast:
        subscribePodcast(link.url());
        break;
    case Link::CustomUrl:
        if (m_control)
            m_control->playLocalFile(link.url(), link.part(4));
        break;
    case Link::StreamId:
        playStream(link.number(2));
        break;
    case Link::AddToFav:
        addToFavorites(link.number(2));
        break;
    default:
        break;
    }
}

QString LinksHandler::targetOf(const Link& link) const
{
    const auto channelName = [](int id) {
        const cChannel* channel = Database::instance()->getChannel(id);
        return channel ? channel->getPlainDisplayName() : QString::number(id);
    };
    switch (link.command()) {
    case Link::RecordChannel:
    case Link::AddToFav:
        return channelName(link.number(2));
    case Link::Timer: {
        // Built only for its dates here; run has already refused a period that is not usable. The
        // end is shown as a time alone, since it lies within 24 hours of the start.
        const TimerLinkPeriod period(link.part(4), link.part(5), RecordingClock::now());
        const QString title = decodeLinkText(link.part(2));
        return (title.isEmpty() ? QString() : title + ", ") + channelName(link.number(3)) + ", " +
               period.start().toString("dd.MM.yyyy HH:mm") + " - " + period.end().toString("HH:mm");
    }
    case Link::Podcast:
        return urlForLog(link.url());
    case Link::CustomUrl:
        return link.part(4) + " (" + urlForLog(link.url()) + ")";
    default:
        return QString();
    }
}

void LinksHandler::confirm(const Link& link, const std::function<void(bool)>& done)
{
    // A CUSTOMURL link plays its address and adds no station: its question says so.
    const QString key = link.command() == Link::CustomUrl
                            ? QStringLiteral("TEXT_POPUP_LINK_PLAYURL")
                            : "TEXT_POPUP_LINK_" + Link::keyword(link.command()).toUpper();
    m_host.confirm(tr("TEXT_POPUP_LINK_FRAGE_TITEL"),
                   tr(key.toLatin1().constData()) + "\n" + targetOf(link), done);
}

void LinksHandler::recordChannel(int channelId)
{
    qCDebug(lcApp) << channelId;
    PlayerControl* control = m_control;
    if (!control)
        return;
    control->playChannel(channelId);
    control->playChannel(channelId);
    // With this object as context the call is dropped if the handler goes first. The control is
    // read again inside, because setPlayerControl may have changed it during the delay.
    QTimer::singleShot(kRecordPressDelayMs, this, [this, channelId] {
        PlayerControl* control = m_control;
        if (!control)
            return;
        // A press while something records would stop that recording.
        const bool playing = control->playtyp() == PlayerControl::ChannelType &&
                             control->channelId() == channelId &&
                             control->getPlaytyp() != PlayerControl::Stopped;
        if (!playing || RecordingControl::isRecordingRunning()) {
            qCDebug(lcApp).noquote()
                << "externcall recordchannel: Kanal spielt nicht oder Aufnahme läuft";
            return;
        }
        m_host.pressRecordButton();
    });
}

void LinksHandler::startNextSearch()
{
    // One search at a time: while m_search is set, further timer links stay queued.
    // OnSearchTimerLink clears it and calls here again, which keeps the queue moving.
    if (m_search || m_timerLinks.isEmpty())
        return;
    const Link link = m_timerLinks.dequeue();
    const TimerLinkPeriod period(link.part(4), link.part(5), RecordingClock::now());
    m_search = new cInternet(this);
    connect(m_search, &cInternet::RequestComplete, this, &LinksHandler::OnSearchTimerLink);
    // The answer brings only an int, so the link travels with the search as its tag and is parsed
    // again from there. The normalized text splits into the same parts.
    m_search->setTag(link.normalized());
    qCDebug(lcApp).noquote() << "externcall suche sendung " + link.forLog();
    // The texts come from the checked period, not from the link: an end over midnight is sent with
    // the date of the next day.
    m_search->SucheSendung(link.number(3), period.startText(), period.endText());
}

void LinksHandler::OnSearchTimerLink(int)
{
    cInternet* search = m_search;
    if (!search)
        return;
    // The result tells the cases apart: above 0 is the id of the planned broadcast, 0 means the
    // search gave nothing and the link itself is tried, kOverTold means the listener has been told
    // already, and another negative value ends in the failure message.
    int plannedId = plannedFromSearch(search);
    if (plannedId == 0)
        plannedId = plannedFromLink(Link::parse(search->getTag()));
    // We are inside a signal of this object, so it may only be deleted later. The pointer must be
    // null before startNextSearch below, or that call would return at once and the remaining links
    // would wait on.
    search->deleteLater();
    m_search = nullptr;

    if (plannedId > 0) {
        if (m_host.hasNavigation()) {
            m_host.navigate(kPlannedTop, kPlannedMenu);
            m_host.notify(tr("TEXT_POPUP_TIMER_OK_TITEL"), tr("TEXT_POPUP_TIMER_OK_TEXT"), 0);
            QTimer::singleShot(kDetailsDelayMs, this,
                               [this, plannedId] { m_host.showBroadcast(plannedId); });
        }
    } else if (plannedId != kOverTold) {
        timerFailed();
    }
    startNextSearch();
}

int LinksHandler::plannedFromSearch(cInternet* search)
{
    const int status = search->getResponseHeader().statusCode();
    const QList<cSendung*> found = search->getSendungen();
    if (status < 400 && search->success() && !found.isEmpty()) {
        // Only the first hit counts, and planning works on the database's record for its id, not
        // on the object the search returned.
        cSendung* sendung = Database::instance()->getSendung(found.first()->getId());
        qCDebug(lcApp).noquote()
            << QString("externcall OnSearchTimerLink gefunen id %1").arg(found.first()->getId());
        if (sendung && sendung->getId() != 0) {
            // A broadcast recorded already, or recording now, keeps its state and files.
            if (sendung->getStatus() != cSendung::Programme &&
                sendung->getStatus() != cSendung::Planned) {
                qCDebug(lcApp).noquote()
                    << QString("externcall OnSearchTimerLink id %1 schon aufgenommen")
                           .arg(sendung->getId());
                // Not 0, which would make the caller create a second broadcast from the link for
                // something already recorded.
                return -1;
            }
            // A broadcast that is over is refused, and the listener told so, by plan.
            return sendung->plan() ? sendung->getId() : kOverTold;
        }
    } else if (status >= 400 || !search->success()) {
        qCDebug(lcApp).noquote()
            << "externcall OnSearchTimerLink request error..keine daten " +
                   QString("Status Code: %1 RequestOK: %2").arg(status).arg(int(search->success()));
    }
    return 0;
}

int LinksHandler::plannedFromLink(const Link& link)
{
    qCDebug(lcApp).noquote() << "externcall OnSearchTimerLink nichts gefunen manuell anlegen";
    const cChannel* channel = Database::instance()->getChannel(link.number(3));
    const TimerLinkPeriod period(link.part(4), link.part(5), RecordingClock::now());
    // Tested against the present time again: the question and the search may have taken long
    // enough for the period to end.
    if (!channel || !period.isUsable())
        return 0;
    qCDebug(lcApp).noquote() << "externcall manuell anlegen alle parameter ok";
    auto made = std::make_unique<cSendung>();
    made->setChannelId(channel->getId());
    made->setDatum(dateTimeToString(period.start()));
    QString name = decodeLinkText(link.part(2));
    if (link.part(2).isEmpty())
        name = channel->getDisplayName() + ", " + timeStringUhr(made->getDatum());
    made->setSendungName(name);
    // One second longer than the period: 20:00:00 to 21:00:00 gives 3601.
    made->setDauer(period.duration());
    made->setGenre(0);
    made->setStatus(cSendung::Planned);
    made->save(true);
    const int id = made->getId();
    made.reset();
    // The timer is started on the record the database hands out, not on the temporary one, which
    // is released first. An id that is not above 0 counts as a failed save.
    cSendung* stored = id > 0 ? Database::instance()->getSendung(id) : nullptr;
    if (!stored)
        return 0;
    stored->StartTimer();
    return id;
}

void LinksHandler::timerFailed()
{
    qCDebug(lcApp).noquote() << "externcall keine sendung angelegt.... ";
    m_host.notify(tr("TEXT_POPUP_TIMER_FAIL_TITEL"), tr("TEXT_POPUP_TIMER_FAIL_TEXT"), 5);
}

void LinksHandler::subscribePodcast(const QString& url)
{
    const QVariant id = Sql::firstValue("SELECT id from pdb_podcasts where url = ?", {url});
    if (id.isValid()) {
        cPodcast* podcast = Database::instance()->getPodcast(id.toInt());
        // ToggleAbo works both ways, so it is called only for status 0; a feed already subscribed
        // just gets its page shown.
        if (podcast && podcast->getPodcastStatus() == 0)
            podcast->ToggleAbo();
        if (m_host.hasNavigation())
            m_host.navigate(kPodcastTop, kPodcastMenu);
        return;
    }
    // A new feed gets its row first and is read by the cache's record, so the downloads it
    // starts belong to the record the lists and pages show and keep running.
    cPodcast fresh;
    fresh.setUrl(url);
    fresh.setPodcastStatus(1);
    cPodcast* podcast =
        fresh.save(false) ? Database::instance()->getPodcast(fresh.getId()) : nullptr;
    if (!podcast) {
        m_host.podcastFailed();
        return;
    }
    // A record left in the cache under a reused id takes the new address.
    podcast->setUrl(url);
    podcast->setPodcastStatus(1);
    const int podcastId = podcast->getId();
    // Both handlers share this list, which is filled only after the lambda below has copied the
    // pointer. Whichever signal comes first cuts both connections. The record lives on and is
    // updated again later; a failure then must not delete the subscription.
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    const auto once = [connections] {
        for (const QMetaObject::Connection& connection : *connections)
            disconnect(connection);
    };
    connections->append(connect(podcast, &cPodcast::podcastsInserted, this, [this, once] {
        once();
        m_host.podcastInserted();
    }));
    connections->append(connect(podcast, &cPodcast::podcastsFaild, this, [this, once, podcastId] {
        once();
        // A feed that could not be read leaves no subscription behind.
        Sql::run("delete from pdb_podcasts where id = ?", {podcastId});
        m_host.podcastFailed();
    }));
    // Comes after both connections, so that an answer given during the call is not missed.
    podcast->update();
}

void LinksHandler::playStream(int streamId)
{
    QSqlQuery query = Sql::run("SELECT channel_id,url FROM rdb_streams WHERE id = ? ", {streamId});
    const bool found = query.next();
    const int channelId = found ? query.value(0).toInt() : 0;
    const QString url = found ? query.value(1).toString() : QString();
    const cChannel* channel = Database::instance()->getChannel(channelId);
    // An unknown stream id leaves channel id 0 and an empty address; without a channel record
    // nothing is played.
    if (channel && m_control)
        m_control->playLocalFile(url, channel->getPlainDisplayName());
}

void LinksHandler::addToFavorites(int channelId)
{
    cChannel* channel = Database::instance()->getChannel(channelId);
    // Needed although run tested it: the channel may have become a favourite while the question
    // was open, and toggling would then take it out.
    if (!channel || channel->isFavorite())
        return;
    channel->toggleFavorite();
    if (m_host.hasNavigation()) {
        m_host.navigate(kFavoritesTop, kFavoritesMenu);
        m_host.notify(tr("TEXT_POPUP_FAVADD_OK_TITEL"), tr("TEXT_POPUP_FAVADD_OK_TEXT"), 0);
    }
}
