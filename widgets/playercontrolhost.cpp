/*
 * Default file picking and link opening for a host that overrides neither; the dialog gets no
 * parent when no window host is registered.
 */
#include "playercontrolhost.h"

#include "windowhost.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

QStringList PlayerControlHost::getOpenFileNames(const QString& caption, const QString& folder,
                                                const QString& filter)
{
    return QFileDialog::getOpenFileNames(
        WindowHost::instance() ? WindowHost::instance()->mainWindow() : nullptr, caption, folder,
        filter);
}

void PlayerControlHost::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
