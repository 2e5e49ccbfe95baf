#pragma once

#include "abstractfiltermodel.h"

#include <QStringList>

// A filter model with a fixed tree: rows "A" (id 1) and "B" (id 2) with the child "B1" (id 21);
// its query names the current row and the applied search text.
class TestFilterModel : public AbstractFilterModel
{
public:
    explicit TestFilterModel(QObject* parent = nullptr) : AbstractFilterModel(parent)
    {
        newItem(rootItem(), "A", 0, 1, 0);
        FilterItem* b = newItem(rootItem(), "B", 0, 2, 0);
        newItem(b, "B1", 0, 21, 1);
    }

    void selectIndex(const QModelIndex& index) override
    {
        selected.append(index.row());
        setCurrentRow(index.isValid() ? index.row() : 0);
        buildQuery();
    }
    void setSearchString(const QString& text) override
    {
        applied.append(text);
        setSearchText(text);
        buildQuery();
    }
    void buildQuery() override
    {
        announceQuery(QString("select %1 %2").arg(currentRow()).arg(searchString()), related);
    }

    // Replaces the top rows by n rows.
    void setTopRows(int n)
    {
        beginTreeChange();
        rootItem()->clearChildren();
        for (int i = 0; i < n; ++i)
            newItem(rootItem(), QString("R%1").arg(i), 0, 100 + i, 0);
        reset();
    }

    using AbstractFilterModel::newItem;

    QStringList applied;
    QList<int> selected;
    QString related = "select ?";
};
