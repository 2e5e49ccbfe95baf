/*
 * Gives row panels their captioned icons, their host for notices and dialogs, and the way from a
 * row to its detail page. Everything that touches the browse screen goes through browseScreen(),
 * which turns null once the screen's widget is gone, so each user checks it. A panel on a list row
 * works with its own index; the player's option panel has to find the row first through
 * optionPanelRow(), and showDetails() drops the -1 that this gives on failure.
 */
#include "rowhoverwidget.h"

#include "abstractlistview.h"
#include "browsepopup.h"
#include "browsescreen.h"
#include "detailpageactions.h"
#include "detailview.h"
#include "font.h"
#include "listscreenhost.h"
#include "navigationview.h"
#include "playerpopup.h"
#include "screendialoghost.h"
#include "windowhost.h"

#include <QFontMetrics>

RowHoverWidget::RowHoverWidget(int row, QWidget* parent) : HoverWidget(parent)
{
    setIndex(row);
}

void RowHoverWidget::setIconsEnabled(bool enabled)
{
    HoverWidget::setIconsEnabled(enabled);
    // The base class switches the icons as a group, so the ones without an address are disabled
    // again afterwards. A label that was deleted meanwhile reads as null here.
    for (Label* label : qAsConst(m_inactive))
        if (label)
            label->setEnabled(false);
}

bool RowHoverWidget::openHomepage(const QString& url)
{
    return DetailPageActions::openHomepage(url);
}

void RowHoverWidget::setScreen(BrowseScreen* screen)
{
    // Read m_screen only through browseScreen(): the plain pointer is not cleared when the screen
    // goes, only the QPointer beside it is.
    m_screen = screen;
    m_screenWidget = screen ? screen->screenWidget() : nullptr;
}

QWidget* RowHoverWidget::popupHost() const
{
    // May still be null, when there is neither a screen with a host area nor a window host.
    BrowseScreen* screen = browseScreen();
    if (screen && screen->hostArea())
        return screen->hostArea();
    WindowHost* host = WindowHost::instance();
    return host ? host->contentArea() : nullptr;
}

AbstractListView* RowHoverWidget::listView() const
{
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget())
        if (auto* view = qobject_cast<AbstractListView*>(widget))
            return view;
    return nullptr;
}

Label* RowHoverWidget::makeOption(int x, int y, int icon, const char* textKey,
                                  const char* tooltipKey, int gap)
{
    auto* label = new Label(IconFont, QString(), this);
    addOptionIcon(label, x, y, tr(tooltipKey), icon, gap);
    // setCaption() measures the label, so it runs after addOptionIcon() has placed it.
    setCaption(label, tr(textKey));
    return label;
}

int RowHoverWidget::makeTool(int x, int icon, const char* textKey, const char* tooltipKey,
                             Label** made)
{
    auto* label = new Label(IconFont, QString(), this);
    *made = label;
    const int next = addToolIcon(label, x, ToolLine, tr(tooltipKey), icon);
    setCaption(label, textKey ? tr(textKey) : QString());
    return next;
}

void RowHoverWidget::setCaption(Label* label, const QString& caption)
{
    label->setWordWrap(false);
    // An unset indent is negative in Qt and counts as 0. A width of 80 with indent 20 leaves 80 -
    // 20 - 2 = 58 pixels; with indent -1 it leaves 78.
    const int room = label->width() - qMax(0, label->indent()) - 2;
    Font* font = label->skinFont();
    QFont shownFont = font ? QFont(*font) : label->font();
    // Starts without a stretch, so a condensed face left by an earlier caption does not carry over
    // to a shorter one.
    shownFont.setStretch(QFont::AnyStretch);
    const QString shown = fitText(caption, &shownFont, room);
    if (font) {
        font->setStretch(shownFont.stretch());
        label->setFont(*font);
    } else {
        label->setFont(shownFont);
    }
    label->setText(shown);
    label->setAccessibleName(caption); // after setText, which names the label by its text
}

void RowHoverWidget::markHomepage(Label* label, const QString& url)
{
    if (!label || !url.isEmpty())
        return;
    label->setEnabled(false);
    label->setFontState(DisabledFontState);
    // Remembered so that setIconsEnabled() keeps it disabled; a later call with an address does
    // not take it off the list.
    m_inactive.append(label);
}

ScreenDialogHost* RowHoverWidget::dialogs()
{
    return ScreenDialogHost::instance();
}

void RowHoverWidget::notice(const char* titleKey, const char* textKey) const
{
    showBrowsePopup(tr(titleKey), tr(textKey), popupHost());
}

void RowHoverWidget::showDetails(int row, int position)
{
    if (row < 0)
        return;
    if (ListScreenHost* host = ListScreenHost::instance())
        host->showDetails(row, position);
}

int RowHoverWidget::optionPanelRow(int top, int menu, int kind, int id,
                                   const std::function<bool(QWidget*)>& isPageOfKind) const
{
    if (!isPlayerOptionWidget())
        return index();
    BrowseScreen* screen = browseScreen();
    if (!screen || !screen->navigation())
        return -1;
    // A page of the same kind that is already visible stays as it is: -1 makes showDetails() do
    // nothing.
    DetailView* page = screen->currentDetailView();
    if (page && page->isVisible() && isPageOfKind(page))
        return -1;
    // The list must be switched before the view is fetched, because a negative kind means
    // whichever list is current after the switch.
    screen->navigation()->setCurrentNavItem(top, menu);
    AbstractListView* view = kind < 0 ? screen->currentListView() : screen->listView(kind);
    return view ? view->rowOfId(id) : -1;
}

void RowHoverWidget::askDelete(int popupKind, const std::function<void()>& onYes) const
{
    enum Answer { No = 0, Yes = 1 };
    auto* question = new PlayerPopup(tr("TEXT_POPUP_DELETE_TITEL"), tr("TEXT_POPUP_DELETE_TEXT"),
                                     popupKind, popupHost());
    // The popup shows itself at once; modality takes effect on the next show.
    const bool shown = question->isVisible();
    question->hide();
    question->setWindowModality(Qt::ApplicationModal);
    if (shown)
        question->show();
    question->addButton(Yes, tr("TEXT_POPUP_JA"));
    question->addButton(No, tr("TEXT_POPUP_NEIN"));
    // Read now, as it decides who deletes the popup: Qt on close, or the handler below.
    const bool deletesItself = question->testAttribute(Qt::WA_DeleteOnClose);
    // The lambda keeps its own copy of onYes, since the answer comes after askDelete() has
    // returned. Whatever onYes captures must still be alive then, even if this panel is gone.
    connect(question, &PlayerPopup::closed, question, [question, onYes, deletesItself] {
        const int answer = question->chosenAnswer;
        question->chosenAnswer = No; // a second hide must not act again
        if (!deletesItself)
            question->deleteLater();
        if (answer == Yes)
            onYes();
    });
}
