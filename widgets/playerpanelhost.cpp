/*
 * Default file picking and link opening for a panel host that overrides neither; here the caller
 * also learns whether the desktop accepted the link.
 */
#include "playerpanelhost.h"

#include "windowhost.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

QStringList PlayerPanelHost::getOpenFileNames(const QString& caption, const QString& folder,
                                              const QString& filter)
{
    return QFileDialog::getOpenFileNames(
        WindowHost::instance() ? WindowHost::instance()->mainWindow() : nullptr, caption, folder,
        filter);
}

bool PlayerPanelHost::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
