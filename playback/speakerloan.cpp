/*
 * Passes one output device between players. During a hand-over lendTo() only notes the player, and
 * finish() gives it the device once the holder reports back, ends or is destroyed.
 */
#include "speakerloan.h"

#include "cchannelplayer.h"

SpeakerLoan::SpeakerLoan(cOutputDevice* speaker, QObject* parent)
    : QObject(parent), m_speaker(speaker)
{
}

void SpeakerLoan::handOver(cChannelPlayer* holder, cOutputDevice* to)
{
    finish(); // an earlier hand-over no longer holds the loudspeaker back
    m_handingOver = true;
    // Queued: the report comes from the hand-over's thread. A player that ends has finished
    // every hand-over it began.
    m_holderConnections << connect(holder, &cChannelPlayer::OutputHandedOver, this,
                                   &SpeakerLoan::finish, Qt::QueuedConnection)
                        << connect(holder, &QThread::finished, this, &SpeakerLoan::finish,
                                   Qt::QueuedConnection)
                        << connect(holder, &QObject::destroyed, this, &SpeakerLoan::finish);
    // Comes after the connections, so that the report cannot be missed.
    holder->handOverOutputDevice(m_speaker, to);
}

void SpeakerLoan::lendTo(cChannelPlayer* player)
{
    if (m_handingOver)
        m_waiting = player;
    else if (player)
        player->SetOutputDevice(m_speaker);
}

void SpeakerLoan::takeBack(cChannelPlayer* player)
{
    // A player that still waits has not been given the device, so only its claim is dropped.
    if (player && player == m_waiting)
        m_waiting = nullptr;
    else if (player)
        player->RemoveOutputDevice(m_speaker);
}

void SpeakerLoan::finish()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_holderConnections))
        disconnect(connection);
    m_holderConnections.clear();
    // Reached without a hand-over when handOver() clears up before its first one; nothing is
    // emitted then.
    if (!m_handingOver)
        return;
    m_handingOver = false;
    // The QPointer is null if the waiting player was destroyed meanwhile. m_handingOver is already
    // false, so a slot on handedOver() that calls lendTo() gets its device at once.
    if (QPointer<cChannelPlayer> player = std::exchange(m_waiting, nullptr))
        player->SetOutputDevice(m_speaker);
    emit handedOver();
}
