#pragma once

#include "abstractfiltermodel.h"

// Common ground of the broadcast lists with a flat filter tree: a first row that stands for the
// whole list, then one row per filter. The tree is rebuilt with every search text and forced
// selection and keeps the chosen row on the item of the same id.
class BroadcastFlatFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastFlatFilterModel(QObject* parent = nullptr);

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;

    // Replaces the rows under the root.
    virtual void buildTree() = 0;
    // buildTree, keeping the current row on the item of the same id, then the model reset.
    void refreshTree();
    // Rebuilds the search clause from the search text: every word must occur in the broadcast's
    // name or preview headline, the name of its genre, its channel or a user category of it.
    void updateSearchClause();
    static QString shortSearchClause(const QString& text);

protected:
    // The item of the current row, or null.
    FilterItem* currentItem() const;
    // The row the list filters by: the current row's item, or the first row when the current
    // row lies past the rows (after a rebuild removed it).
    FilterItem* filterItem() const;
    // The condition of the search clause led by " and ", empty without one.
    QString searchFilter() const;
};

// The broadcasts on air now that concern the listener: part of a regular recording, planned or
// being recorded, or found by a wish list and not recorded yet; filtered by main genre. The time
// is read at every build, so a list opened again shows the broadcasts on air then.
class BroadcastNowRunningFilterModel : public BroadcastFlatFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastNowRunningFilterModel(QObject* parent = nullptr);

    void buildTree() override;
    void buildQuery() override;

    // SQL that holds for a broadcast on air at the recording clock's time (local), both ends
    // of the broadcast included.
    static QString onAirCondition();
};

// The broadcasts the wish lists found and that are not recorded yet, filtered by wish list.
class BroadcastWishListFilterModel : public BroadcastFlatFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastWishListFilterModel(QObject* parent = nullptr);

    void buildTree() override;
    void buildQuery() override;
};
