#pragma once

#include "links.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

#include <functional>

class LinksWindow;
class PlayerControl;
#include "cinternet.h"

// Runs "qlradio" links. Links that arrive before start-up has finished wait in a queue until
// runQueued(); a timer link waits while an earlier programme search is under way. Read-only
// commands run at once, commands that change state ask the listener first, "quit" and
// "SystemToSleep" are refused. Lives on the GUI thread.
class LinksHandler : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRecordPressDelayMs = 3000;
    static constexpr int kDetailsDelayMs = 1000;
    // The splash time links may ask for, counted from this object's creation.
    static constexpr int kMaxSplashSecs = 60;
    // Links kept waiting (for the end of start-up, or timer links for their search); further
    // ones are dropped.
    static constexpr int kMaxWaiting = 16;

    LinksHandler(LinksWindow& host, QObject* parent = nullptr);
    ~LinksHandler() override;

    // What links that play go through; without one they play nothing.
    void setPlayerControl(PlayerControl* control);

    // The command handler of one link.
    void handle(const QString& text);
    // Start-up has finished: runs the links that waited for it.
    void runQueued();
    // The programme search of a timer link under way; null when none.
    cInternet* pendingSearch() const { return m_search; }
    int queuedLinks() const { return m_waiting.size(); }

public Q_SLOTS:
    // The programme search has ended: plans the broadcast found, else one made from the link.
    void OnSearchTimerLink(int type);

private:
    void run(const Link& link);
    // The checked command, run after its question when it needs one.
    void execute(const Link& link);
    // Asks the question before a command; done gets the answer later.
    void confirm(const Link& link, const std::function<void(bool)>& done);
    QString targetOf(const Link& link) const;
    void recordChannel(int channelId);
    void startNextSearch();
    // The id of the broadcast planned from the search's answer; 0 when it found none, -1 when
    // the one found cannot be planned (recorded already), kOverTold when it is over (the
    // listener has been told).
    static constexpr int kOverTold = -2;
    int plannedFromSearch(cInternet* search);
    int plannedFromLink(const Link& link);
    void subscribePodcast(const QString& url);
    void playStream(int streamId);
    void addToFavorites(int channelId);
    void timerFailed();

    LinksWindow& m_host;
    QPointer<PlayerControl> m_control;
    QQueue<QString> m_waiting;
    QQueue<Link> m_timerLinks;
    QPointer<cInternet> m_search;
    QElapsedTimer m_sinceStart;
};
