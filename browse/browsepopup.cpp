#include "browsepopup.h"

#include "playerpopup.h"
#include "windowhost.h"

#include <QCoreApplication>
#include <QWidget>

void showBrowsePopup(const QString& title, const QString& text, QWidget* fallback)
{
    WindowHost* host = WindowHost::instance();
    QWidget* parent = host && host->contentArea() ? host->contentArea() : fallback;
    // Kind 0 closes and deletes itself; its parent owns it until then.
    new PlayerPopup(title, text, 0, parent);
}

QString voteCountText(int votes)
{
    if (votes == 1)
        return QCoreApplication::translate("BrowseScreen", "TEXT_VOTE_INFO_EINZAHL");
    // The count replaces %1 of the translation (the untranslated key has none).
    return QCoreApplication::translate("BrowseScreen", "TEXT_VOTE_INFO")
        .replace(QLatin1String("%1"), QString::number(votes));
}
