#pragma once

#include <QObject>
#include <QString>

class Label;
class QWidget;

// The labels along the top edge of the lists' host area: the actions of the open list (add a
// station, add a podcast, a new wish list and, for a chosen one, its deletion) and, at the right
// edge, the toggle between the list and its detail pages. The labels are children of the host.
class ActionLabels : public QObject
{
    Q_OBJECT
public:
    ActionLabels(QWidget* host, QObject* parent);

    // Which of the open list's actions show; the wish list's deletion goes with every change.
    void setActions(bool station, bool podcast, bool wishList, bool keepWishListDelete);
    // A chosen wish list can be deleted.
    void setWishListDeletable(bool deletable);
    // The toggle marks the detail pages (true) or the list.
    void selectDetails(bool details);
    // Fixed places from the right edge of the host; a text wider than its place pushes the
    // labels left of it further left instead of drawing over them.
    void placeToggles();

    Label* addStation() const { return m_addStation; }
    Label* addPodcast() const { return m_addPodcast; }
    Label* newWishList() const { return m_newWishList; }
    Label* wishListSeparator() const { return m_separator; }
    Label* deleteWishList() const { return m_deleteWishList; }
    Label* detailsToggle() const { return m_detailsToggle; }
    Label* listToggle() const { return m_listToggle; }
    Label* toggleSeparator() const { return m_toggleSeparator; }

private:
    Label* makeLabel(int fontIndex, const QString& text, bool clickable);
    // A wish-list action: one line as wide as its text, hidden until the wish lists open.
    Label* makeWishListLabel(const QString& text);

    QWidget* m_host;
    Label* m_addStation = nullptr;
    Label* m_addPodcast = nullptr;
    Label* m_newWishList = nullptr;
    Label* m_separator = nullptr;
    Label* m_deleteWishList = nullptr;
    Label* m_detailsToggle = nullptr;
    Label* m_toggleSeparator = nullptr;
    Label* m_listToggle = nullptr;
};
