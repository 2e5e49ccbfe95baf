#pragma once

#include "filtermanager.h"
#include "listrows.h"

#include <QAbstractTableModel>
#include <QBitArray>
#include <QString>
#include <QThreadPool>
#include <QVariantList>
#include <QVector>

#include <atomic>

// The rows of a result list: runs the list query of the one group it is set to and answers per
// row the ids of its related rows (role 32, computed once per row from the related query with
// the row's id bound) and a spoken text (role 11).
//
// A typed search (the group's filter model holds a search text, or held one for the query
// before) runs on a worker thread with its own connection to the database: the rows shown stay
// until the first screenful of the new result replaces them, the rest follows; a newer query
// drops what an older one still brings. Every other query is read whole on the GUI thread's
// connection before setQuery returns. newResultCount (and emptyResult for no rows) tells when a
// result is complete. The first rows of another group or another search text emit scrollToTop:
// their list opens at the top, while a list read anew keeps its place. The model itself is used
// on the GUI thread only.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int RelatedIdsRole = Qt::UserRole;
    static constexpr int SpokenTextRole = Qt::AccessibleTextRole;
    // Rows of a search's result shown before the rest is read.
    static constexpr int FirstRows = 100;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    void setGroup(FilterManager::Group group);
    FilterManager::Group group() const { return m_group; }
    QString relatedQuery() const { return m_relatedQuery; }
    // True from a search handed to the worker until its whole result is in the model.
    bool resultPending() const { return m_pending; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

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
    bool isTypedSearch();
    void warmSearchIndex();
    void searchOnWorker(quint64 generation, const QString& query, const QString& relatedQuery);
    void showPart(quint64 generation, ListRows&& part, bool last, const QString& relatedQuery);
    QVariant relatedIds(const QModelIndex& index) const;
    QString spokenText(const QModelIndex& index) const;
    QString broadcastText(int row, int kind) const;

    FilterManager::Group m_group = FilterManager::None;
    QString m_relatedQuery;
    ListRows m_rows;
    mutable QVector<QVariantList> m_relatedCache;
    mutable QBitArray m_relatedFlags;
    // The query asked for last (read by the worker) and the one whose rows are shown.
    std::atomic<quint64> m_generation{0};
    quint64 m_shownGeneration = 0;
    bool m_pending = false;
    QString m_searchText;
    // Another group or search text asked for: its first rows open at the top.
    bool m_opensAtTop = false;
    QThreadPool m_worker;
};
