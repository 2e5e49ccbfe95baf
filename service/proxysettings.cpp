#include "proxysettings.h"

#include "dbcore.h"
#include "proxypassword.h"

QNetworkProxy ProxySettings::current()
{
    DbCore* db = DbCore::instance();
    if (!db->getSysValBool(QStringLiteral("CFG_Internet_use_proxy")))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    const QString server = db->getSysVal(QStringLiteral("CFG_Internet_proxy_server"), true);
    const QString port = db->getSysVal(QStringLiteral("CFG_Internet_proxy_port"), true);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, server.trimmed(), port.trimmed().toUShort());
    if (db->getSysValBool(QStringLiteral("CFG_Internet_use_auth"))) {
        proxy.setUser(db->getSysVal(QStringLiteral("CFG_Internet_auth_user"), true));
        proxy.setPassword(ProxyPassword::get());
    }
    return proxy;
}
