#pragma once

#include <QList>
#include <QListView>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <functional>

class AbstractViewDelegate;
class HoverWidget;
class PlayerControl;

// The skinned result list every list kind is built on. It turns the hit areas its
// AbstractViewDelegate reports into calls of its virtual operations: hovering and voting the
// stars, the hover button at the right edge, the expand bar and the related rows below a row,
// and a click on the row itself. A vote is possible only once the vote tooltip has appeared.
class AbstractListView : public QListView
{
    Q_OBJECT
public:
    static constexpr int VoteTooltipFont = 27;
    // The skin font whose chosen colour frames a list that has the keyboard but no chosen row
    // (the list toggles' font).
    static constexpr int FocusFrameFont = 17;

    explicit AbstractListView(QWidget* parent = nullptr);
    ~AbstractListView() override;

    // A tooltip with the vote count over the stars, at the mouse position (x, y).
    void showVoteInfo(int votes, const QRect& stars, int x, int y);
    // A notice popup on the browse screen.
    void showPopup(const QString& title, const QString& text);
    // The first row whose column-0 value equals id, else -1.
    int rowOfId(int id) const;
    // The row's index in column 0, invalid when the row is absent.
    QModelIndex rowIndex(int row) const;

    QPoint lastMousePosition() const { return m_lastMousePosition; }
    int voteRow() const { return m_voteRow; }
    bool votingEnabled() const { return m_votingEnabled; }
    int hoveredStar() const { return m_hoveredStar; }

    virtual bool isExpanded(const QModelIndex& index) const = 0;

    void setModel(QAbstractItemModel* model) override;

    // The controller that plays what a row click asks for; without one a click plays nothing.
    virtual void setPlayerControl(PlayerControl* control);
    PlayerControl* playerControl() const;

signals:
    void clearFields();
    void startPlayer(const QModelIndex& index);
    void leaveStartRect();
    void moveOverStar(const QPoint& point);

public slots:
    void slotDeleteIndexWidget(int row);
    void starBewertungVisible();
    void onIndexesMoved(int value);
    virtual void handleLineClicked(const QModelIndex& index);
    void setScrollBarScrollable(int min, int max);
    // Closes every hover panel of the rows at once: the list under them changes.
    void closeHoverWidgets();

protected:
    virtual void hoverStars(QMouseEvent* event, const QRect& stars, int id);
    virtual void voteStars(int id, int stars);
    virtual void showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                                 AbstractListView* view);
    virtual void showSmallHoverWidget(const QRect& line, int n, const QModelIndex& index,
                                      AbstractListView* view);
    virtual void relatedRowClicked(const QModelIndex& index, int n);
    virtual void toggleExpanded(const QModelIndex& index);
    // Whether the row is what plays now: Enter on it leaves it playing.
    virtual bool playsRow(const QModelIndex& index) const;

    // A row's panel takes the keyboard only by Tab: the pointer over its row or a click on it
    // leaves the focus where it is.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A pointer that comes into the list in one move may bring no move event with it: its
    // arrival counts as a move there.
    bool viewportEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // A row is chosen by a click's release or by Enter; a double-click chooses it once.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    AbstractViewDelegate* rowDelegate(const QModelIndex& index) const;
    void closeVoteInfo();
    // Hooks an index widget (a hover panel) of a row to the list: closed on scrolling, when the
    // rows change, when the list hides or changes its width and when a row plays; retracted
    // when the browse screen resizes, taken away when it has closed. A click on its button opens
    // it. The list alone ends its panels, always by releaseHoverWidget().
    void attachHoverWidget(HoverWidget* widget, const QModelIndex& index);
    // The same for the panel of related row n of a row; a click on its button is a click on
    // that related row.
    void attachRelatedHoverWidget(HoverWidget* widget, const QModelIndex& index, int n);
    // Whether the row takes a new panel at place (the button or related line it is for): it has
    // none, or only a closed one elsewhere in the row that the pointer has left on its way
    // here, which goes now. One panel per row: an open or opening one stays.
    bool takesPanelAt(const QModelIndex& index, const QRect& place);

    int m_voteRow = -1;
    bool m_votingEnabled = false;
    bool m_releaseEndsDoubleClick = false;
    int m_hoveredStar = 0;

private:
    QPointer<PlayerControl> m_control;
    QList<QPair<QPointer<HoverWidget>, QPersistentModelIndex>> m_hoverWidgets;
    QList<QMetaObject::Connection> m_modelConnections;

    int starAt(const AbstractViewDelegate* delegate, const QRect& stars, int x) const;
    // The hover button at the right end of the row, in the viewport's coordinates.
    QRect hoverButtonRect(const AbstractViewDelegate* delegate, const QModelIndex& index) const;
    // The row whose hover button lies under pos, else an invalid index.
    QModelIndex hoverButtonAt(const QPoint& pos) const;
    // A click at pos on a row's hover button: its panel is made where the pointer did not make
    // it, and opens.
    void openHoverWidgetAt(const QModelIndex& index, const QPoint& pos);
    // A place of a row that has a panel: its hover button (line -1) or its related line.
    struct PanelPlace {
        QModelIndex index;
        QRect rect;
        int line = -1;
        bool isValid() const { return index.isValid(); }
    };
    // The place under pos, in the viewport's coordinates, whatever its kind; invalid where none.
    PanelPlace panelPlaceAt(const QPoint& pos) const;
    // The one look at what lies under the pointer, for a move as for a pointer that rests while
    // the rows or the panels change around it: the place under pos gets its panel, where its
    // row takes one, and the row's panel learns where the pointer stands. A place whose centre
    // lies in leftAlone is left as it is.
    void lookAtPointer(const QPoint& pos, const QRect& leftAlone = {});
    // The row's panel learns that the pointer stands at pos: one made or moved under a pointer
    // that rests gets no enter event of its own.
    void pointerOnRowPanel(const QModelIndex& index, const QPoint& pos);
    // The rows have moved under the resting pointer (the wheel, a scroll, a refill, a resize):
    // the place under it now gets its panel, as a move there gives it.
    void hoverUnderRestingPointer();
    void hookHoverWidget(HoverWidget* widget, const QModelIndex& index);
    // Takes the panel from its row and deletes it later; the only way a panel goes.
    void releaseHoverWidget(HoverWidget* panel);
    void reportAccessibility();
    // The chosen row stays chosen when the list is read anew (the row with the same id).
    void keepCurrentRow();
    void restoreCurrentRow();
    // Runs choose with the list kept where it is scrolled.
    void withoutAutoScroll(const std::function<void()>& choose);

    QPoint m_lastMousePosition;
    // Runs hoverUnderRestingPointer() once the rows have moved, after the layout.
    QTimer* m_restingHover = nullptr;
    // The id of the chosen row while the list is read anew.
    QVariant m_keptCurrentId;
    // The row whose hover button the left button was pressed on.
    QPersistentModelIndex m_pressedButtonRow;
    // The list was last reached by the keyboard: it shows its focus while no row is chosen.
    bool m_keyboardFocus = false;
};
