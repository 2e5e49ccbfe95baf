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

void PlayerPanelHost::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
