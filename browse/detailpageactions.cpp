/*
 * Helpers that act on a detail page from outside it, finding the browse screen or window through
 * the page they are given. They keep no state of their own. The popups share one host, chosen by
 * popupHost(), and the question delivers its answer later through a callback, so askYes() returns
 * before the listener has decided.
 */
#include "detailpageactions.h"

#include "browsescreen.h"
#include "detailview.h"
#include "filtermanager.h"
#include "label.h"
#include "log.h"
#include "logcategories.h"
#include "playerpopup.h"
#include "texthelpers.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QUrl>

namespace DetailPageActions
{

// Placeholders count from 1 and the list from 0: "%1 of %2" with the values "3" and "9" first
// becomes "%1 of 9", then "3 of 9".
QString fillPlaceholders(QString text, const QStringList& values)
{
    // From the highest number down, so that "%1" does not eat the start of "%10".
    for (int i = int(values.size()); i >= 1; --i)
        text.replace(QLatin1Char('%') + QString::number(i), values.at(i - 1));
    return text;
}

QWidget* popupHost(DetailView* page)
{
    if (BrowseScreen* screen = page->browseScreen())
        if (QWidget* host = screen->hostArea())
            return host;
    return page->window();
}

void showPopup(DetailView* page, const QString& title, const QString& text, int kind)
{
    // Kinds 0 and 1 close and delete themselves.
    new PlayerPopup(title, text, kind, popupHost(page));
}

void askYes(DetailView* page, const QString& title, const QString& text,
            std::function<void()> onYes)
{
    enum { No = 0, Yes = 1 };
    auto* question = new PlayerPopup(title, text, 5, popupHost(page));
    question->addButton(Yes, QCoreApplication::translate("DetailView", "TEXT_POPUP_JA"));
    question->addButton(No, QCoreApplication::translate("DetailView", "TEXT_POPUP_NEIN"));
    // The callback is moved into the popup's handler, which holds no pointer to the page, and an
    // empty callback is allowed. Any answer but Yes does nothing.
    question->ask(nullptr, [onYes = std::move(onYes)](int answer) {
        if (answer == Yes && onYes)
            onYes();
    });
}

bool openHomepage(const QString& address)
{
    // Catalogue entries often leave out the scheme: "www.example.org" means http.
    const QString text = address.trimmed();
    const QUrl url = QUrl(text).scheme().isEmpty() && !text.startsWith(QLatin1Char('/'))
                         ? QUrl(QStringLiteral("http://") + text)
                         : QUrl(text);
    const QString scheme = url.scheme().toLower();
    if (text.isEmpty() || !url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCDebug(lcBrowse).noquote()
            << QStringLiteral("Homepage nicht geöffnet: %1").arg(urlForLog(address));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

// The list is queried again in either case, even when the page has no browse screen to return to.
void leaveItem(DetailView* page)
{
    if (!page->moveToNeighbour())
        if (BrowseScreen* screen = page->browseScreen())
            screen->showListView();
    FilterManager::instance()->slotRefreshListModel();
}

} // namespace DetailPageActions
