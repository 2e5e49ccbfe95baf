#pragma once

#include "abstractfiltermodel.h"

// Common ground of the station lists with a flat filter tree (favourites, top, last heard,
// new): the rows are rebuilt from queries, the search text narrows through the station search
// clause, and a rebuild keeps the chosen row where an item of the same id (and type) is still
// listed.
class StationFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    explicit StationFilterModel(QObject* parent = nullptr);

    // Deletes every row and appends the rows of the tree again.
    virtual void updateFilterItems() = 0;
    // updateFilterItems, keeping the current row on the item of the same id (and type when
    // matchType), then the model reset.
    void refreshFilterItems(bool matchType = true);

protected:
    // Replaces the rows under the root by a first row and the (id, name) rows of a statement.
    void fillRows(const QString& firstName, int firstType, int firstId, const QString& statement,
                  int rowType);
    // Applies a search text: stores it with its clause.
    void applySearchText(const QString& text);
    // The item of the current row, or null.
    FilterItem* currentItem() const;
    // The id of the genre row that is current, 0 when the first row (or none) is current.
    int currentGenreId() const;
};
