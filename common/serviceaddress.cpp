/*
 * Builds an http URL from the ini's host and port.
 */
#include "serviceaddress.h"

#include "apppaths.h"

QUrl serviceAddress(const QString& path)
{
    QUrl url;
    url.setScheme("http");
    url.setHost(AppPaths::iniValue("service/host").trimmed());
    bool ok = false;
    const int port = AppPaths::iniValue("service/port", "80").trimmed().toInt(&ok);
    // A port that is unparsable, out of range or http's default 80 is left out.
    if (ok && port > 0 && port < 65536 && port != 80)
        url.setPort(port);
    url.setPath(path);
    return url;
}
