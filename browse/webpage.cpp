/*
 * Completes the trimmed text to a URL, then checks its scheme and host before the desktop gets it.
 */
#include "webpage.h"

#include "texthelpers.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

bool openWebPage(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    // An http address that names no host is refused too.
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        qWarning() << "not a web page, not opened:" << urlForLog(address);
        return false;
    }
    return QDesktopServices::openUrl(url);
}
