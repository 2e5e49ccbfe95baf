#include "playercontrolhost.h"

#include "playerpopup.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QPointer>
#include <QUrl>

int PlayerControlHost::askQuestion(const QString& title, const QString& text,
                                   const QList<QPair<int, QString>>& answers)
{
    QPointer<PlayerPopup> popup = new PlayerPopup(title, text, 4, mainWindow());
    for (const auto& answer : answers)
        popup->addButton(answer.first, answer.second);
    const int chosen = popup->waitForClose();
    delete popup.data();
    return chosen;
}

void PlayerControlHost::showNotice(const QString& title, const QString& text, int kind)
{
    // Kinds that close by themselves are deleted on close.
    new PlayerPopup(title, text, kind, mainWindow());
}

void PlayerControlHost::showMessage(const QString& title, const QString& text)
{
    // Kind 0 is deleted on close; with an answer it does not close by itself.
    auto* popup = new PlayerPopup(title, text, 0, mainWindow());
    popup->addButton(1, QCoreApplication::translate("Player", "TEXT_POPUP_OK"));
}

QStringList PlayerControlHost::getOpenFileNames(const QString& caption, const QString& folder,
                                                const QString& filter)
{
    return QFileDialog::getOpenFileNames(mainWindow(), caption, folder, filter);
}

void PlayerControlHost::openUrl(const QUrl& url)
{
    QDesktopServices::openUrl(url);
}
