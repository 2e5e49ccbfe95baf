/*
 * Keeps two flags, pointer inside and opened by keyboard, and two single-shot timers that turn
 * arrivals and departures into the delayed openDue and closeDue signals. An arrival stops the
 * closing delay and a departure the opening one, so the two do not run together.
 */
#include "hoverpresence.h"

#include <QTimer>

HoverPresence::HoverPresence(int delayMs, QObject* parent)
    : QObject(parent), m_openDelay(new QTimer(this)), m_closeDelay(new QTimer(this))
{
    for (QTimer* delay : {m_openDelay, m_closeDelay}) {
        delay->setSingleShot(true);
        delay->setInterval(delayMs);
    }
    connect(m_openDelay, &QTimer::timeout, this, &HoverPresence::openDue);
    connect(m_closeDelay, &QTimer::timeout, this, &HoverPresence::closeDue);
}

bool HoverPresence::keepsOpen(bool keyboardInside) const
{
    return m_pointerInside || (m_keyboardOpened && keyboardInside);
}

bool HoverPresence::pointerArrived()
{
    // A repeated arrival must not restart the delay, or a pointer in motion would keep putting the
    // opening off.
    if (m_pointerInside)
        return false;
    m_pointerInside = true;
    m_closeDelay->stop();
    m_openDelay->start();
    return true;
}

bool HoverPresence::pointerLeft()
{
    if (!m_pointerInside)
        return false;
    m_pointerInside = false;
    // The pointer has been over it: the pointer, no longer a focused icon, keeps it open.
    m_keyboardOpened = false;
    m_openDelay->stop();
    m_closeDelay->start();
    return true;
}

void HoverPresence::closing()
{
    m_openDelay->stop();
    m_keyboardOpened = false;
}

void HoverPresence::reset()
{
    closing();
    m_closeDelay->stop();
}
