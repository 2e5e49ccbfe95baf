#pragma once

#include "filteritem.h"

#include <QAbstractItemModel>
#include <QMetaType>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

#include "font.h"
Q_DECLARE_METATYPE(Font*)

// The item model behind a filter tree (two columns) and the base of the filter models of the
// list groups. It keeps the tree of FilterItems, the typed search text with its debounce and
// the list query and related query the subclass builds from the chosen row and the search;
// every new pair is announced with selectChanged.
//
// The two queries travel as separate strings: the related query (one "?" bound to a row's id)
// is never cut out of the list query, so nothing in the data can split them.
//
// The model owns every item it makes with newItem. Items that are no longer reachable from
// the root (or kept by the subclass) are freed on the next model reset, so views never hold
// an index of a freed item. GUI thread only; the recursive mutex lets tree refills and the
// item-model operations nest.
class AbstractFilterModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Role of the skin font of a cell (a Font* of the skin atlas), of the id of an item and of
    // the spoken text.
    static constexpr int FontRole = Qt::FontRole;
    static constexpr int IdRole = Qt::UserRole;
    static constexpr int SpokenTextRole = Qt::AccessibleTextRole;

    explicit AbstractFilterModel(QObject* parent = nullptr);
    ~AbstractFilterModel() override;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Stores the chosen filter row, rebuilds the query pair and announces it.
    virtual void selectIndex(const QModelIndex& index) = 0;
    // Applies a search text: refills the tree and rebuilds the query pair.
    virtual void setSearchString(const QString& text) = 0;
    // Builds the query pair from the current row and the search text and announces it through
    // announceQuery.
    virtual void buildQuery() = 0;
    // The open-branch flag of the station search; nothing in other models.
    virtual void clearOpenBranch() {}

    // The list query (built first when none was built yet) and the related query.
    QString getQuery();
    QString getRelatedQuery() const { return m_relatedQuery; }
    // Rebuilds and announces the query pair even when it is unchanged.
    void forceUpdate();
    QModelIndex currentIndex() const;
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row) { m_currentRow = row; }
    // The debounced entry for typed text.
    void changeSearchString(const QString& text);
    QString pendingSearchString() const { return m_pendingSearchString; }
    QString searchString() const { return m_searchString; }
    QString searchClause() const { return m_searchClause; }
    FilterItem* rootItem() const { return m_root; }
    FilterItem* itemOf(const QModelIndex& index) const;

Q_SIGNALS:
    void selectChanged(const QString& query, const QString& relatedQuery);
    void itemExpanded(const QModelIndex& index);
    void searchStringChanged(const QString& text);
    void spanColumns();
    void searchStringError();

public Q_SLOTS:
    // Model reset (freeing unreachable items), then spanColumns() and itemExpanded(current).
    void reset();
    void slotDoUpdateSearchString();
    // Takes the last character off the applied search text (after an empty result).
    void slotBack();

protected:
    // A new item owned by this model, appended to parent's list when parent is given.
    FilterItem* newItem(FilterItem* parent, const QString& name, int type, int id, int level);
    // Subclasses call this before they change the tree; the next reset() (or endTreeChange)
    // ends the change. Calls nest.
    void beginTreeChange();
    // Ends a tree change without the signals of reset().
    void endTreeChange();
    // Items the subclass keeps outside the tree; they survive the freeing of a reset.
    virtual QList<FilterItem*> keptItems() const { return {}; }
    // Announces a query pair when it differs from the stored one or the force flag is set.
    void announceQuery(const QString& query, const QString& relatedQuery = QString());

    QRecursiveMutex& mutex() const { return m_mutex; }
    bool forceFlag() const { return m_force; }
    void setForceFlag(bool force) { m_force = force; }
    void setSearchText(const QString& text) { m_searchString = text; }
    void setSearchClause(const QString& clause) { m_searchClause = clause; }
    QString treeQuery() const { return m_treeQuery; }
    void setTreeQuery(const QString& query) { m_treeQuery = query; }
    QString storedQuery() const { return m_query; }

private:
    void freeUnreachableItems();

    FilterItem* m_root = nullptr;
    std::vector<std::unique_ptr<FilterItem>> m_items; // every item of this model, root first
    QString m_searchClause;
    QString m_searchString;
    QString m_treeQuery;
    QString m_query;
    QString m_relatedQuery;
    int m_currentRow = -1;
    QTimer m_searchTimer;
    mutable QRecursiveMutex m_mutex;
    QString m_pendingSearchString;
    bool m_force = false;
    bool m_back = false;
    bool m_treeChanging = false;
};
