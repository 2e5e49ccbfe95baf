/*
 * Turns pointer, wheel and key events over a list into row actions, star votes and hover panels.
 * The hit areas come from the row's AbstractViewDelegate, and the actions go to virtual functions
 * that do nothing here. Pointer moves run through panelPlaceAt and lookAtPointer to
 * showHoverWidget or showSmallHoverWidget; panels handed to the attach functions are tracked in
 * m_hoverWidgets and released on scrolling, model changes, hiding, a new width or a click on a
 * row. The last pointer position is remembered, so rows that slide under a resting pointer can get
 * their panel without a mouse move.
 */
#include "abstractlistview.h"

#include "abstractviewdelegate.h"
#include "browsepopup.h"
#include "font.h"
#include "hoverwidget.h"
#include "playercontrol.h"
#include "skinatlas.h"
#include "tooltippopup.h"
#include "windowhost.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <utility>

AbstractListView::AbstractListView(QWidget* parent) : QListView(parent)
{
    setViewportMargins(0, 0, 3, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setCursor(Qt::PointingHandCursor);
    for (QWidget* widget : {static_cast<QWidget*>(this), viewport()}) {
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setBrush(QPalette::All, QPalette::Base, Qt::transparent);
        // The list lies on the content area's own background.
        palette.setBrush(QPalette::All, QPalette::Window, Qt::transparent);
        widget->setPalette(palette);
    }
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    QFile style(QStringLiteral(":/channel_scrollbar"));
    if (style.open(QIODevice::ReadOnly)) {
        const QString sheet = QString::fromUtf8(style.readAll());
        setStyleSheet(sheet);
        viewport()->setStyleSheet(sheet);
    }
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &AbstractListView::setScrollBarScrollable);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &AbstractListView::onIndexesMoved);
    // With an interval of 0 the timer fires once control is back in the event loop, so a burst of
    // scroll steps or model signals ends in a single look under the pointer.
    m_restingHover = new QTimer(this);
    m_restingHover->setSingleShot(true);
    m_restingHover->setInterval(0);
    connect(m_restingHover, &QTimer::timeout, this, &AbstractListView::hoverUnderRestingPointer);
    // qOverload<>() picks start() without an argument; start(int) would take the scroll bar's
    // value as the interval.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_restingHover,
            qOverload<>(&QTimer::start));
    verticalScrollBar()->installEventFilter(this);
    // The bar stays disabled until rangeChanged reports a range with something to scroll.
    verticalScrollBar()->setEnabled(false);
    viewport()->setAttribute(Qt::WA_Hover);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A click takes the keyboard only on a row itself (mousePressEvent): one on a row's hover
    // button or panel leaves it where it is.
    setFocusPolicy(Qt::TabFocus);
}

AbstractListView::~AbstractListView()
{
    // The panels go with the viewport after this list has ended: they no longer report to it.
    for (const auto& panel : std::as_const(m_hoverWidgets))
        if (panel.first)
            disconnect(panel.first, nullptr, this, nullptr);
}

// The empty functions from here on are hooks for subclasses. The int given to hoverStars is the
// row's display data read as a number, the same value rowOfId searches for.
void AbstractListView::hoverStars(QMouseEvent*, const QRect&, int) {}

// Gets that number and the star clicked, counted from 1.
void AbstractListView::voteStars(int, int) {}

void AbstractListView::showHoverWidget(const QRect&, int, const QModelIndex&, AbstractListView*) {}

void AbstractListView::showSmallHoverWidget(const QRect&, int, const QModelIndex&,
                                            AbstractListView*)
{
}

void AbstractListView::relatedRowClicked(const QModelIndex&, int) {}

void AbstractListView::toggleExpanded(const QModelIndex&) {}

void AbstractListView::handleLineClicked(const QModelIndex&) {}

// Where a subclass answers true, Enter closes the panels but does not call handleLineClicked for
// the row.
bool AbstractListView::playsRow(const QModelIndex&) const
{
    return false;
}

void AbstractListView::setScrollBarScrollable(int min, int max)
{
    verticalScrollBar()->setEnabled(min != max);
}

bool AbstractListView::eventFilter(QObject* watched, QEvent* event)
{
    // The steps are set at the press, just before the bar handles it, because the view writes its
    // own steps whenever it updates its geometry.
    if (watched == verticalScrollBar() && event->type() == QEvent::MouseButtonPress) {
        verticalScrollBar()->setSingleStep(QApplication::wheelScrollLines());
        verticalScrollBar()->setPageStep(QApplication::wheelScrollLines());
    }
    return QListView::eventFilter(watched, event);
}

bool AbstractListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The base class takes a row's index widget for an open editor and would give it the keyboard
    // focus, so a row that carries a hover panel is never edited.
    if (qobject_cast<HoverWidget*>(indexWidget(index)))
        return false;
    return QListView::edit(index, trigger, event);
}

void AbstractListView::wheelEvent(QWheelEvent* event)
{
    // Kept first: the new scroll value starts the resting timer, which looks at this position.
    m_lastMousePosition = event->position().toPoint();
    QScrollBar* bar = verticalScrollBar();
    // Values are pixels and a wheel turned away from the user gives a positive delta. With a
    // minimum of 0 and a usual notch of 120, a list at 300 goes to 180, and one at 50 stops at 0
    // instead of -70.
    bar->setValue(qBound(bar->minimum(), bar->value() - event->angleDelta().y(), bar->maximum()));
    if (m_voteRow >= 0)
        closeVoteInfo();
    event->accept();
}

void AbstractListView::closeVoteInfo()
{
    // Tells the tooltip from showVoteInfo to close. Voting stays off until the next tooltip
    // reports that it is visible.
    emit leaveStartRect();
    m_voteRow = -1;
    m_votingEnabled = false;
}

AbstractViewDelegate* AbstractListView::rowDelegate(const QModelIndex& index) const
{
    // Null when the row is drawn by another kind of delegate; callers have to check.
    return qobject_cast<AbstractViewDelegate*>(itemDelegateForIndex(index));
}

int AbstractListView::starAt(const AbstractViewDelegate* delegate, const QRect& stars, int x) const
{
    // QRect::right() is the last pixel inside, so the sum is the width plus 2. Stars from x = 100
    // to 179 with a count of 5 give (79 + 3) / 5 = 16 pixels each; x = 132 is then 32 / 16 + 1 =
    // star 3. The lower bound of 1 keeps the division below from dividing by zero on a very narrow
    // area.
    const int starWidth = qMax(1, (stars.right() - stars.left() + 3) / delegate->starCount());
    return (x - stars.left()) / starWidth + 1;
}

void AbstractListView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMousePosition = pos;
    const QModelIndex index = indexAt(pos);
    AbstractViewDelegate* delegate = index.isValid() ? rowDelegate(index) : nullptr;
    // A row with a foreign delegate gets no handling at all, while a spot without a row still goes
    // to the base class.
    if (index.isValid() && !delegate)
        return;
    if (!delegate) {
        QListView::mouseMoveEvent(event);
        return;
    }

    setCursor(Qt::PointingHandCursor);
    const PanelPlace place = panelPlaceAt(pos);
    const QRect stars = delegate->starArea().translated(0, visualRect(index).top());
    // Where areas overlap, a related line wins over the stars and the stars win over the hover
    // button. The places of panels show the plain cursor, the rest of the row the hand.
    if (place.line >= 0) {
        lookAtPointer(pos);
        unsetCursor();
    } else if (stars.isValid() && stars.contains(pos)) {
        // Remembered even while voting is off, because starBewertungVisible hands it to the
        // delegate once the tooltip has appeared.
        m_hoveredStar = starAt(delegate, stars, pos.x());
        if (m_votingEnabled)
            delegate->setHoveredStar(m_hoveredStar);
        hoverStars(event, stars, index.data().toInt());
        update(index);
    } else {
        // Leaving the stars for another part of a row ends the vote, so a later click there cannot
        // count as one.
        if (m_voteRow >= 0)
            closeVoteInfo();
        if (place.isValid()) {
            unsetCursor();
            lookAtPointer(pos);
        } else {
            delegate->setHoveredStar(-1);
        }
        update(index);
    }
    QListView::mouseMoveEvent(event);
}

QRect AbstractListView::hoverButtonRect(const AbstractViewDelegate* delegate,
                                        const QModelIndex& index) const
{
    const int top = visualRect(index).top();
    const int width = viewport()->width();
    // Both corners lie inside the rectangle. In a viewport 300 wide, a button of 20 covers x = 276
    // to 295, which is 20 pixels with 4 left free at the right edge.
    return QRect(QPoint(width - delegate->hoverButtonWidth() - 4, top + 1),
                 QPoint(width - 5, top + delegate->hoverButtonHeight()));
}

QModelIndex AbstractListView::hoverButtonAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    const AbstractViewDelegate* delegate = index.isValid() ? rowDelegate(index) : nullptr;
    if (!delegate || !hoverButtonRect(delegate, index).contains(pos))
        return QModelIndex();
    return index;
}

void AbstractListView::openHoverWidgetAt(const QModelIndex& index, const QPoint& pos)
{
    AbstractViewDelegate* delegate = rowDelegate(index);
    if (!delegate)
        return;
    // A click can come before any panel was shown, so one is asked for first. It is found as the
    // row's index widget and not as a return value, hence the lookup after the call.
    showHoverWidget(hoverButtonRect(delegate, index), index.data().toInt(), index, this);
    pointerOnRowPanel(index, pos);
    // The row's panel may be one of its related lines' that stays open.
    auto* panel = qobject_cast<HoverWidget*>(indexWidget(index));
    if (panel && panel->closedRect().contains(pos))
        panel->open();
}

void AbstractListView::pointerOnRowPanel(const QModelIndex& index, const QPoint& pos)
{
    if (auto* panel = qobject_cast<HoverWidget*>(indexWidget(index)))
        panel->pointerAt(pos);
}

// Finds what a panel could belong to at pos: a related line (line counts from 0), the row's hover
// button (line is -1), or nothing. The mouse handlers and the resting pointer share this answer.
AbstractListView::PanelPlace AbstractListView::panelPlaceAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    const AbstractViewDelegate* delegate = index.isValid() ? rowDelegate(index) : nullptr;
    if (!delegate)
        return {};
    QRect related;
    delegate->relatedArea(index, related);
    // The delegate gives the area relative to the row. mouseReleaseEvent shifts its lines by the
    // same extra pixel; the two have to stay in step, or the panel and the click would name
    // different lines.
    related.translate(0, visualRect(index).top() + 1);
    if (related.isValid() && related.contains(pos)) {
        const int lineHeight = qMax(1, SkinAtlas::instance()->height(SkinPicture::RelatedRow));
        const int n = (pos.y() - related.top()) / lineHeight;
        return {index,
                QRect(related.left(), related.top() + n * lineHeight, related.width(), lineHeight),
                n};
    }
    const QRect button = hoverButtonRect(delegate, index);
    if (button.contains(pos))
        return {index, button, -1};
    return {};
}

// Asks the subclass for the panel that belongs at pos. A place whose centre lies in leftAlone is
// skipped, which keeps a panel that has just closed from coming straight back.
void AbstractListView::lookAtPointer(const QPoint& pos, const QRect& leftAlone)
{
    const PanelPlace place = panelPlaceAt(pos);
    if (!place.isValid() || leftAlone.contains(place.rect.center()))
        return;
    if (place.line >= 0)
        showSmallHoverWidget(place.rect, place.line, place.index, this);
    else
        showHoverWidget(place.rect, place.index.data().toInt(), place.index, this);
    pointerOnRowPanel(place.index, pos);
}

void AbstractListView::hoverUnderRestingPointer()
{
    if (!viewport()->underMouse())
        return;
    // After a model change the view lays out its rows late; without this, indexAt would still
    // answer for the old layout.
    executeDelayedItemsLayout();
    lookAtPointer(m_lastMousePosition);
}

bool AbstractListView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Enter) {
        // The pointer may come in and stop without a further move, so the position is taken from
        // the Enter event itself.
        m_lastMousePosition = static_cast<QEnterEvent*>(event)->position().toPoint();
        hoverUnderRestingPointer();
    }
    return QListView::viewportEvent(event);
}

void AbstractListView::leaveEvent(QEvent* event)
{
    // Rows painted after the mouse has left show nothing under it.
    m_lastMousePosition = QPoint(-1, -1);
    viewport()->update();
    QListView::leaveEvent(event);
}

void AbstractListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex button = hoverButtonAt(event->position().toPoint());
    // Kept for the release, which compares the two ends of the click. A persistent index follows
    // its row if the model changes in between, and a press with another button clears it.
    m_pressedButtonRow =
        event->button() == Qt::LeftButton ? QPersistentModelIndex(button) : QPersistentModelIndex();
    if (!button.isValid())
        setFocus(Qt::MouseFocusReason);
    // A row cut at the list's edge is chosen where it lies: the release lands where the press
    // was aimed.
    withoutAutoScroll([this, event] { QListView::mousePressEvent(event); });
}

// Runs choose at once with auto-scroll off, since making a row current would otherwise scroll it
// fully into view. The former setting comes back afterwards, so a list that had auto-scroll off
// keeps it off.
void AbstractListView::withoutAutoScroll(const std::function<void()>& choose)
{
    const bool scrolls = hasAutoScroll();
    setAutoScroll(false);
    choose();
    setAutoScroll(scrolls);
}

// Qt sends this event in place of the second press, so what mousePressEvent records for a hover
// button has to be recorded here too.
void AbstractListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex button = hoverButtonAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && button.isValid()) {
        // The second click on a hover button is one more click on it: its panel opens.
        m_pressedButtonRow = button;
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    // The first click played the row; the panels that came up since go.
    closeHoverWidgets();
    QListView::mouseDoubleClickEvent(event);
    // A double click arrives as press, release, double click, release. The flag makes
    // mouseReleaseEvent skip the last release, which would otherwise act on the row a second time.
    m_releaseEndsDoubleClick = event->button() == Qt::LeftButton;
}

void AbstractListView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Without a current row, Enter goes on to the base class at the end.
    if (enter && currentIndex().isValid()) {
        event->accept();
        closeHoverWidgets();
        if (!playsRow(currentIndex()))
            handleLineClicked(currentIndex());
        return;
    }
    // No row chosen yet: Down takes the first row in sight, Up the last.
    if (!currentIndex().isValid() && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        event->accept();
        const QRect sight = viewport()->rect();
        const QModelIndex row = event->key() == Qt::Key_Down
                                    ? indexAt(QPoint(1, 1))
                                    : indexAt(QPoint(1, sight.bottom() - 1));
        // When the rows end above the bottom of the viewport, nothing lies at the lower point and
        // Up falls back to the row at the top.
        const QModelIndex chosen = row.isValid() ? row : indexAt(QPoint(1, 1));
        if (chosen.isValid())
            setCurrentIndex(chosen);
        return;
    }
    QListView::keyPressEvent(event);
}

void AbstractListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (std::exchange(m_keyboardFocus, false))
        viewport()->update(); // the mouse took over: no focus frame
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // A click on a hover button opens its panel and plays nothing, however the pointer came
    // there; pressed or released beside it, it does nothing at all.
    const QPersistentModelIndex pressedButton = std::exchange(m_pressedButtonRow, {});
    const QModelIndex releasedButton = hoverButtonAt(pos);
    if (pressedButton.isValid() || releasedButton.isValid()) {
        // Cleared here as well, so that a double click whose release lands on a button does not
        // swallow the next click on a row.
        m_releaseEndsDoubleClick = false;
        if (pressedButton == releasedButton)
            openHoverWidgetAt(releasedButton, pos);
        return;
    }
    if (std::exchange(m_releaseEndsDoubleClick, false))
        return;
    const QModelIndex index = indexAt(pos);
    AbstractViewDelegate* delegate = index.isValid() ? rowDelegate(index) : nullptr;
    if (!delegate)
        return;
    delegate->setResource();
    const int top = visualRect(index).top();
    const QRect stars = delegate->starArea().translated(0, top);
    // A click on the stars votes only while the tooltip is up; before that it falls through and
    // counts as a click on the row.
    if (m_votingEnabled && stars.isValid() && stars.contains(pos)) {
        voteStars(index.data().toInt(), starAt(delegate, stars, pos.x()));
        return;
    }
    // The row plays, or its rows fold in or out: the panels over the list close.
    closeHoverWidgets();
    const QRect bar = delegate->expandArea(index).translated(0, top);
    // A click on the bar never reaches handleLineClicked: with fewer than two related rows it only
    // closes the panels.
    if (bar.isValid() && bar.contains(pos)) {
        if (delegate->relatedCount(index) >= 2)
            toggleExpanded(index);
        return;
    }
    const QList<QRect> lines = delegate->smallHoverWidgetRects(index);
    for (int n = 0; n < lines.size(); ++n) {
        const QRect line = lines.at(n).translated(0, top + 1);
        // Only the height is compared, so a related line reacts across the whole width of the
        // list. Its position in the list is the n that relatedRowClicked gets.
        if (pos.y() >= line.top() && pos.y() <= line.bottom()) {
            relatedRowClicked(index, n);
            return;
        }
    }
    handleLineClicked(index);
}

// Showing the tooltip does not yet allow a vote: m_votingEnabled goes up only when the tooltip
// emits visible, and closeVoteInfo takes both back.
void AbstractListView::showVoteInfo(int votes, const QRect& stars, int x, int y)
{
    Q_UNUSED(y);
    const QString text = voteCountText(votes);
    auto* tooltip = new TooltipPopup(x - 60, stars.top() - 12, VoteTooltipFont, text, this);
    connect(this, &AbstractListView::leaveStartRect, tooltip, &TooltipPopup::slotCloseToolTip);
    connect(this, &AbstractListView::moveOverStar, tooltip, &TooltipPopup::slotMoved);
    connect(tooltip, &TooltipPopup::visible, this, &AbstractListView::starBewertungVisible);
}

void AbstractListView::starBewertungVisible()
{
    m_votingEnabled = true;
    // This asks for the delegate of the whole list, not one set for a single row.
    if (auto* delegate = qobject_cast<AbstractViewDelegate*>(itemDelegate()))
        delegate->setHoveredStar(m_hoveredStar);
    viewport()->update();
}

void AbstractListView::showPopup(const QString& title, const QString& text)
{
    showBrowsePopup(title, text, window());
}

// Searches column 0 from the top and returns the first match, or -1 when there is no model or no
// such row.
int AbstractListView::rowOfId(int id) const
{
    const QAbstractItemModel* list = model();
    if (!list)
        return -1;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QVariant value = list->index(row, 0).data();
        // Invalid data would turn into 0 and match an id of 0, so it is ruled out first.
        if (value.isValid() && value.toInt() == id)
            return row;
    }
    return -1;
}

QModelIndex AbstractListView::rowIndex(int row) const
{
    const QAbstractItemModel* list = model();
    if (!list || row < 0 || row >= list->rowCount())
        return QModelIndex();
    return list->index(row, 0);
}

void AbstractListView::slotDeleteIndexWidget(int row)
{
    // A plain row number is enough here, because the panels are released before rows are inserted,
    // removed or moved.
    const QModelIndex index = rowIndex(row);
    auto* panel = index.isValid() ? qobject_cast<HoverWidget*>(indexWidget(index)) : nullptr;
    // Called by the panel that has closed: the row's panel is that one.
    if (!panel || panel->isOpening() || panel->currentRect() != panel->closedRect())
        return;
    // Copied first, since the panel is given up on the next line and its place is still needed
    // below.
    const QRect gone = panel->closedRect();
    releaseHoverWidget(panel);
    // A place the pointer came to while this panel stood gets its panel now; the panel's own
    // place waits for the pointer to move (a key may have closed it under the pointer). The
    // pointer may have rested on the panel, where the list saw none of its moves.
    if (!viewport()->underMouse())
        return;
    // Maps the real cursor position, as m_lastMousePosition may date from before the pointer
    // entered the panel.
    m_lastMousePosition = viewport()->mapFromGlobal(QCursor::pos());
    lookAtPointer(m_lastMousePosition, gone);
}

// Takes one panel out of m_hoverWidgets, hides it and leaves its deletion to the event loop. A
// scroll signal can still reach it before that happens; the panel then has no entry any more,
// index stays invalid and deleteLater() is merely called again, which Qt allows.
void AbstractListView::releaseHoverWidget(HoverWidget* panel)
{
    QPersistentModelIndex index;
    for (qsizetype i = 0; i < m_hoverWidgets.size(); ++i)
        if (m_hoverWidgets.at(i).first == panel) {
            index = m_hoverWidgets.takeAt(i).second;
            break;
        }
    // Deletion comes later, so hiding is what makes the panel vanish now.
    panel->hide();
    // Its end is the view's doing from here: nothing of it reports back.
    disconnect(panel, nullptr, this, nullptr);
    // The view forgets the row's widget and deletes it later: a click on the panel's button may
    // be what ends it.
    if (index.isValid() && indexWidget(index) == panel)
        setIndexWidget(index, nullptr);
    else
        panel->deleteLater();
    viewport()->update();
}

void AbstractListView::attachHoverWidget(HoverWidget* widget, const QModelIndex& index)
{
    // A click on the button of a row's own panel opens the panel, unlike that of a related line's
    // panel, which acts on the line.
    hookHoverWidget(widget, index);
    connect(widget, &HoverWidget::buttonClicked, widget, &HoverWidget::open);
}

void AbstractListView::attachRelatedHoverWidget(HoverWidget* widget, const QModelIndex& index,
                                                int n)
{
    hookHoverWidget(widget, index);
    // Persistent, because the model may change while the panel is up; if the row is gone by the
    // time of the click, only the panels close.
    const QPersistentModelIndex row(index);
    connect(widget, &HoverWidget::buttonClicked, this, [this, row, n] {
        // The related row plays or opens: the panels over the list close.
        closeHoverWidgets();
        if (row.isValid())
            relatedRowClicked(row, n);
    });
}

// Tells whether a new panel may be put at place, and clears the way for it. A free row gives true.
// A foreign widget, a panel already standing there, or one that is open, moving or under the
// pointer gives false and stays. A closed, idle panel elsewhere on the row is released first, so
// this is no plain query.
bool AbstractListView::takesPanelAt(const QModelIndex& index, const QRect& place)
{
    QWidget* widget = indexWidget(index);
    if (!widget)
        return true;
    auto* panel = qobject_cast<HoverWidget*>(widget);
    if (!panel || panel->closedRect().contains(place.center()) || panel->pointerOver() ||
        panel->isOpening() || panel->isClosing() || panel->currentRect() != panel->closedRect())
        return false;
    releaseHoverWidget(panel);
    return true;
}

void AbstractListView::hookHoverWidget(HoverWidget* widget, const QModelIndex& index)
{
    // The view holds the panel as the row's widget: only the view ends it.
    setIndexWidget(index, widget);
    // An entry whose widget ended by itself holds a null pointer; such entries are swept out
    // whenever a panel is added.
    m_hoverWidgets.removeIf([](const auto& panel) { return !panel.first; });
    m_hoverWidgets.append({widget, index});
    widget->setIndex(index.row());
    // Should it end some other way all the same, the view stops holding it.
    connect(widget, &QObject::destroyed, this, &AbstractListView::editorDestroyed);
    const QPointer<HoverWidget> panel(widget);
    const auto release = [this, panel] {
        if (panel)
            releaseHoverWidget(panel);
    };
    // The panel is the context of this connection, so the connection ends with the panel.
    // Scrolling drops the panel at once, and the resting timer then looks for a new one.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, widget, release);
    // A resized window only asks the panel to retract; without a host there is nothing to listen
    // to.
    if (WindowHost* host = WindowHost::instance())
        connect(host, &WindowHost::contentResized, widget, &HoverWidget::slotRetract);
    connect(widget, &HoverWidget::deleteIndex, this, &AbstractListView::slotDeleteIndexWidget);
}

void AbstractListView::closeHoverWidgets()
{
    // Works on a copy, because releaseHoverWidget takes entries out of m_hoverWidgets during the
    // loop.
    const auto panels = m_hoverWidgets;
    for (const auto& panel : panels)
        if (panel.first)
            releaseHoverWidget(panel.first);
    m_hoverWidgets.clear();
}

void AbstractListView::setModel(QAbstractItemModel* model)
{
    // The old model may live on, and its signals must no longer close panels here.
    for (const QMetaObject::Connection& connection : std::exchange(m_modelConnections, {}))
        disconnect(connection);
    // Has to come before the connections below: slots run in the order they were connected, so the
    // view's own handling of a reset is over when restoreCurrentRow sets the row again.
    QListView::setModel(model);
    if (!model)
        return;
    // Rows that come, go, move or are laid out anew: a panel would lie over another row.
    const auto close = [this] { closeHoverWidgets(); };
    // The signals sent before a change are used, while the persistent indexes still name the rows
    // the panels belong to.
    m_modelConnections = {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, close),
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, close),
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, close),
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, close),
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                [this] {
                    closeHoverWidgets();
                    // Read before the reset, which wipes the current index.
                    keepCurrentRow();
                }),
        connect(model, &QAbstractItemModel::modelReset, this, &AbstractListView::restoreCurrentRow),
    };
    // Rows that came under the resting pointer.
    const auto hover = [this] { m_restingHover->start(); };
    m_modelConnections += {
        connect(model, &QAbstractItemModel::modelReset, this, hover),
        connect(model, &QAbstractItemModel::rowsInserted, this, hover),
        connect(model, &QAbstractItemModel::rowsRemoved, this, hover),
        connect(model, &QAbstractItemModel::rowsMoved, this, hover),
        connect(model, &QAbstractItemModel::layoutChanged, this, hover),
    };
}

void AbstractListView::keepCurrentRow()
{
    const QModelIndex current = currentIndex();
    // The id is kept and not an index, since a reset makes even persistent indexes invalid. Column
    // 0 is read because rowOfId compares that column.
    m_keptCurrentId = current.isValid() ? current.siblingAtColumn(0).data() : QVariant();
}

void AbstractListView::restoreCurrentRow()
{
    // Taken out, so one reset uses it once. If id 42 was current in row 5 and is in row 2
    // afterwards, row 2 becomes current; if it is gone, no row is chosen.
    const QVariant id = std::exchange(m_keptCurrentId, {});
    const int row = id.isValid() ? rowOfId(id.toInt()) : -1;
    if (row < 0 || !selectionModel())
        return;
    // Chosen again where it is: the list does not scroll for it.
    withoutAutoScroll([this, row] {
        selectionModel()->setCurrentIndex(rowIndex(row), QItemSelectionModel::ClearAndSelect);
    });
}

void AbstractListView::hideEvent(QHideEvent* event)
{
    closeHoverWidgets();
    QListView::hideEvent(event);
}

void AbstractListView::onIndexesMoved(int)
{
    reportAccessibility();
}

void AbstractListView::focusInEvent(QFocusEvent* event)
{
    // Read before the base class runs, as that may make a row current by itself when there was
    // none.
    const QModelIndex before = currentIndex();
    QListView::focusInEvent(event);
    // Reached by the keyboard, the list shows its focus around the rows; a row is chosen by
    // the arrows from there (Down the first in sight), unless one in sight was chosen before.
    // A window that comes back keeps the way its list was reached.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason)
        m_keyboardFocus = false;
    else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_keyboardFocus = true;
    // Clearing the current row sends the next Down or Up into the branch of keyPressEvent that
    // starts from the rows in sight. With the mouse, the press itself chooses the row.
    if (reason != Qt::MouseFocusReason &&
        (!before.isValid() || !viewport()->rect().intersects(visualRect(before))))
        setCurrentIndex(QModelIndex());
    viewport()->update();
    reportAccessibility();
}

void AbstractListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    viewport()->update();
}

void AbstractListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // The frame stands for the whole list, so it gives way as soon as a row is current.
    if (!hasFocus() || !m_keyboardFocus || currentIndex().isValid())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // A copy, so that the state set here does not change the font the skin atlas hands to others.
    Font chosen(*SkinAtlas::instance()->font(FocusFrameFont));
    chosen.setState(3);
    painter.setPen(QPen(chosen.color(), 1.5));
    painter.setBrush(Qt::NoBrush);
    // The pen is 1.5 wide and reaches 0.75 to each side of its path; the inset of 1 keeps the
    // frame inside the viewport.
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void AbstractListView::reportAccessibility()
{
    // Spares the work during scrolling when no assistive tool is listening.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
    QAccessibleEvent selection(this, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
}

void AbstractListView::resizeEvent(QResizeEvent* event)
{
    if (auto* delegate = qobject_cast<AbstractViewDelegate*>(itemDelegate()))
        delegate->resetPixmaps();
    // The rows' buttons move with the right edge: a panel would stay behind at the old one.
    if (event->size().width() != event->oldSize().width()) {
        closeHoverWidgets();
        // The timer fires after this event, when the base class has handled the new size and the
        // rows can be hit at their new places.
        m_restingHover->start();
    }
    QListView::resizeEvent(event);
}

void AbstractListView::setPlayerControl(PlayerControl* control)
{
    m_control = control;
}

PlayerControl* AbstractListView::playerControl() const
{
    return m_control;
}
