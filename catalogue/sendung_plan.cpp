// Planning a broadcast as a recording, the one way every list, page, dialog and link plans one.
#include "sendung.h"

#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "recordingclock.h"
#include "texthelpers.h"

#include <QDebug>

bool cSendung::hasEnded(const QDateTime& now) const
{
    const QDateTime start = dateTimeFromString(m_datum);
    return !start.isValid() || start.addSecs(m_dauer) < now;
}

bool cSendung::plan(QObject* noticeParent)
{
    if (hasEnded(RecordingClock::now())) {
        qCDebug(lcCatalogue).noquote()
            << QString("Sendung %1 ist schon vorbei, keine Aufnahme geplant").arg(m_id);
        NoticeHost::notice(noticeParent, tr("TEXT_POPUP_TIMER_OVER_TITEL"),
                           tr("TEXT_POPUP_TIMER_OVER_TEXT"), 1);
        return false;
    }
    m_status = Planned;
    save(true);
    StartTimer();
    return true;
}
