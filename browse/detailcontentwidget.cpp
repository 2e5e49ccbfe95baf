/*
 * Builds the text column of a detail page and fills it through its setters. Each text setter
 * passes its HTML through safeHtmlDocument() for the label and derives the accessible name from
 * the same text. The episode list is a child of an outer widget rather than of this column, yet it
 * is replaced and deleted from here.
 */
#include "detailcontentwidget.h"

#include "label.h"
#include "logcategories.h"
#include "safehtml.h"
#include "seqwidget.h"
#include "skinatlas.h"
#include "texthelpers.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace
{

// The focus policy must be set last, because QLabel sets one of its own when the text interaction
// flags change, and that would override the caller's choice.
Label* textLabel(int fontIndex, Qt::Alignment alignment, Qt::FocusPolicy focus, QWidget* parent)
{
    auto* label = new Label(fontIndex, QString(), parent);
    label->setTextFormat(Qt::RichText);
    label->setClickable(false);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFocusPolicy(focus);
    return label;
}

// Windows-1252 has its en dash at 0x96; text from there read as Latin-1 holds the control
// character U+0096 instead. Here it becomes a plain hyphen, so "A", U+0096, "B" is shown as "A-B".
QString dashed(const QString& text)
{
    QString shown = text;
    shown.replace(QChar(0x96), QLatin1Char('-'));
    return shown;
}

} // namespace

DetailContentWidget::DetailContentWidget(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* column = new QVBoxLayout;
    // The right margin of 8 keeps the texts clear of the edge line that paintEvent() draws in the
    // last pixel column.
    column->setContentsMargins(0, 0, 8, 5);
    column->setSpacing(10);
    outer->addLayout(column);

    auto* header = new QWidget(this);
    header->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->setFocusPolicy(Qt::NoFocus);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(10);
    m_picture = new Label(header);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_picture->setFocusPolicy(Qt::NoFocus);
    headerLayout->addWidget(m_picture, 32);
    m_title = textLabel(49, Qt::AlignLeft | Qt::AlignBottom, Qt::TabFocus, header);
    headerLayout->addWidget(m_title);
    column->addWidget(header);

    m_subTitle = textLabel(50, Qt::AlignLeft | Qt::AlignTop, Qt::TabFocus, this);
    column->addWidget(m_subTitle);
    // Starts outside the tab order while it is empty; setDescription() adds it with the first text
    // that is not empty.
    m_description = textLabel(51, Qt::AlignLeft | Qt::AlignTop, Qt::NoFocus, this);
    column->addWidget(m_description);

    setMaximumWidth(500);
    setMinimumWidth(230);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void DetailContentWidget::setTitle(const QString& html)
{
    // Replaced once, before both uses, so that the visible text and the accessible name agree.
    const QString shown = dashed(html);
    m_title->setText(safeHtmlDocument(shown));
    m_title->setAccessibleName(htmlToPlainText(shown));
}

void DetailContentWidget::setSubTitle(const QString& html)
{
    const QString shown = dashed(html);
    m_subTitle->setText(safeHtmlDocument(shown));
    m_subTitle->setAccessibleName(htmlToPlainText(shown));
    if (!shown.isEmpty())
        m_subTitle->setFocusPolicy(Qt::TabFocus);
}

void DetailContentWidget::setDescription(const QString& html)
{
    // An empty text empties the label itself and does not go through safeHtmlDocument().
    m_description->setText(html.isEmpty() ? QString() : safeHtmlDocument(html));
    m_description->setAccessibleName(htmlToPlainText(html));
    if (!html.isEmpty())
        m_description->setFocusPolicy(Qt::TabFocus);
}

void DetailContentWidget::setPixmap(const QPixmap& pixmap)
{
    m_picture->setPixmap(pixmap);
}

void DetailContentWidget::setSequenceWidget(SeqWidget* list)
{
    // The old list goes first, so the caller must pass a different one or null. If it was already
    // destroyed elsewhere, the QPointer is null and the delete does nothing.
    delete m_sequence;
    m_sequence = list;
    qCDebug(lcBrowse) << "DetailContentWidget::setSequenceWidget";
    if (!list)
        return;
    // Prefers the grandparent, then the parent, then this widget, so a list always finds a place
    // even when the column is not nested.
    QWidget* container = parentWidget() ? parentWidget()->parentWidget() : nullptr;
    if (!container)
        container = parentWidget() ? parentWidget() : this;
    // The new parent comes first because the position is relative to it. With a container 400 high
    // and this widget 300 wide the values are 10, 376 and 256. Changing the parent hides a widget,
    // hence show() at the end.
    list->setParent(container);
    list->setStartGeometry(10, container->height() - 24, width() - 44);
    list->show();
}

void DetailContentWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    SkinAtlas* atlas = SkinAtlas::instance();
    // One pixel wide over the full height: at a width of 300 it stands at x = 299.
    atlas->drawStretched(&painter, width() - 1, 0, 1, height(), SkinPicture::DetailEdgeLine);
}
