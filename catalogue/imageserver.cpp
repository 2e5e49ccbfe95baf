#include "imageserver.h"

#include "apppaths.h"
#include "serviceaddress.h"

#include <QUrl>

QString imageServerUrl(const QString& path)
{
    // ini service/image_host names the image server; without it the interface server serves.
    const QString host = AppPaths::iniValue("service/image_host").trimmed();
    if (host.isEmpty())
        return serviceAddress(path).toString();
    return "http://" + host + path;
}
