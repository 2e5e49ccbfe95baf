/*
 * Keeps a flat list of filter rows under one root, with the chosen one held as a row number.
 * refreshFilterItems notes the current item, lets the subclass rebuild the rows through
 * updateFilterItems, looks for the item again and resets the model. The rebuild runs under the
 * model's mutex.
 */
#include "stationfiltermodel.h"

#include "searchclause.h"
#include "sqltext.h"

#include <QMutexLocker>

StationFilterModel::StationFilterModel(QObject* parent) : AbstractFilterModel(parent)
{
    setCurrentRow(0);
}

void StationFilterModel::refreshFilterItems(bool matchType)
{
    const FilterItem* before = currentItem();
    // Id and type are copied out first, because the rebuild deletes the items and "before" then
    // dangles.
    const int id = before ? before->id() : 0;
    const int type = before ? before->type() : -1;
    QMutexLocker locker(&mutex());
    beginTreeChange();
    updateFilterItems();
    const QList<FilterItem*>& rows = rootItem()->children();
    // The first match wins; without one the row number stays as the rebuild left it.
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row)->id() == id && (!matchType || rows.at(row)->type() == type)) {
            setCurrentRow(row);
            break;
        }
    }
    reset();
}

void StationFilterModel::fillRows(const QString& firstName, int firstType, int firstId,
                                  const QString& statement, int rowType)
{
    QMutexLocker locker(&mutex());
    beginTreeChange();
    rootItem()->clearChildren();
    newItem(rootItem(), firstName, firstType, firstId, 0);
    QSqlQuery query = runQuery(statement);
    while (query.next())
        newItem(rootItem(), query.value(1).toString(), rowType, query.value(0).toInt(), 0);
}

void StationFilterModel::applySearchText(const QString& text)
{
    setSearchText(text);
    setSearchClause(buildSearchClause(text));
}

FilterItem* StationFilterModel::currentItem() const
{
    return rootItem()->child(currentRow());
}

int StationFilterModel::currentGenreId() const
{
    // Row 0 is the leading row, whose id is not a genre.
    if (currentRow() <= 0)
        return 0;
    const FilterItem* item = currentItem();
    return item ? item->id() : 0;
}
