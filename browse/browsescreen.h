#pragma once

class AbstractListView;
class AbstractViewDelegate;
class DetailView;
class NavigationView;
class PlayerControl;
class QWidget;

// What the parts made for the browse screen need of it: the detail pages, the row hover panels
// and the result area. The screen hands itself to each part it makes (or the shell hands it to
// the panels it makes); a part made without one does without. GUI thread only.
class BrowseScreen
{
public:
    // The screen's own widget (tooltips are placed in it).
    virtual QWidget* screenWidget() = 0;
    // Where dialogs, popups and the pages' arrows open; null until the screen is built.
    virtual QWidget* hostArea() const = 0;
    // Where the detail pages lie; null until the screen is built.
    virtual QWidget* detailArea() const = 0;
    virtual NavigationView* navigation() const = 0;
    virtual AbstractListView* currentListView() const = 0;
    virtual AbstractListView* listView(int kind) const = 0;
    // The detail page shown or last shown.
    virtual DetailView* currentDetailView() const = 0;
    // The delegate of a list kind, creating the kind's list view when missing.
    virtual AbstractViewDelegate* delegateOfKind(int kind) = 0;
    // Leaves the detail page for the list.
    virtual void showListView() = 0;
    // Shows the content the first-help panel covers.
    virtual void showCoveredContent() = 0;
    virtual void hideFirstHelp() = 0;
    // The controller the screen's lists and pages play through; null when none was handed in.
    virtual PlayerControl* playerControl() const = 0;

protected:
    ~BrowseScreen() = default;
};
