#pragma once

#include <QObject>
#include <QPointer>

#include <array>

class AbstractListView;
class AbstractViewDelegate;
class PlayerControl;
class LeereListPopup;
class ListModel;
class QHBoxLayout;
class QWidget;

// The kinds of result lists.
struct ListKinds {
    enum Kind { Stations = 0, Broadcasts = 1, Recordings = 2, Podcasts = 3 };
    static constexpr int KindCount = 4;
};

// The result lists of the content area: one model per kind, made at once and fed by the filter
// manager; each kind's list view and delegate, made on first use; the current kind; and the
// notice that stands in for an empty list. GUI thread only.
class ListPanels : public QObject, public ListKinds
{
    Q_OBJECT
public:
    // The screen parents the lists until the content area exists.
    explicit ListPanels(QWidget* screen);

    // Where the list views go once the screen is built: the content area and its row layout.
    void setContainer(QWidget* content, QHBoxLayout* layout);
    // The playback controller the station list plays through and marks the playing row of.
    void setPlayerControl(PlayerControl* control);

    // The kind's list view, created (hidden unless it lists stations) when missing; null for no
    // kind.
    AbstractListView* createView(int kind);
    // The kind's delegate, creating the list view when missing.
    AbstractViewDelegate* delegateOfKind(int kind);
    AbstractViewDelegate* delegate(int kind) const;
    AbstractListView* view(int kind) const;
    ListModel* model(int kind) const;
    // The item id in a row of the kind's list; 0 for a row that is not there.
    int idOfRow(int kind, int row) const;

    void makeCurrent(int kind);
    AbstractListView* currentView() const { return m_currentView; }
    ListModel* currentModel() const { return m_currentModel; }
    // The kind of the current list view; stations when there is none.
    int currentKind() const;
    // Hides the list views of the other kinds.
    void hideOthers(int kind);
    // Every list paints itself again.
    void updateViewports();

    LeereListPopup* emptyNotice() const;
    // The notice of the group's empty list stands in for the current list.
    void showEmptyNotice(int group);
    void removeEmptyNotice();
    // Shows the current list, unless the empty-list notice stands in for it.
    void showCurrentUnlessEmpty();

signals:
    // A list of that kind ran again.
    void rowsChanged(int kind);

private:
    QWidget* m_screen;
    QPointer<PlayerControl> m_control;
    QWidget* m_content = nullptr;
    QHBoxLayout* m_layout = nullptr;
    std::array<AbstractListView*, KindCount> m_views{};
    std::array<AbstractViewDelegate*, KindCount> m_delegates{};
    std::array<ListModel*, KindCount> m_models{};
    AbstractListView* m_currentView = nullptr;
    ListModel* m_currentModel = nullptr;
    QPointer<LeereListPopup> m_emptyNotice;
};
