/*
 * Measures and paints the rows of a two-column tree whose texts may wrap over several lines.
 * sizeHint() and paint() both take the font from rowFont() and the lines from wrapText(), and they
 * must use the same line step, or rows would be clipped or leave gaps. Hover and selection affect
 * only the font state set while painting.
 */
#include "filterdelegate.h"

#include "font.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTreeView>

namespace
{

// The row's skin font (a copy, so that its state can change), or the option's font.
Font rowFont(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    Font font;
    if (const Font* skinFont = index.data(FilterDelegate::FontRole).value<Font*>())
        font = *skinFont;
    else
        static_cast<QFont&>(font) = option.font;
    return font;
}

} // namespace

FilterDelegate::FilterDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QStringList FilterDelegate::wrapText(const QString& text, const QFontMetrics& metrics, int width)
{
    if (width <= 0 || metrics.horizontalAdvance(text) <= width)
        return {text};
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // With room for 10 characters of a fixed-width font, "one two three four" becomes "one
        // two" and "three four": adding "three" to the first line would need 13.
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines.append(line);
    // Text made only of blanks yields no words; it is returned as it is, so callers get at least
    // one line.
    if (lines.isEmpty())
        lines.append(text);
    return lines;
}

void FilterDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    auto* area = qobject_cast<QWidget*>(parent());
    if (!area)
        return;
    if (option->state & (QStyle::State_Selected | QStyle::State_MouseOver))
        area->setCursor(Qt::PointingHandCursor);
    else
        area->unsetCursor();
}

QSize FilterDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != 0)
        return QStyledItemDelegate::sizeHint(option, index);
    int width = option.rect.width();
    if (const auto* tree = qobject_cast<const QTreeView*>(option.widget)) {
        width = tree->columnWidth(0);
        // With columns of 150 and 40 in a viewport of 180, a spanned row gets 180, and a child row
        // indented by 20 gets 160.
        if (tree->isFirstColumnSpanned(index.row(), index.parent()))
            width = qMin(width + tree->columnWidth(1), tree->viewport()->width());
        if (index.parent().isValid())
            width -= tree->indentation();
    }
    const Font font = rowFont(option, index);
    const QFontMetrics metrics(font);
    const int lines = int(wrapText(index.data().toString(), metrics, width).size());
    // With an ascent of 12 and a descent of 3, two lines need 2 * 13 + 3 + 3 = 32 pixels.
    return QSize(qMax(0, width), lines * (metrics.ascent() + 1) + metrics.descent() + 3);
}

void FilterDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                            QPainter::Antialiasing);
    Font font = rowFont(option, index);
    // The keyboard's row in a focused tree looks as the row under the mouse.
    const bool keyboardRow =
        (option.state & QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
    // Selection wins over hover. The state is set before color() is read, since the pen takes its
    // colour from the font.
    if (option.state & QStyle::State_Selected)
        font.setState(3);
    else if (option.state & QStyle::State_MouseOver || keyboardRow)
        font.setState(1);
    else
        font.setState(0);
    painter->setFont(font);
    painter->setPen(font.color());
    const QFontMetrics metrics(font);
    // A row spanning both columns may reach past the tree's visible width.
    int width = option.rect.width();
    if (const auto* tree = qobject_cast<const QTreeView*>(option.widget))
        width = qMin(width, tree->viewport()->width() - option.rect.left());
    // Drawing starts from the baseline, hence the ascent; the second column sits 2 pixels lower.
    int baseline = option.rect.top() + metrics.ascent() + 1 + (index.column() == 1 ? 2 : 0);
    const QStringList lines = wrapText(index.data().toString().trimmed(), metrics, width);
    for (const QString& line : lines) {
        // Each line starts from a fresh copy, so a change fitText() makes to one line's font does
        // not carry over to the next.
        Font lineFont = font;
        const QString shown = fitText(line, &lineFont, width);
        painter->setFont(lineFont);
        painter->drawText(option.rect.left(), baseline, shown);
        baseline += metrics.ascent() + 1;
    }
    painter->restore();
}
