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
        placeInColumn(label, m_left);
        break;
    case RightColumn:
        placeInColumn(label, m_right);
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

void DetailFunctionWidget::placeInColumn(Label* label, QVBoxLayout* column)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 0, Qt::AlignLeft);
    row->addStretch();
    // Exactly as wide as its text: wrapping would break it at a hyphen or a blank.
    label->setWordWrap(false);
    label->setFixedWidth(label->textWidth() + label->indent());
    column->addLayout(row);
}

void DetailFunctionWidget::balanceColumns()
{
    if (m_left->count() < m_right->count())
        m_left->addStretch();
    else if (m_right->count() < m_left->count())
        m_right->addStretch();
}

void DetailFunctionWidget::clear()
{
    for (Label* label : qAsConst(m_functions)) {
        m_main->removeWidget(label);
        label->hide();
        label->deleteLater();
    }
    m_functions.clear();
    deleteItems(m_left);
    deleteItems(m_right);
}
