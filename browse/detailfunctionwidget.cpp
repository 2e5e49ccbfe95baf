#include "detailfunctionwidget.h"

#include "label.h"
#include "skinatlas.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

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
    auto* label = new Label(kind == TopRow ? 57 : 58, text, this);
    if (receiver && slot)
        connect(label, SIGNAL(clicked()), receiver, slot);
    prepareLabel(label, pictureId, toolTip);
    m_functions.append(label);
    switch (kind) {
    case TopRow:
        label->setIcon(pictureId, -1, 0, 5, IconInterval);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_main->insertWidget(1, label, 0, Qt::AlignLeft);
        break;
    case LeftColumn:
        placeInColumn(label, slot, m_columns[0]);
        break;
    case RightColumn:
        placeInColumn(label, slot, m_columns[1]);
        break;
    default:
        label->hide();
        break;
    }
    return label;
}

void DetailFunctionWidget::prepareLabel(Label* label, int pictureId, const QString& toolTip)
{
    SkinAtlas* atlas = SkinAtlas::instance();
    const int cell = atlas->width(SkinPicture::RegularRecordingIcon);
    const int width = atlas->width(pictureId);
    const int offset = (cell - width) / 2;
    label->setClickable(true);
    label->setIcon(pictureId, -6, offset, cell - width - offset + 5, IconInterval);
    label->setHandCursor(true);
    label->setFixedHeight(label->textHeight());
    if (!toolTip.isEmpty())
        label->setToolTip(toolTip);
}

void DetailFunctionWidget::placeInColumn(Label* label, const QByteArray& action, Column& column)
{
    // Exactly as wide as its text: wrapping would break it at a hyphen or a blank.
    label->setWordWrap(false);
    label->setFixedWidth(label->textWidth() + label->indent());
    const int row = rowFor(column, action);
    while (column.rows.size() <= row)
        column.rows.append(Row());
    column.rows[row] = Row{label, action, label->minimumHeight()};
    layOut(column);
}

int DetailFunctionWidget::rowFor(const Column& column, const QByteArray& action)
{
    const auto heldBefore = [&column](int row) {
        return row < column.before.size() && !column.before.at(row).action.isEmpty();
    };
    const auto taken = [&column](int row) {
        return row < column.rows.size() && column.rows.at(row).label;
    };
    if (!action.isEmpty()) {
        for (int row = 0; row < column.before.size(); ++row)
            if (column.before.at(row).action == action && !taken(row))
                return row;
    }
    int row = 0;
    while (heldBefore(row) || taken(row))
        ++row;
    return row;
}

int DetailFunctionWidget::shownRows(const Column& column)
{
    int count = int(column.rows.size());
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
            // The row of a line that went: as high as that line was.
            row.height = i < column.before.size() ? column.before.at(i).height : 0;
            column.layout->addSpacerItem(
                new QSpacerItem(1, row.height, QSizePolicy::Minimum, QSizePolicy::Fixed));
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
    if (m_left->count() < m_right->count())
        m_left->addStretch();
    else if (m_right->count() < m_left->count())
        m_right->addStretch();
    // Rows past the last line show nothing: they are nobody's.
    for (Column& column : m_columns) {
        column.before = column.rows.mid(0, shownRows(column));
        for (Row& row : column.before)
            row.label = nullptr;
    }
}

void DetailFunctionWidget::clear()
{
    for (Label* label : qAsConst(m_functions)) {
        m_main->removeWidget(label);
        label->hide();
        label->deleteLater();
    }
    m_functions.clear();
    for (Column& column : m_columns) {
        column.rows.clear();
        deleteItems(column.layout);
    }
}

void DetailFunctionWidget::forgetPlaces()
{
    for (Column& column : m_columns)
        column.before.clear();
}
