#pragma once

#include "hoverwidget.h"
#include "label.h"
#include "skinapi.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class AbstractListView;
class BrowseScreen;
class ScreenDialogHost;

// What the hover panels of list rows share: icons wired to a slot, the homepage icon that is
// disabled without an address, notices and dialogs on the browse screen, the way to a detail
// page and the delete question.
class RowHoverWidget : public HoverWidget
{
    Q_OBJECT
public:
    static constexpr int IconFont = 40;
    static constexpr int LeftColumn = 29;
    static constexpr int RightColumn = 118;
    static constexpr int ToolLine = 3;
    static constexpr int DisabledFontState = 4;

    RowHoverWidget(int row, QWidget* parent);

    // The browse screen the panel's notices, dialogs and detail pages open on; set by whoever
    // makes the panel, before setup. Without one notices open on the window's content area.
    void setScreen(BrowseScreen* screen);
    // The screen handed in; null without one or once it is gone (the main panel's option panel
    // does not lie on the screen).
    BrowseScreen* browseScreen() const { return m_screenWidget ? m_screen : nullptr; }

    // Opens a homepage in the desktop's browser; only http and https addresses are opened,
    // anything else is logged and dropped. True when handed to the browser.
    static bool openHomepage(const QString& url);
    // Where dialogs and notices open: the browse screen's host area.
    QWidget* popupHost() const;
    // Shows the caption on one line in the label's text area beside its icon: in the condensed
    // face where the normal one is too wide, elided where even that is; the whole caption stays
    // the label's accessible name.
    static void setCaption(Label* label, const QString& caption);
    static ScreenDialogHost* dialogs();
    // A notice on the browse screen; the keys are translated.
    void notice(const char* titleKey, const char* textKey) const;
    // Asks the delete question (popup kind 1 or 5) over the screen; onYes runs only on "yes".
    void askDelete(int popupKind, const std::function<void()>& onYes) const;
    // The option panel of the main panel, else the list view the panel sits on.
    AbstractListView* listView() const;

protected:
    // Keeps a homepage icon whose record has no address disabled.
    void setIconsEnabled(bool enabled) override;

    // An option icon at (x, y) whose clicked() goes to slot; text and tooltip are
    // translation keys.
    template <class T>
    Label* addOption(int x, int y, int icon, const char* textKey, const char* tooltipKey,
                     void (T::*slot)(), int gap = 5)
    {
        Label* label = makeOption(x, y, icon, textKey, tooltipKey, gap);
        connect(label, &Label::clicked, static_cast<T*>(this), slot);
        return label;
    }
    // A tool icon in the tool line at x whose label shows textKey (nothing when null); returns
    // the next x.
    template <class T>
    int addTool(int x, int icon, const char* textKey, const char* tooltipKey, void (T::*slot)(),
                Label** made = nullptr)
    {
        Label* label = nullptr;
        const int next = makeTool(x, icon, textKey, tooltipKey, &label);
        connect(label, &Label::clicked, static_cast<T*>(this), slot);
        if (made)
            *made = label;
        return next;
    }
    static int homepageIcon(const QString& url)
    {
        return url.isEmpty() ? SkinPicture::NoHomepageIcon : SkinPicture::HomepageIcon;
    }
    // Disables the label for good when there is no address.
    void markHomepage(Label* label, const QString& url);

    // Opens the detail page of the panel's row (position 0) or of one of its related rows.
    static void showDetails(int row, int position);
    // The main panel's option panel first switches the browse screen to the list of the
    // record (navigation entry top/menu), unless a detail page of that kind shows already.
    // Returns the row of id in that list, or -1 when nothing is to be opened.
    template <class DetailPage> int optionPanelRow(int top, int menu, int kind, int id) const
    {
        return optionPanelRow(top, menu, kind, id, [](QWidget* page) {
            return qobject_cast<DetailPage*>(page) != nullptr;
        });
    }

private:
    Label* makeOption(int x, int y, int icon, const char* textKey, const char* tooltipKey, int gap);
    int makeTool(int x, int icon, const char* textKey, const char* tooltipKey, Label** made);
    int optionPanelRow(int top, int menu, int kind, int id,
                       const std::function<bool(QWidget*)>& isPageOfKind) const;

    BrowseScreen* m_screen = nullptr;
    QPointer<QWidget> m_screenWidget; // tells whether m_screen still lives
    QList<QPointer<Label>> m_inactive;
};
