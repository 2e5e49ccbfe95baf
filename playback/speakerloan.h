#pragma once

#include <QObject>
#include <QPointer>

class cChannelPlayer;
class cOutputDevice;

// Lends the loudspeaker to the main player. While a player hands what the loudspeaker has
// queued to another sink (a live pause), the loudspeaker is the player's until the player
// reports the hand-over done (or ends); only then does the main player of that moment get it.
// Nothing here waits for a player's threads. GUI thread.
class SpeakerLoan : public QObject
{
    Q_OBJECT
public:
    explicit SpeakerLoan(cOutputDevice* speaker, QObject* parent = nullptr);

    // holder puts to (null: nothing) in the loudspeaker's place; returns at once.
    void handOver(cChannelPlayer* holder, cOutputDevice* to);
    // player plays through the loudspeaker: at once, or when the hand-over under way is done.
    void lendTo(cChannelPlayer* player);
    // player plays through it no more.
    void takeBack(cChannelPlayer* player);
    bool isHandingOver() const { return m_handingOver; }

signals:
    // The loudspeaker is free again (and lent to the waiting player, if any).
    void handedOver();

private:
    void finish();

    cOutputDevice* const m_speaker;
    bool m_handingOver = false;
    QPointer<cChannelPlayer> m_waiting; // gets the loudspeaker once it is free
    QList<QMetaObject::Connection> m_holderConnections;
};
