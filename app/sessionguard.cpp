/*
 * Turns the power rules' decision into a hold on the session's end. Each update maps that decision
 * to a text and either hands it to the inhibitor or releases; the held state lives in the
 * inhibitor alone.
 */
#include "sessionguard.h"

#include "sessioninhibitor.h"

#include <QCoreApplication>

SessionGuard::SessionGuard(SessionInhibitor* inhibitor, QObject* parent)
    : QObject(parent), m_inhibitor(inhibitor)
{
}

QString SessionGuard::reason(PowerRules::SessionEnd decision)
{
    switch (decision) {
    case PowerRules::SessionEnd::AskWhileRecording:
        return QCoreApplication::translate("myapplication", "TEXT_POPUP_SHUTDOWN2_TITEL");
    case PowerRules::SessionEnd::AskPlanned:
        return QCoreApplication::translate("myapplication", "TEXT_POPUP_SHUTDOWN1_TITEL");
    case PowerRules::SessionEnd::Pass:
        break;
    }
    return QString();
}

void SessionGuard::update(bool recording, const QDateTime& next, const QDateTime& now,
                          bool shutdownInProgress)
{
    const QString why = reason(PowerRules::sessionEnd(recording, next, now, shutdownInProgress));
    // An empty text is the only signal to release. translate returns the key itself when no
    // translation is found, so a missing translation still holds the session.
    if (why.isEmpty())
        m_inhibitor->release();
    else
        m_inhibitor->hold(why);
}

void SessionGuard::release()
{
    m_inhibitor->release();
}

bool SessionGuard::desktopAsks() const
{
    return m_inhibitor->isHeld();
}
