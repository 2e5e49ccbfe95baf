/*
 * Backs a two-column filter view and turns a chosen row and typed text into a pair of queries.
 * Typed text waits in a single-shot timer before setSearchString of the subclass gets it. The
 * subclass refills the tree between beginTreeChange and reset or endTreeChange, then passes its
 * queries to announceQuery, which drops an unchanged pair. One flat vector owns the items and the
 * tree links them by plain pointers, so the end of a change also sweeps out what the tree has
 * lost.
 */
#include "abstractfiltermodel.h"

#include "filtermanager.h"
#include "font.h"
#include "skinatlas.h"

#include <QMutexLocker>
#include <QSet>

namespace
{
constexpr int kSearchDelayMs = 200;
constexpr int kBackDelayMs = 10;
constexpr int kTopRowFont = 28;
constexpr int kChildRowFont = 29;
constexpr int kSecondColumnFont = 30;
} // namespace

AbstractFilterModel::AbstractFilterModel(QObject* parent)
    : QAbstractItemModel(parent), m_searchTimer(this)
{
    m_searchTimer.setObjectName("searchTimer");
    m_items.push_back(std::make_unique<FilterItem>());
    m_root = m_items.front().get();
    m_root->setName("Root");
    m_searchTimer.setSingleShot(true);
    // Queued, so the search runs from a later pass of the event loop and not inside the timer's
    // own signal.
    connect(&m_searchTimer, &QTimer::timeout, this, &AbstractFilterModel::slotDoUpdateSearchString,
            Qt::QueuedConnection);
}

AbstractFilterModel::~AbstractFilterModel() = default;

FilterItem* AbstractFilterModel::itemOf(const QModelIndex& index) const
{
    // An index of another model, such as a proxy, carries a foreign internal pointer that must not
    // be cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<FilterItem*>(index.internalPointer());
}

QModelIndex AbstractFilterModel::index(int row, int column, const QModelIndex& parent) const
{
    QMutexLocker locker(&m_mutex);
    // Only the first column of a row has children (the second one shows the back link).
    if (column < 0 || column > 1 || (parent.isValid() && parent.column() != 0))
        return {};
    FilterItem* parentItem = parent.isValid() ? itemOf(parent) : m_root;
    if (!parentItem)
        return {};
    // Both columns of a row share one item; data() tells them apart by the index's column alone.
    FilterItem* item = parentItem->child(row);
    return item ? createIndex(row, column, item) : QModelIndex();
}

QModelIndex AbstractFilterModel::parent(const QModelIndex& index) const
{
    QMutexLocker locker(&m_mutex);
    FilterItem* item = itemOf(index);
    if (!item)
        return {};
    FilterItem* parentItem = item->parentItem();
    if (!parentItem || parentItem == m_root)
        return {};
    // The row is looked up among the root's children only, so the tree may be at most two levels
    // deep below the root.
    const int row = m_root->indexOf(parentItem);
    return row < 0 ? QModelIndex() : createIndex(row, 0, parentItem);
}

int AbstractFilterModel::rowCount(const QModelIndex& parent) const
{
    QMutexLocker locker(&m_mutex);
    if (parent.column() > 0)
        return 0;
    FilterItem* item = parent.isValid() ? itemOf(parent) : m_root;
    return item ? item->childCount() : 0;
}

int AbstractFilterModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant AbstractFilterModel::data(const QModelIndex& index, int role) const
{
    QMutexLocker locker(&m_mutex);
    FilterItem* item = itemOf(index);
    if (!item)
        return {};
    const bool topRow = item->parentItem() == m_root;
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == 0)
            return item->name();
        if (topRow && item->level() > 0)
            return tr("TEXT_FILTER_ALL");
        return {};
    case FontRole: {
        // Column 1 gets font 30 on either level; in column 0 a top row gets 28 and a child 29.
        const int fontIndex =
            index.column() == 1 ? kSecondColumnFont : (topRow ? kTopRowFont : kChildRowFont);
        Font* font = SkinAtlas::instance()->font(fontIndex);
        if (!font)
            return {};
        font->setWeight(static_cast<QFont::Weight>(font->description().weight));
        // The role has the value of Qt::FontRole but holds a Font*, so a delegate has to read it
        // as that and not as a QFont.
        return QVariant::fromValue(font);
    }
    case IdRole:
        return item->id();
    case SpokenTextRole: {
        QStringList parts = ListScreenHost::navigationTextOf();
        // This nested data() call locks m_mutex again, which the recursive mutex allows.
        parts.append("Filter " + data(index, Qt::DisplayRole).toString());
        parts.removeAll(QString());
        return parts.join(' ');
    }
    default:
        return {};
    }
}

QString AbstractFilterModel::getQuery()
{
    if (m_query.isEmpty())
        buildQuery();
    return m_query;
}

void AbstractFilterModel::forceUpdate()
{
    m_force = true;
    selectIndex(currentIndex());
}

QModelIndex AbstractFilterModel::currentIndex() const
{
    if (m_currentRow < 0)
        return {};
    return index(m_currentRow, 0);
}

void AbstractFilterModel::changeSearchString(const QString& text)
{
    // Compared with the waiting text, not the applied one, so repeating the same text does not
    // restart the delay.
    if (text == m_pendingSearchString)
        return;
    m_searchTimer.stop();
    if (m_back) {
        m_searchTimer.setInterval(kBackDelayMs);
        m_back = false;
    } else {
        m_searchTimer.setInterval(kSearchDelayMs);
    }
    m_searchTimer.setSingleShot(true);
    m_pendingSearchString = text;
    m_searchTimer.start();
}

void AbstractFilterModel::slotDoUpdateSearchString()
{
    setSearchString(m_pendingSearchString);
}

void AbstractFilterModel::slotBack()
{
    if (m_searchString.isEmpty())
        return;
    // Set before the signal, so that a changeSearchString made in answer waits 10 ms instead of
    // 200. The text is not applied here: "jazz" goes out as "jaz".
    m_back = true;
    Q_EMIT searchStringChanged(m_searchString.chopped(1));
    Q_EMIT searchStringError();
}

void AbstractFilterModel::reset()
{
    {
        QMutexLocker locker(&m_mutex);
        // A change opened by beginTreeChange has already begun the reset; beginning it twice would
        // unbalance the single endResetModel below.
        if (!m_treeChanging)
            beginResetModel();
        m_treeChanging = false;
        freeUnreachableItems();
        endResetModel();
    }
    Q_EMIT spanColumns();
    Q_EMIT itemExpanded(currentIndex());
}

FilterItem* AbstractFilterModel::newItem(FilterItem* parent, const QString& name, int type, int id,
                                         int level)
{
    QMutexLocker locker(&m_mutex);
    m_items.push_back(std::make_unique<FilterItem>());
    FilterItem* item = m_items.back().get();
    item->setName(name);
    item->setType(type);
    item->setId(id);
    item->setLevel(level);
    item->setParentItem(parent);
    if (parent)
        parent->appendChild(item);
    return item;
}

void AbstractFilterModel::beginTreeChange()
{
    QMutexLocker locker(&m_mutex);
    // A second call joins the open change, and the first reset() or endTreeChange() closes it for
    // both.
    if (m_treeChanging)
        return;
    m_treeChanging = true;
    beginResetModel();
}

void AbstractFilterModel::endTreeChange()
{
    QMutexLocker locker(&m_mutex);
    if (!m_treeChanging)
        return;
    m_treeChanging = false;
    freeUnreachableItems();
    endResetModel();
}

void AbstractFilterModel::announceQuery(const QString& query, const QString& relatedQuery)
{
    if (query == m_query && relatedQuery == m_relatedQuery && !m_force)
        return;
    m_force = false;
    // Stored before the signal, so a receiver that calls getQuery already sees the new pair.
    m_query = query;
    m_relatedQuery = relatedQuery;
    Q_EMIT selectChanged(query, relatedQuery);
}

void AbstractFilterModel::freeUnreachableItems()
{
    // Walks from the root and the kept items; the set also stops an item listed twice, or a loop,
    // from being walked again.
    QSet<FilterItem*> reachable;
    QList<FilterItem*> pending = keptItems();
    pending.append(m_root);
    while (!pending.isEmpty()) {
        FilterItem* item = pending.takeLast();
        if (!item || reachable.contains(item))
            continue;
        reachable.insert(item);
        pending.append(item->children());
    }
    std::vector<std::unique_ptr<FilterItem>> kept;
    kept.reserve(reachable.size());
    for (auto& item : m_items) {
        if (reachable.contains(item.get()))
            kept.push_back(std::move(item));
    }
    // The old vector, left with the unreachable items, is destroyed at the end of this function.
    // Order is kept, so the root stays first.
    m_items.swap(kept);
}
