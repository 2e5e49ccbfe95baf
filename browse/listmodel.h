#pragma once

#include "filtermanager.h"

#include <QBitArray>
#include <QSqlQueryModel>
#include <QString>
#include <QVariantList>
#include <QVector>

// The rows of a result list: runs the list query of the one group it is set to, fetched whole,
// and answers per row the ids of its related rows (role 32, computed once per row from the
// related query with the row's id bound) and a spoken text (role 11). GUI thread only; the
// queries run on the GUI thread's connection of the database.
class ListModel : public QSqlQueryModel
{
    Q_OBJECT

public:
    static constexpr int RelatedIdsRole = Qt::UserRole;
    static constexpr int SpokenTextRole = Qt::AccessibleTextRole;

    explicit ListModel(QObject* parent = nullptr);

    void setGroup(FilterManager::Group group) { m_group = group; }
    FilterManager::Group group() const { return m_group; }
    QString relatedQuery() const { return m_relatedQuery; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void emptyResult(FilterManager::Group group);
    void newResultCount(int count);
    void scrollToTop();

public Q_SLOTS:
    void setQuery(const QString& query, const QString& relatedQuery, FilterManager::Group group);
    void imageLoaded(const QString& url, FilterManager::Group group);
    // Tells the views that the row's item changed (it is painted again; nothing is re-run).
    void rowChanged(int row);

private:
    QVariant relatedIds(const QModelIndex& index) const;
    QString spokenText(const QModelIndex& index) const;
    QString broadcastText(const QModelIndex& first, int kind) const;

    FilterManager::Group m_group = FilterManager::None;
    QString m_relatedQuery;
    mutable QVector<QVariantList> m_relatedCache;
    mutable QBitArray m_relatedFlags;
};
