#include "servicenotice.h"

#include "noticehost.h"

#include <QCoreApplication>

void showServiceUnreachable(const QString& host)
{
    static bool shown = false;
    NoticeHost* notices = NoticeHost::instance();
    if (shown || !notices)
        return;
    shown = true;
    const auto text = [](const char* key) { return QCoreApplication::translate("Player", key); };
    notices->showMessage(text("TEXT_POPUP_SERVICE_UNREACHABLE_TITEL"),
                         text("%1 TEXT_POPUP_SERVICE_UNREACHABLE_TEXT")
                             .arg(host.isEmpty() ? text("TEXT_SERVICE_NOT_SET") : host));
}
