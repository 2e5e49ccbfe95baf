/*
 * Default behaviour for hosts that override nothing: the autostart calls go to DesktopEntry with
 * the player's name and program path, the password to ProxyPassword.
 */
#include "optionshost.h"

#include "apppaths.h"
#include "desktopentry.h"
#include "log.h"
#include "logcategories.h"
#include "proxypassword.h"

#include <QCoreApplication>

bool OptionsHost::isAutostart() const
{
    return DesktopEntry::isAutostart(AppPaths::playerName(),
                                     QCoreApplication::applicationFilePath());
}

bool OptionsHost::setAutostart(bool on)
{
    QString error;
    if (DesktopEntry::setAutostart(AppPaths::playerName(), QCoreApplication::applicationFilePath(),
                                   on, &error))
        return true;
    qCDebug(lcDialogs).noquote() << QStringLiteral("setAutostart: ") + error;
    return false;
}

void OptionsHost::storeProxyPassword(const QString& password)
{
    // The password is set before the signal, so receivers already find it in place.
    ProxyPassword::set(password);
    emit proxyPasswordKept(false);
}
