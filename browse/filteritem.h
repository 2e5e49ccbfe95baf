#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// One row of a filter tree. Items are made, owned and deleted by their filter model
// (AbstractFilterModel::newItem); an item never deletes the items it lists.
class FilterItem : public QObject
{
    Q_OBJECT

public:
    FilterItem() = default;

    FilterItem* parentItem() const { return m_parent; }
    void setParentItem(FilterItem* parent) { m_parent = parent; }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The kind of the row, defined by each filter model.
    int type() const { return m_type; }
    void setType(int type) { m_type = type; }
    // Database id the row stands for; -1 (or -2) when none.
    int id() const { return m_id; }
    void setId(int id) { m_id = id; }
    // 0 for top-level rows, parent's level + 1 for children.
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }

    const QList<FilterItem*>& children() const { return m_children; }
    int childCount() const { return int(m_children.size()); }
    FilterItem* child(int row) const
    {
        return row >= 0 && row < m_children.size() ? m_children.at(row) : nullptr;
    }
    int indexOf(const FilterItem* item) const
    {
        return int(m_children.indexOf(const_cast<FilterItem*>(item)));
    }
    void appendChild(FilterItem* item) { m_children.append(item); }
    void setChild(int row, FilterItem* item) { m_children[row] = item; }
    // Empties the list; the items stay alive (the model frees unreachable items on reset).
    void clearChildren() { m_children.clear(); }

private:
    QPointer<FilterItem> m_parent;
    QString m_name;
    int m_type = 0;
    int m_id = -1;
    int m_level = 0;
    QList<FilterItem*> m_children;
};
