#pragma once

#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

class BrowseScreen;
class Button;
class Label;
class LineEdit;
class ListModel;
class QTimer;
class QTreeView;

// The narrow column beside the result list: the search field, the filter tree of the current
// list group between an up and a down arrow, and the number of results. It owns the filter
// tree that FilterManager shows the current group's filter model in, and switches the group
// when the navigation picks a list. One instance for the process; GUI thread only.
class ExtraView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ScrollIntervalMs = 100;
    static constexpr int TreeWidth = 112;
    static constexpr int SearchHeight = 22;
    static constexpr int MaxWidth = 113;
    static constexpr int NameColumnWidth = 89;
    static constexpr int CountColumnWidth = 22;

    // Made on first use, without parent (the content area takes it in).
    static ExtraView* instance();
    ~ExtraView() override;

    // The screen that holds the column: a group switch shows what its first-help panel covers,
    // sets the group on the list's delegate and shows the list; results hide the first-help
    // panel.
    void setScreen(BrowseScreen* screen) { m_screen = screen; }

    // Switches the result list to a group (a FilterManager::Group number); nothing when the
    // group is already current.
    void setGroup(int group);
    // The result count of this model shows in the label.
    void connectResultModel(ListModel* model);

    LineEdit* searchField() const { return m_search; }
    QTreeView* filterView() const { return m_tree; }
    Button* upButton() const { return m_up; }
    Button* downButton() const { return m_down; }
    Label* resultLabel() const { return m_result; }
    QTimer* scrollTimer() const { return m_scrollTimer; }

    // The count with a point before its last three digits when it has more than three.
    static QString countText(int count);
    // The label text of a result count in a group.
    static QString resultText(int count, int group);

    // Tab goes from the search field through the filter tree to the result list.
    void chainTabOrderTo(QWidget* list);

public slots:
    void slotItemExpanded(const QModelIndex& index);
    void onResultCountChanged(int count);
    void scrollUp();
    void scrollDown();
    void slotUpDownFilter();
    void slotDoScrollUpDown();
    void slotStopScrollUpDown();
    void slotValueChanged(int value);
    void slotRangeChanged(int min, int max);

private:
    ExtraView();
    Button* makeArrow(int pictureId);
    void stepTree(int steps);
    // An arrow taken by the keyboard: the next (or previous) filter row is chosen and applied.
    void chooseNextRow(int step);
    bool eventFilter(QObject* watched, QEvent* event) override;

    LineEdit* m_search;
    Button* m_up;
    QTreeView* m_tree;
    Button* m_down;
    Label* m_result;
    QTimer* m_scrollTimer;
    BrowseScreen* m_screen = nullptr;

    static QPointer<ExtraView> s_instance;
};
