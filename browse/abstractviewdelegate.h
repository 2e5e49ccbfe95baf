#pragma once

#include "filtermanager.h"

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

class AbstractListView;

// The painter of every result list row: the row background cut from skin pictures (cached per
// row height), the expand bar of rows with related rows, the star rating, and the row geometry
// and hit areas the list view asks for. Subclasses paint the row content on top.
class AbstractViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int BaseRowHeight = 73;
    static constexpr int StarCount = 5;

    // parent: the list view whose rows it paints.
    explicit AbstractViewDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The row's height with at most its first related row shown.
    int collapsedRowHeight(const QModelIndex& index) const;
    // Index widgets (hover panels) place themselves.
    void updateEditorGeometry(QWidget*, const QStyleOptionViewItem&,
                              const QModelIndex&) const override
    {
    }

    virtual void drawStars(QPainter* painter, int y, int votes, int sum, int row) const;
    // Rectangles (relative to the row) of the related rows drawn for a row.
    virtual QList<QRect> smallHoverWidgetRects(const QModelIndex& index) const = 0;
    // Fills the area of the related rows (relative to the row); returns its line count.
    virtual int relatedArea(const QModelIndex& index, QRect& area) const;
    virtual int visibleRelatedCount(const QModelIndex& index) const = 0;
    virtual int relatedCount(const QModelIndex& index) const = 0;
    virtual bool hasRelated(const QModelIndex& index) const = 0;

    void setStartRect(int x, int y, int width, int height);
    QRect startRect() const { return m_startArea; }
    void resetPixmaps();
    void resetPixmapsForRow(const QModelIndex& index);
    // The expand bar of a row with related rows (relative to the row); invalid otherwise.
    QRect expandArea(const QModelIndex& index) const;

    // Average of sum over votes, halves away from zero; 0 without votes.
    static int averageStars(int votes, int sum);

    // The same with the group's number (values outside the enumeration count as none).
    void setGroup(int group)
    {
        setGroup(group >= 1 && group <= FilterManager::GroupCount ? FilterManager::Group(group)
                                                                  : FilterManager::None);
    }

    int currentRow() const { return m_currentRow; }
    int starCount() const { return m_starCount; }
    int genreGroup() const { return m_genreGroup; }
    FilterManager::Group group() const { return m_group; }
    int hoveredStar() const { return m_hoveredStar; }
    void setHoveredStar(int star) { m_hoveredStar = star; }
    // The stars relative to the row; invalid in groups without a rating.
    QRect starArea() const { return m_starArea; }
    int hoverButtonLeft() const { return m_hoverButtonLeft; }
    int hoverButtonWidth() const;
    int hoverButtonHeight() const;
    int rowWidth() const { return m_width; }

signals:
    void updateIndex(const QModelIndex& index);

public slots:
    void setCurrentGenreGroup(int genreGroup);
    void setCurrentRow(const QModelIndex& index);
    void setResource();
    void setGroup(FilterManager::Group group);

protected:
    AbstractListView* listView() const;
    // The viewport width of the list view, or the fallback without one.
    int viewportWidth(int fallback = 0) const;
    int relatedHeaderHeight() const { return m_relatedHeaderHeight; }

private:
    // The row's height with up to maxRelated of its visible related rows.
    int rowHeight(const QModelIndex& index, int maxRelated) const;
    void buildPixmaps(int height) const;

    int m_currentRow = -1;
    int m_starCount = StarCount;
    int m_genreGroup = 0;
    int m_hoveredStar = -1;
    int m_relatedHeaderHeight = 0;
    mutable int m_hoverButtonLeft = 0;
    mutable int m_width = 0;
    int m_baseRowHeight = BaseRowHeight;
    int m_starHeight = 0;
    int m_starWidth = 0;
    QRect m_starArea;
    QRect m_startArea;
    FilterManager::Group m_group = FilterManager::None;
    mutable QHash<int, QPixmap> m_hoverPixmaps;
    mutable QHash<int, QPixmap> m_plainPixmaps;
};
