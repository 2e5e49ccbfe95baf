#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class DetailView;
class QWidget;

// What the detail pages and the row hover panels share around their actions.
namespace DetailPageActions
{

// The text with "%1", "%2", ... replaced by the values; a text without them (a key that has no
// translation) stays as it is.
QString fillPlaceholders(QString text, const QStringList& values);
// Where the pages' dialogs and popups open: the host area of the page's browse screen, else the
// page's window.
QWidget* popupHost(DetailView* page);
// A message popup (kind 0 information, 1 failure) of two translated texts.
void showPopup(DetailView* page, const QString& title, const QString& text, int kind);
// Asks a yes/no question; onYes runs once the listener answers "yes", also when the page has
// gone meanwhile (it must check what it touches).
void askYes(DetailView* page, const QString& title, const QString& text,
            std::function<void()> onYes);
// Opens a home page in the desktop's browser; only http and https addresses open (one without a
// scheme counts as http), others are logged and dropped. False when nothing was opened.
bool openHomepage(const QString& address);
// The shown item went away: the page moves to a neighbouring row, else the screen shows the
// list again; then the list is queried again.
void leaveItem(DetailView* page);

} // namespace DetailPageActions
