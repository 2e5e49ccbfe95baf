#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

class QFontMetrics;

// The painter of the filter tree beside every list: each row's text in its skin font (role 6),
// wrapped at blanks to the column width, in the hover or selected state's colour.
class FilterDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int FontRole = Qt::FontRole;

    // parent: the result area, whose cursor shows the pointing hand over the rows.
    explicit FilterDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Greedy word wrap at blanks: each line takes as many words as fit the width, a word wider
    // than the width stays a line of its own. A width of 0 or less gives the text as one line;
    // no line is empty unless the text is.
    static QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
