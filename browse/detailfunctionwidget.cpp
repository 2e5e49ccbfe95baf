/*
 * Arranges clickable function lines in a top area and two columns, and keeps each line in its
 * place when the same item is filled again. A fill runs clear(), then addFunction() for each line,
 * then balanceColumns() once. During the fill, the places recorded by the previous
 * balanceColumns() decide where a line goes, with its slot text as the key. Lines that went leave
 * gaps of their height, so the others do not move under the mouse. forgetPlaces() drops that
 * memory.
 */
#include "detailfunctionwidget.h"

#include "label.h"
#include "safehtml.h"
#include "skinatlas.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <utility>

namespace
{

constexpr int IconInterval = 200;

QVBoxLayout* column()
{
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    return layout;
}

// Deletes every item of the layout, nested layouts with theirs.
void deleteItems(QLayout* layout)
{
    // takeAt() hands the item over, so it must be deleted here. Only layout items go; the labels
    // inside them belong to the widget and survive, which lets layOut() arrange the same labels
    // again.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* inner = item->layout())
            deleteItems(inner);
        delete item;
    }
}

} // namespace

DetailFunctionWidget::DetailFunctionWidget(QWidget* parent) : QWidget(parent)
{
    m_main = new QVBoxLayout(this);
    m_main->setContentsMargins(9, 0, 0, 0);
    m_main->setSpacing(11);
    // Item 0 of the main layout. Top lines are inserted at index 1, between this spacer and the
    // row of columns, so the indexes used later rely on it.
    m_main->addItem(new QSpacerItem(1, 10, QSizePolicy::Fixed, QSizePolicy::Expanding));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(0);
    m_left = column();
    m_right = column();
    m_columns[0].layout = m_left;
    m_columns[1].layout = m_right;
    row->addLayout(m_left);
    row->addLayout(m_right);
    m_main->addLayout(row);
    m_main->addStretch(50);
    setMinimumHeight(110);
}

Label* DetailFunctionWidget::addFunction(int kind, int pictureId, const QString& text,
                                         const QString& toolTip, const char* slot,
                                         QObject* receiver)
{
    // A null slot gives an empty key; such a line works without a connection and its place is not
    // remembered.
    const QByteArray action(slot);
    const int place = placeFor(kind, action);
    auto* label = new Label(place == TopRow ? 57 : 58, text, this);
    if (receiver && slot)
        connect(label, SIGNAL(clicked()), receiver, slot);
    prepareLabel(label, pictureId, toolTip);
    m_functions.append(label);
    switch (place) {
    case TopRow:
        label->setIcon(pictureId, -1, 0, 5, IconInterval);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        // Index 1 each time, so a later top line stands above an earlier one.
        m_main->insertWidget(1, label, 0, Qt::AlignLeft);
        m_top.now.append(action);
        // The main layout's spacing follows a line, not a spacer.
        m_top.height += label->minimumHeight() + m_main->spacing();
        break;
    case LeftColumn:
        placeInColumn(label, action, m_columns[0]);
        break;
    case RightColumn:
        placeInColumn(label, action, m_columns[1]);
        break;
    default:
        // A kind outside the known range still yields a label, hidden and in m_functions, so the
        // caller gets a valid pointer and clear() removes it.
        label->hide();
        break;
    }
    return label;
}

int DetailFunctionWidget::placeFor(int kind, const QByteArray& action) const
{
    if (kind < TopRow || kind > RightColumn)
        return kind;
    if (!action.isEmpty()) {
        // Compares counts because a key may occur more than once: if it stood on top twice before,
        // the first two lines with it return there and a third does not.
        if (m_top.before.count(action) > m_top.now.count(action))
            return TopRow;
        if (previousRow(m_columns[0], action) >= 0)
            return LeftColumn;
        if (previousRow(m_columns[1], action) >= 0)
            return RightColumn;
    }
    // A top line that was not there before would push the columns down, so after the first fill it
    // goes to the left column instead.
    return kind == TopRow && !m_top.before.isEmpty() ? LeftColumn : kind;
}

void DetailFunctionWidget::prepareLabel(Label* label, int pictureId, const QString& toolTip)
{
    SkinAtlas* atlas = SkinAtlas::instance();
    const int cell = atlas->width(SkinPicture::RegularRecordingIcon);
    const int width = atlas->width(pictureId);
    // Centres pictures of different widths in one cell so that the texts line up. With a cell of
    // 20 and a picture of 13 the offset is 3 and the space after it 9: 3 + 13 + 9 = 25, the cell
    // plus 5, as for any other width.
    const int offset = (cell - width) / 2;
    label->setClickable(true);
    label->setIcon(pictureId, -6, offset, cell - width - offset + 5, IconInterval);
    label->setHandCursor(true);
    label->setFixedHeight(label->textHeight());
    if (!toolTip.isEmpty())
        label->setToolTip(plainToolTip(toolTip));
}

void DetailFunctionWidget::placeInColumn(Label* label, const QByteArray& action, Column& column)
{
    // Exactly as wide as its text: wrapping would break it at a hyphen or a blank.
    label->setWordWrap(false);
    label->setFixedWidth(label->textWidth() + label->indent());
    const int row = rowFor(column, action);
    // Fills up with empty rows when the line belongs further down: a line for row 2 in an empty
    // column first gets rows 0 and 1 without labels.
    while (column.rows.size() <= row)
        column.rows.append(Row());
    column.rows[row] = Row{label, action, label->minimumHeight()};
    layOut(column);
}

int DetailFunctionWidget::previousRow(const Column& column, const QByteArray& action)
{
    if (action.isEmpty())
        return -1;
    // Rows already taken in this fill are passed over, so two lines with the same key return to
    // their two rows in order.
    for (int row = 0; row < column.before.size(); ++row)
        if (column.before.at(row).action == action &&
            (row >= column.rows.size() || !column.rows.at(row).label))
            return row;
    return -1;
}

int DetailFunctionWidget::rowFor(const Column& column, const QByteArray& action)
{
    if (const int before = previousRow(column, action); before >= 0)
        return before;
    const auto heldBefore = [&column](int row) {
        return row < column.before.size() && !column.before.at(row).action.isEmpty();
    };
    const auto taken = [&column](int row) {
        return row < column.rows.size() && column.rows.at(row).label;
    };
    // A new line takes the first row that is neither filled now nor held by a line of the last
    // fill, which may still come back. A gap from the last fill has an empty key and is free:
    // after rows favourite, gap, timer, a new category line goes to row 1 and the timer stays in
    // row 2.
    int row = 0;
    while (heldBefore(row) || taken(row))
        ++row;
    return row;
}

int DetailFunctionWidget::shownRows(const Column& column)
{
    int count = int(column.rows.size());
    // Gaps between lines count, empty rows below the last line do not.
    while (count > 0 && !column.rows.at(count - 1).label)
        --count;
    return count;
}

void DetailFunctionWidget::layOut(Column& column)
{
    deleteItems(column.layout);
    for (int i = 0; i < shownRows(column); ++i) {
        Row& row = column.rows[i];
        if (!row.label) {
            // The row of a line that went: as high as that line was, with the spacing the
            // layout gives a line but not a spacer.
            row.height = i < column.before.size() ? column.before.at(i).height : 0;
            column.layout->addSpacerItem(new QSpacerItem(1, row.height + column.layout->spacing(),
                                                         QSizePolicy::Minimum, QSizePolicy::Fixed));
            continue;
        }
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(row.label, 0, Qt::AlignLeft);
        line->addStretch();
        column.layout->addLayout(line);
    }
}

void DetailFunctionWidget::balanceColumns()
{
    // Both columns share one row and its height; the stretch takes up the surplus in the shorter
    // one, whose lines would otherwise spread apart.
    if (m_left->count() < m_right->count())
        m_left->addStretch();
    else if (m_right->count() < m_left->count())
        m_right->addStretch();
    m_top.before = m_top.now;
    // Makes up for top lines that went. If two lines took 62 before and one takes 31 now, a gap of
    // 31 goes in below it and the columns stay where they were.
    if (const int missing = m_top.shownHeight - m_top.height; missing > 0) {
        m_top.gap = new QSpacerItem(1, missing, QSizePolicy::Minimum, QSizePolicy::Fixed);
        m_main->insertItem(1 + int(m_top.now.size()), m_top.gap);
    }
    // Keeps the greatest height shown so far, so the columns do not move up again until
    // forgetPlaces().
    m_top.shownHeight = qMax(m_top.shownHeight, m_top.height);
    // Rows past the last line show nothing: they are nobody's.
    for (Column& column : m_columns) {
        column.before = column.rows.mid(0, shownRows(column));
        // Only key and height are needed later; the labels are deleted by the next clear().
        for (Row& row : column.before)
            row.label = nullptr;
    }
}

void DetailFunctionWidget::clear()
{
    for (Label* label : qAsConst(m_functions)) {
        m_main->removeWidget(label);
        label->hide();
        // Deleted later because a fill may be started by a click on one of these very labels,
        // which must outlive its own signal. Hiding takes it off the page at once.
        label->deleteLater();
    }
    m_functions.clear();
    m_top.now.clear();
    m_top.height = 0;
    if (m_top.gap) {
        m_main->removeItem(m_top.gap);
        // removeItem() leaves the spacer to the caller, so it is deleted here and the pointer set
        // to null for the next fill.
        delete std::exchange(m_top.gap, nullptr);
    }
    for (Column& column : m_columns) {
        // Only the current rows go; the remembered ones in before stay, as the next fill needs
        // them.
        column.rows.clear();
        deleteItems(column.layout);
    }
}

void DetailFunctionWidget::forgetPlaces()
{
    // Affects the next fill only, where the lines then go by their kind alone; lines already shown
    // stay put.
    m_top.before.clear();
    m_top.shownHeight = 0;
    for (Column& column : m_columns)
        column.before.clear();
}
