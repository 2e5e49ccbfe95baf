/*
 * Runs a group's list query and feeds the rows to the views, either at once on the GUI thread or,
 * for a typed search, in parts from a single worker thread. Both ways end in showPart(), which
 * resets the model on the first part of a query and appends the later ones. Each accepted query
 * takes a new number from m_generation and parts with an older number are discarded, so counting
 * up is all it takes to cancel a search. Related ids are looked up when a row is first asked for
 * them and kept until the next reset.
 */
#include "listmodel.h"

#include "abstractfiltermodel.h"
#include "channel.h"
#include "database.h"
#include "podcast.h"
#include "sendung.h"
#include "stationsearchindex.h"

#include <QSqlQuery>

#include <utility>

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // With one thread, searches and index refreshes run one after another in the order they were
    // started.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1); // the thread keeps its connection between searches
    connect(this, &ListModel::emptyResult, FilterManager::instance(),
            &FilterManager::slotEmptyResult);
}

ListModel::~ListModel()
{
    ++m_generation; // a search still running stops reading
    // The worker's tasks use this object, so its members must outlive the last of them.
    m_worker.waitForDone();
}

// Only prepares for the group: the former rows stay until the first part of its next query
// replaces them. Call it before that query is sent, since setQuery() ignores other groups.
void ListModel::setGroup(FilterManager::Group group)
{
    if (group == m_group)
        return;
    // What a search of the former group still brings is dropped.
    ++m_generation;
    m_pending = false;
    // With the former text cleared, the new group's first query counts as a typed search only if
    // its own filter holds text.
    m_searchText.clear();
    m_group = group;
    m_opensAtTop = true;
    warmSearchIndex();
}

void ListModel::warmSearchIndex()
{
    // The station search index is read before the first keystroke needs it.
    m_worker.start([] { StationSearchIndex::refresh(DbCore::instance()->connection()); });
}

void ListModel::setQuery(const QString& query, const QString& relatedQuery,
                         FilterManager::Group group)
{
    // Tested before the count goes up, so a query for another group does not cancel this model's
    // own search.
    if (group != m_group)
        return;
    const quint64 generation = ++m_generation;
    if (isTypedSearch()) {
        searchOnWorker(generation, query, relatedQuery);
        return;
    }
    // A search still under way has just become outdated, so its last part will no longer clear
    // this flag.
    m_pending = false;
    ListRowReader::read(Database::instance()->connection(), query, 0,
                        [&](ListRows&& part, bool last) {
                            showPart(generation, std::move(part), last, relatedQuery);
                        });
}

// Compares the filter's text with that of the query before and then stores it, so it must run once
// per query. Going from "a" to no text still counts as a search; the next query without text is
// read directly.
bool ListModel::isTypedSearch()
{
    const AbstractFilterModel* filter = FilterManager::instance()->model(m_group);
    const QString text = filter ? filter->searchString() : QString();
    // Taking the last letter back is a keystroke of the search too.
    const bool search = !text.isEmpty() || !m_searchText.isEmpty();
    if (text != m_searchText)
        m_opensAtTop = true;
    m_searchText = text;
    return search;
}

void ListModel::searchOnWorker(quint64 generation, const QString& query,
                               const QString& relatedQuery)
{
    m_pending = true;
    m_worker.start([this, generation, query, relatedQuery] {
        // Runs on the worker while the GUI thread may count up, which is why m_generation is
        // atomic.
        const auto stale = [this, generation] { return m_generation.load() != generation; };
        if (stale())
            return; // a later keystroke came before this search began
        ListRowReader::read(
            DbCore::instance()->connection(), query, FirstRows,
            [&](ListRows&& part, bool last) {
                // The model may change only on the GUI thread, so each part is posted there. A
                // part already posted when a newer query arrives is caught by the check in
                // showPart().
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, part = std::move(part), last, relatedQuery]() mutable {
                        showPart(generation, std::move(part), last, relatedQuery);
                    },
                    Qt::QueuedConnection);
            },
            stale);
        // A catalogue changed since is read again now rather than on the next keystroke.
        if (!stale())
            StationSearchIndex::refresh(DbCore::instance()->connection());
    });
}

void ListModel::showPart(quint64 generation, ListRows&& part, bool last,
                         const QString& relatedQuery)
{
    if (generation != m_generation.load())
        return; // a later query was asked for
    // The first part replaces the rows even when it is empty, which clears the list after a search
    // without hits. With 100 rows shown, a following part of 40 is inserted as rows 100 to 139.
    if (generation != m_shownGeneration) {
        beginResetModel();
        m_shownGeneration = generation;
        m_rows = std::move(part);
        m_relatedQuery = relatedQuery;
        // These answers belong to the former rows; both stores need one blank entry per new row
        // before the views ask again.
        m_relatedCache.clear();
        m_relatedFlags.clear();
        m_relatedCache.resize(m_rows.rowCount());
        m_relatedFlags.resize(m_rows.rowCount());
        endResetModel();
        // Sent after the reset, when the views know the new rows. Clearing the flag lets a later
        // reading of the same list keep its position.
        if (std::exchange(m_opensAtTop, false))
            Q_EMIT scrollToTop();
    } else if (part.rowCount() > 0) {
        const int first = m_rows.rowCount();
        const int count = part.rowCount();
        beginInsertRows(QModelIndex(), first, first + count - 1);
        m_rows.values.append(part.values);
        m_relatedCache.resize(first + count);
        m_relatedFlags.resize(first + count);
        endInsertRows();
    }
    // The count is final only with the last part, so neither signal below is sent before it.
    if (!last)
        return;
    m_pending = false;
    const int count = m_rows.rowCount();
    if (count == 0)
        Q_EMIT emptyResult(m_group);
    Q_EMIT newResultCount(count);
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.rowCount();
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns.size());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_rows.columns.size())
        return m_rows.columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ListModel::imageLoaded(const QString&, FilterManager::Group group)
{
    // Without rows the last index would be invalid. The address is not compared, as the model does
    // not know which rows show it.
    if (group != m_group || rowCount() == 0)
        return;
    // Every visible row is painted again with the new picture.
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == RelatedIdsRole)
        return relatedIds(index);
    // A group without a list kind falls through to the next test and gets an empty answer.
    if (role == SpokenTextRole && FilterManager::listKind(m_group) >= 0)
        return spokenText(index);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_rows.value(index.row(), index.column());
}

// Binds the id in the given cell to the related query and keeps the answer under the row number.
// The flag, not the list, tells whether a row was looked up, so a row without related ids is not
// queried again. A cell that holds no number is not cached.
QVariant ListModel::relatedIds(const QModelIndex& index) const
{
    const int row = index.row();
    if (row >= m_relatedFlags.size() || row >= m_relatedCache.size())
        return {};
    if (m_relatedFlags.testBit(row))
        return m_relatedCache.at(row);
    bool ok = false;
    const int id = m_rows.value(row, index.column()).toInt(&ok);
    if (!ok)
        return {};
    // Without a related query, or when it fails, the empty list is cached like any other answer.
    QVariantList ids;
    if (!m_relatedQuery.isEmpty()) {
        QSqlQuery query(Database::instance()->connection());
        if (query.prepare(m_relatedQuery)) {
            query.addBindValue(id);
            if (query.exec()) {
                while (query.next())
                    ids.append(query.value(0));
            }
        }
    }
    m_relatedCache[row].append(ids);
    m_relatedFlags.setBit(row);
    return m_relatedCache.at(row);
}

// Speaks the kind of item and its name; if the id finds no object, a fixed name for the list is
// used instead.
QString ListModel::spokenText(const QModelIndex& index) const
{
    Database* db = Database::instance();
    const int kind = FilterManager::listKind(m_group);
    const int id = m_rows.value(index.row(), index.column()).toInt();
    if (kind == 0) {
        const cChannel* channel = db->getChannel(id);
        return channel ? tr("TXT_SENDER") + " " + channel->getPlainDisplayName()
                       : QStringLiteral("Senderliste");
    }
    if (kind == 3) {
        const cPodcast* podcast = db->getPodcast(id);
        return podcast ? tr("TXT_PODCAST") + " " + podcast->getTitel() : QStringLiteral("Podcasts");
    }
    return broadcastText(index.row(), kind);
}

QString ListModel::broadcastText(int row, int kind) const
{
    Database* db = Database::instance();
    cSendung* sendung = db->getSendung(m_rows.value(row, 0).toInt());
    if (!sendung)
        return kind == 1 ? QStringLiteral("Sendungen") : QStringLiteral("Aufnahmen");
    const int current = FilterManager::instance()->currentGroup();
    int related = 0;
    // For these two groups related stays 0, so the first branch below is taken without running the
    // related query.
    if (current != FilterManager::BroadcastWishList &&
        current != FilterManager::BroadcastProgramTip) {
        const QVariantList ids = relatedIds(index(row, 0)).toList();
        for (const QVariant& relatedId : ids) {
            // Ids whose broadcast is not found do not count; if none is found, the row is spoken
            // like a single broadcast.
            if (db->getSendung(relatedId.toInt()))
                ++related;
        }
    }
    QString text;
    if (related == 0) {
        if (current == FilterManager::BroadcastProgramTip)
            text = sendung->getPlainVorschauHeadline();
        // A program tip without a headline falls back to its title; other groups arrive here with
        // no text yet.
        if (text.isEmpty())
            text = sendung->getPlainDisplayTitle();
    } else if (sendung->loadGroupInfo() == 2) {
        text = sendung->getPlainDisplayTitle();
    } else if (const cChannel* channel = db->getChannel(sendung->getChannelId())) {
        text = sendung->getPlainChannelTitle(channel);
    } else {
        text = "\"" + sendung->getPlainSendungName() + "\"";
    }
    return (kind == 1 ? tr("TXT_SENDUNG") : tr("TXT_AUFNAHME")) + " " + text;
}

void ListModel::rowChanged(int row)
{
    // A row number left over from a longer, earlier result is ignored.
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex changed = index(row, 0);
    Q_EMIT dataChanged(changed, changed);
}
