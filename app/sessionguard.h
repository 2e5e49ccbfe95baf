#pragma once

#include "powerrules.h"

#include <QDateTime>
#include <QObject>
#include <QString>

class SessionInhibitor;

// The guard of the desktop session's end: while a recording runs, or one is planned within
// twelve hours, the desktop asks the listener before it ends the session and shows why;
// otherwise, and once the program powers the computer off itself, the session ends unasked.
// Works on the inhibitor handed in.
class SessionGuard : public QObject
{
    Q_OBJECT

public:
    SessionGuard(SessionInhibitor* inhibitor, QObject* parent = nullptr);

    // Holds or releases the end of the session for what runs and is planned now.
    void update(bool recording, const QDateTime& next, const QDateTime& now,
                bool shutdownInProgress);
    // The session may end unasked.
    void release();
    // The desktop holds the end of the session for us and asks the listener itself.
    bool desktopAsks() const;

    // The reason the desktop shows for a decision (the title of the program's own question: its
    // text counts the seconds of that question down); empty when the session may end unasked.
    static QString reason(PowerRules::SessionEnd decision);

private:
    SessionInhibitor* m_inhibitor;
};
