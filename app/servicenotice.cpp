/*
 * Tells the listener, at most once per run, that the service cannot be reached, with a text that
 * depends on whether any stations are stored.
 */
#include "servicenotice.h"

#include "noticehost.h"
#include "sqlhelpers.h"

#include <QCoreApplication>

void showServiceUnreachable(const QString& host)
{
    static bool shown = false;
    NoticeHost* notices = NoticeHost::instance();
    // Without a notice host the flag stays unset, so a later call can still show the message.
    if (shown || !notices)
        return;
    shown = true;
    const auto text = [](const char* key) { return QCoreApplication::translate("Player", key); };
    // A first start has no station list yet that could stay as it is.
    const bool noStations = Sql::firstValue("select count(*) from rdb_channels").toInt() == 0;
    notices->showMessage(text("TEXT_POPUP_SERVICE_UNREACHABLE_TITEL"),
                         (noStations ? text("%1 TEXT_POPUP_SERVICE_UNREACHABLE_EMPTY_TEXT")
                                     : text("%1 TEXT_POPUP_SERVICE_UNREACHABLE_TEXT"))
                             .arg(host.isEmpty() ? text("TEXT_SERVICE_NOT_SET") : host));
}
