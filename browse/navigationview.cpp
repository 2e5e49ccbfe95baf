/*
 * Runs a two-level menu whose clicks and activations end in slotNavItemClicked, which announces
 * the menu id, stores the position in the database and announces the list group. Opening a closed
 * top entry nests: expanding it raises itemExpanded, and that slot may click the remembered leaf
 * before the outer click goes on to the top entry's own signals. The delegate measures and paints
 * rows with the same wrapping and line step. The tree's height is the sum of the measured rows, so
 * adjustHeight has to follow whenever rows open or close.
 */
#include "navigationview.h"

#include "database.h"
#include "skinapi.h"
#include "skinatlas.h"
#include "skinwidgethelpers.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>

namespace
{

// MainNavigation::storedPosition reads the first key back under the same literal, so both must
// change together.
const char* const kPositionKey = "NavigationView";
const char* const kOptionPositionKey = "NavigationViewOption";

// The key holds a child index, not a menu id: top entry 6 uses AktNavItem_6. The index counts the
// empty first row where there is one.
QString leafIndexKey(int topId)
{
    return QStringLiteral("AktNavItem_%1").arg(topId);
}

// Top ids whose entries open and close.
bool isTopEntryId(int id)
{
    switch (id) {
    case 0:
    case 6:
    case 11:
    case 15: // main menu
    case 20:
    case 22:
    case 29:
    case 33: // options menu
        return true;
    default:
        return false;
    }
}

// Top ids whose opening clicks the remembered leaf.
bool reopensLeaf(int id)
{
    // Entries 20 and 29 open too but are left out here: slotNavItemClicked picks the leaf of 20
    // itself, and 29 opens without a leaf being clicked.
    return id == 0 || id == 6 || id == 11 || id == 15 || id == 22 || id == 33;
}

// Returns a copy, and a default font when the skin has no entry at this index.
Font skinFont(int index)
{
    const Font* entry = SkinAtlas::instance()->font(index);
    return entry ? *entry : Font();
}

int menuIdOf(const QTreeWidgetItem* item)
{
    return item->data(0, NavigationView::MenuIdRole).toInt();
}

} // namespace

// The kind decides the fonts (3 and 4 for the content area, 5 and 6 for the options panel) and,
// later, which database keys are written.
NavigationView::NavigationView(int kind, QWidget* parent)
    : QTreeWidget(parent), m_kind(kind), m_topFont(skinFont(kind == 0 ? 3 : 5)),
      m_childFont(skinFont(kind == 0 ? 4 : 6))
{
    // All three colour groups are set, since a group left out would paint its own base colour when
    // the window loses focus or the view is disabled.
    QPalette pal = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::Base, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(true);
    setAnimated(true);
    setColumnCount(1);
    setHeaderHidden(true);
    // Opening belongs to slotNavItemClicked, which also closes the other entries and adjusts the
    // height; a double click toggling the entry by itself would bypass that.
    setExpandsOnDoubleClick(false);
    setFrameShape(QFrame::NoFrame);
    // The delegate's text position counts on this indentation.
    setIndentation(15);
    setMouseTracking(true);
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(resourceText(QStringLiteral(":/navigationview_style")));
    // The view does not take ownership of a delegate; the parent passed here deletes it.
    setItemDelegate(new NavigationViewDelegate(this));
    setAccessibleName(kind == 0 ? QStringLiteral("TEXT_MENU")
                                : QStringLiteral("TEXT_MENU_OPTIONEN"));

    connect(this, &QTreeWidget::itemExpanded, this, &NavigationView::slotNavItemExpanded);
    connect(this, &QTreeWidget::itemClicked, this, &NavigationView::slotNavItemClicked);
    connect(this, &QTreeWidget::itemActivated, this, &NavigationView::slotNavItemActivated);
    connect(this, &QTreeWidget::currentItemChanged, this, &NavigationView::slotCurrentItemChanged);
}

// Text and id must both match. The same id under another text makes a second top entry, so callers
// have to pass the identical translated text each time. Group 0 keeps a top entry from announcing
// a list of its own.
QTreeWidgetItem* NavigationView::findOrCreateTopItem(const QString& text, int topId)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        if (top->text(0) == text && menuIdOf(top) == topId)
            return top;
    }
    auto* top = new QTreeWidgetItem(this);
    top->setText(0, text);
    top->setFont(0, m_topFont);
    top->setData(0, MenuIdRole, topId);
    top->setData(0, GroupRole, 0);
    top->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    return top;
}

void NavigationView::setLeafData(QTreeWidgetItem* item, const QString& text, int menuId, int group)
{
    item->setText(0, text);
    item->setFont(0, m_childFont);
    item->setData(0, MenuIdRole, menuId);
    item->setData(0, GroupRole, group);
    // Disabled rows take no mouse clicks and cannot be selected, so the empty spacer rows stay out
    // of reach of the user.
    if (isReservedId(menuId))
        item->setDisabled(true);
}

void NavigationView::addNavItem(const QString& topText, int topId, const QString& text, int menuId,
                                int group)
{
    QTreeWidgetItem* top = findOrCreateTopItem(topText, topId);
    setLeafData(new QTreeWidgetItem(top), text, menuId, group);
}

// With the children first row, A, B, last row, passing the first row as `after` inserts at 1,
// above A. Passing null, or an item of another top entry, starts from 4 and steps back to 3,
// between B and the last row. A null entry or top inserts nothing.
void NavigationView::insertNavItem(const SkinNaviEntry* entry, int menuId, int group,
                                   QTreeWidgetItem* top, QTreeWidgetItem* after)
{
    if (!entry || !top)
        return;
    int at = top->childCount();
    if (after && after->parent() == top)
        at = top->indexOfChild(after) + 1;
    else if (at > 0 && menuIdOf(top->child(at - 1)) == LastRowId)
        --at; // past the children: the entry stays above the empty last row
    // Created without a parent, as a parent would append it at the end at once; insertChild then
    // hands the item to the top entry.
    auto* item = new QTreeWidgetItem();
    setLeafData(item, entry->text, menuId, group);
    top->insertChild(at, item);
}

void NavigationView::collapseTopItems()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        if (top->isExpanded())
            top->setExpanded(false);
    }
}

// 0 is also a real top id, so the result alone does not tell whether there is a current entry.
int NavigationView::currentTopId() const
{
    const QTreeWidgetItem* item = currentItem();
    if (!item)
        return 0;
    return menuIdOf(item->parent() ? item->parent() : item);
}

// Only the leaves of open top entries count. The row heights come from the delegate's sizeHint and
// so depend on the column width.
int NavigationView::rowsHeight() const
{
    int height = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        height += rowHeight(indexFromItem(top));
        if (!top->isExpanded())
            continue;
        for (int c = 0; c < top->childCount(); ++c)
            height += rowHeight(indexFromItem(top->child(c)));
    }
    return height;
}

void NavigationView::adjustHeight()
{
    resize(width(), rowsHeight());
}

void NavigationView::slotNavItemActivated(QTreeWidgetItem* item, int column)
{
    slotNavItemClicked(item, column);
}

// For a closed top entry whose remembered leaf has menu id 3 and group 6, the order is:
// menuChanged(3), groupChosen(6), menuChanged of the top from slotNavItemExpanded, then
// menuChanged of the top again from here. Receivers must therefore cope with several signals for
// one click. Spacer rows end here without any signal.
void NavigationView::slotNavItemClicked(QTreeWidgetItem* item, int column)
{
    Q_UNUSED(column);
    if (!item)
        return;
    const int id = menuIdOf(item);
    const bool isTop = item->parent() == nullptr;
    const int topId = isTop ? id : menuIdOf(item->parent());
    if (isReservedId(id))
        return;

    // The others are closed first so that a single list of leaves is open. An entry that is
    // already open is not expanded again, so its remembered leaf is not clicked a second time.
    if (isTop && isTopEntryId(id) && !item->isExpanded()) {
        collapseTopItems();
        item->setExpanded(true); // opens the remembered leaf (slotNavItemExpanded)
        adjustHeight();
    }
    // These two entries go to child 1 on each click while open, not just when opening. Emitting
    // itemClicked instead of calling the slot lets other listeners see the leaf as well; the
    // connected slot runs nested and finishes before the top entry's own signals below.
    if (isTop && (id == 20 || id == 22) && item->isExpanded() && item->childCount() > 1) {
        QTreeWidgetItem* first = item->child(1);
        setCurrentItem(first);
        emit itemClicked(first, 0);
        adjustHeight();
    }

    emit menuChanged(id);
    // After a click on a top entry this is the last write, so the stored pair holds its id twice,
    // as in 6|6. MainNavigation::positionFromText turns such a pair of a main menu entry into a
    // leaf.
    storePosition(item, id, topId);

    const int group = item->data(0, GroupRole).toInt();
    if (group != 0)
        emit groupChosen(group);

    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

// A leaf's index is written only for kind 0 and only when the item has a parent, so clicking a top
// entry replaces the position but keeps its remembered leaf.
void NavigationView::storePosition(QTreeWidgetItem* item, int id, int topId)
{
    Database* db = Database::instance();
    const QString position = QStringLiteral("%1|%2").arg(topId).arg(id);
    if (m_kind == 0) {
        db->setSysVal(QString::fromLatin1(kPositionKey), position, true);
        if (QTreeWidgetItem* top = item->parent())
            db->setSysVal(leafIndexKey(topId), QString::number(top->indexOfChild(item)), true);
    } else {
        db->setSysVal(QString::fromLatin1(kOptionPositionKey), position, true);
    }
}

void NavigationView::slotNavItemExpanded(QTreeWidgetItem* item)
{
    if (!item || item->parent())
        return;
    const int topId = menuIdOf(item);
    if (!reopensLeaf(topId) || !item->isExpanded())
        return;
    item->setSelected(false);
    // NoUpdate leaves the selection to slotCurrentItemChanged, which passes it from the previous
    // entry to the current one.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    if (item->childCount() == 0)
        return;
    int index = Database::instance()->getSysVal(leafIndexKey(topId), true).toInt();
    // A missing or unreadable value converts to 0, which is where the empty first row sits, so 0
    // means nothing remembered. Entry 6 then starts at its child 2, the others at child 1.
    if (index == 0)
        index = topId == 6 ? 2 : 1;
    QTreeWidgetItem* leaf = item->child(index);
    // A remembered index past the end, as after the menu got shorter, finds no child; the top
    // entry then stays current and no leaf is clicked.
    if (!leaf)
        return;
    setCurrentItem(leaf);
    slotNavItemClicked(leaf, 0);
    emit menuChanged(topId);
}

// Keeps the selection on the current entry even when it was changed without a selection update.
// The very first entry has no previous one, and a cleared tree has no current one; both are left
// alone.
void NavigationView::slotCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous)
{
    if (!current || !previous)
        return;
    previous->setSelected(false);
    current->setSelected(true);
}

// Everything is closed first so that the click on the top entry finds it closed and opens it. That
// click may announce the remembered leaf; the wanted leaf is clicked afterwards, so its signals
// and its stored position come last and win. When no leaf has the menu id, the opened entry stays
// as the click left it.
void NavigationView::setCurrentNavItem(int topId, int menuId)
{
    collapseTopItems();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        if (menuIdOf(top) != topId)
            continue;
        slotNavItemClicked(top, 0);
        for (int c = 0; c < top->childCount(); ++c) {
            QTreeWidgetItem* child = top->child(c);
            child->setSelected(false);
            if (menuIdOf(child) != menuId)
                continue;
            child->setSelected(true);
            slotNavItemClicked(child, 0);
            setCurrentItem(child);
            adjustHeight();
            viewport()->update();
            return;
        }
    }
    adjustHeight();
}

// --- delegate ---------------------------------------------------------------------------------

NavigationViewDelegate::NavigationViewDelegate(NavigationView* view)
    : QStyledItemDelegate(view), m_view(view)
{
}

// With room for 5 characters of equal width, "one two-three" is cut at the hyphen and then at the
// blank, leaving "one" and carrying "two three"; the next rounds give "two" and "three". A hyphen
// thus turns into a blank when its parts are carried on together.
QStringList NavigationViewDelegate::wrapText(const QString& text, const QFontMetrics& metrics,
                                             int width)
{
    // At such a width no text would fit, and each word would end up on a line of its own.
    if (width <= 0)
        return text.isEmpty() ? QStringList() : QStringList{text};
    static const QRegularExpression breakAt(QStringLiteral("[ -]"));
    QStringList lines;
    QString line = text;
    // Each round moves at least one character out of the line, and the carry is shorter than
    // the text it came from, so both loops end.
    while (!line.isEmpty()) {
        QString rest;
        while (metrics.horizontalAdvance(line) > width) {
            const int at = line.lastIndexOf(breakAt);
            if (at < 0)
                break;
            const QString after = line.mid(at + 1);
            if (!after.isEmpty())
                rest = rest.isEmpty() ? after : after + QLatin1Char(' ') + rest;
            line.truncate(at);
        }
        if (!line.isEmpty())
            lines.append(line);
        line = rest;
    }
    return lines;
}

void NavigationViewDelegate::initStyleOption(QStyleOptionViewItem* option,
                                             const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->widget = m_view;
    // The row under the mouse decides the cursor; disabled rows show none.
    if (option->state & QStyle::State_MouseOver) {
        if ((option->state & QStyle::State_Enabled) &&
            (option->state &
             (QStyle::State_Selected | QStyle::State_Open | QStyle::State_MouseOver)))
            m_view->setCursor(Qt::PointingHandCursor);
        else
            m_view->unsetCursor();
    }
}

// Must agree with the line step in paint. With ascent 12 and descent 3, two lines take 2 * 13 + 3
// + 2 = 31, or 33 for a top entry; the second baseline lies at 26, which leaves room for the
// descent.
QSize NavigationViewDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    Q_UNUSED(option);
    const int width = m_view->columnWidth(0);
    const int menuId = index.data(NavigationView::MenuIdRole).toInt();
    if (menuId == NavigationView::FirstRowId)
        return {width, 1};
    if (menuId == NavigationView::LastRowId)
        return {width, 10};
    const bool isTop = !index.parent().isValid();
    const QFontMetrics metrics(isTop ? m_view->topFont() : m_view->childFont());
    const QStringList lines = wrapText(index.data(Qt::DisplayRole).toString(), metrics, width);
    int height = int(lines.size()) * (metrics.ascent() + 1) + metrics.descent() + 2;
    if (isTop)
        height += 2;
    return {width, height};
}

void NavigationViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                            QPainter::Antialiasing);
    const bool isTop = !index.parent().isValid();
    // A copy, so that the state applied below does not stick to the view's font.
    Font font = isTop ? m_view->topFont() : m_view->childFont();
    // Matters only for the picture of a top entry. In a row 33 high with offset 8, a picture up to
    // 25 high keeps its own size.
    const int offset = (isTop && m_view->kind() != 0) ? 4 : 8; // font 5 is the options' top font

    // Selected or open wins over focus and hover. The same number chooses the font state and the
    // picture's frame, so text and background change together.
    int state = 0;
    if (option.state & (QStyle::State_Selected | QStyle::State_Open))
        state = 3;
    else if (option.state & (QStyle::State_HasFocus | QStyle::State_MouseOver))
        state = 1;
    enterFontState(font, state);
    painter->setFont(font);

    const QRect row = option.rect;
    if (isTop) {
        SkinAtlas* atlas = SkinAtlas::instance();
        // A picture taller than the room below the offset is fitted into the row, so that it
        // never covers the rows below.
        if (atlas->height(SkinPicture::NavigationEntry) <= row.height() - offset)
            atlas->drawFrame(painter, row.left(), row.top() + offset, SkinPicture::NavigationEntry,
                             state);
        else
            atlas->drawFrameStretched(painter, row.left(), row.top(), row.width(), row.height(),
                                      SkinPicture::NavigationEntry, state);
    }
    painter->setPen(font.color());

    const QFontMetrics metrics(font);
    const int width = row.width();
    const QStringList lines =
        wrapText(index.data(Qt::DisplayRole).toString().trimmed(), metrics, width);
    // Top rows start at 0 and leaves at the indentation of 15, so both texts begin at 11. Changing
    // the indentation without this line would put them out of line.
    const int x = row.left() == 0 ? 11 : row.left() - 4;
    int baseline = row.top() + metrics.ascent() + 1;
    for (const QString& line : lines) {
        // A single word wider than the row stays whole in wrapText and is shortened with an
        // ellipsis here.
        painter->drawText(x, baseline, metrics.elidedText(line, Qt::ElideRight, width));
        baseline += metrics.ascent() + 1;
    }
    painter->restore();
}
