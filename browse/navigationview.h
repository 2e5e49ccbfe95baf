#pragma once

#include "font.h"

#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeWidget>

class QFontMetrics;
struct SkinNaviEntry;

// The two-level menu of the content area (kind 0) and of the options panel (any other kind):
// top entries that open one list of leaves at a time, each leaf carrying a menu id and a list
// group. Drawn by its own delegate, never scrolled: the tree takes the height of its rows.
class NavigationView : public QTreeWidget
{
    Q_OBJECT
public:
    // Item data of every row (column 0).
    static constexpr int MenuIdRole = Qt::UserRole;
    static constexpr int GroupRole = Qt::UserRole + 1;
    // The empty first and last rows under each top entry; disabled.
    static constexpr int FirstRowId = 99998;
    static constexpr int LastRowId = 99999;
    // Entries a skin supplies.
    static constexpr int SkinEntryId = 200;

    NavigationView(int kind, QWidget* parent = nullptr);

    int kind() const { return m_kind; }
    const Font& topFont() const { return m_topFont; }
    const Font& childFont() const { return m_childFont; }

    // Appends a leaf under the top entry (topText, topId), creating the top entry first.
    void addNavItem(const QString& topText, int topId, const QString& text, int menuId, int group);
    // Inserts a leaf with the entry's text under `top`, directly after `after`.
    void insertNavItem(const SkinNaviEntry* entry, int menuId, int group, QTreeWidgetItem* top,
                       QTreeWidgetItem* after);
    QTreeWidgetItem* findOrCreateTopItem(const QString& text, int topId);
    // Opens the top entry and clicks its leaf with the menu id, as a user would.
    void setCurrentNavItem(int topId, int menuId);
    // Resizes the tree to the height of its visible rows.
    void adjustHeight();
    void collapseTopItems();
    // The menu id of the current entry's top entry; 0 without a current entry.
    int currentTopId() const;
    // Sum of the heights of the visible rows.
    int rowsHeight() const;

    static bool isReservedId(int menuId) { return menuId == FirstRowId || menuId == LastRowId; }

signals:
    // The menu id of the clicked entry.
    void menuChanged(int menuId);
    // A clicked entry switches the result list to this group (never 0).
    void groupChosen(int group);

public slots:
    void slotNavItemExpanded(QTreeWidgetItem* item);
    void slotNavItemClicked(QTreeWidgetItem* item, int column);
    void slotNavItemActivated(QTreeWidgetItem* item, int column);
    void slotCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

private:
    void setLeafData(QTreeWidgetItem* item, const QString& text, int menuId, int group);
    void storePosition(QTreeWidgetItem* item, int id, int topId);

    int m_kind;
    Font m_topFont;
    Font m_childFont;
};

// Paints the navigation rows: top entries on a frame of the skin's five-frame strip 99, text in
// the view's skin fonts, wrapped at blanks and hyphens.
class NavigationViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit NavigationViewDelegate(NavigationView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Breaks the text into lines no wider than `width` at blanks and hyphens (which are
    // dropped); a part without one stays whole. A width of 0 or less gives one line.
    static QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    NavigationView* m_view;
};
