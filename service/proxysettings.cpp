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
    bool portOk = false;
    const quint16 portNumber = port.trimmed().toUShort(&portOk);
    // Switched on without a usable server or port, it cannot be used: the connections go
    // direct (the web engine would end the program on a proxy without a host).
    if (server.trimmed().isEmpty() || !portOk || portNumber == 0)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    QNetworkProxy proxy(QNetworkProxy::HttpProxy, server.trimmed(), portNumber);
    if (db->getSysValBool(QStringLiteral("CFG_Internet_use_auth"))) {
        proxy.setUser(db->getSysVal(QStringLiteral("CFG_Internet_auth_user"), true));
        proxy.setPassword(ProxyPassword::get());
    }
    return proxy;
}
