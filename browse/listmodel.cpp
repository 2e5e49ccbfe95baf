#include "listmodel.h"

#include "channel.h"
#include "database.h"
#include "podcast.h"
#include "sendung.h"

#include <QSqlQuery>

ListModel::ListModel(QObject* parent) : QSqlQueryModel(parent)
{
    connect(this, &ListModel::emptyResult, FilterManager::instance(),
            &FilterManager::slotEmptyResult);
}

void ListModel::setQuery(const QString& query, const QString& relatedQuery,
                         FilterManager::Group group)
{
    if (group != m_group)
        return;
    m_relatedCache.clear();
    m_relatedFlags.clear();
    m_relatedQuery = relatedQuery;
    QSqlQueryModel::setQuery(query, Database::instance()->connection());
    while (canFetchMore())
        fetchMore();
    const int count = rowCount();
    if (count == 0)
        Q_EMIT emptyResult(group);
    m_relatedCache.resize(count);
    m_relatedFlags.resize(count);
    Q_EMIT newResultCount(count);
}

void ListModel::imageLoaded(const QString&, FilterManager::Group group)
{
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
    if (role == SpokenTextRole && FilterManager::listKind(m_group) >= 0)
        return spokenText(index);
    return QSqlQueryModel::data(index, role);
}

QVariant ListModel::relatedIds(const QModelIndex& index) const
{
    const int row = index.row();
    if (row >= m_relatedFlags.size() || row >= m_relatedCache.size())
        return {};
    if (m_relatedFlags.testBit(row))
        return m_relatedCache.at(row);
    bool ok = false;
    const int id = QSqlQueryModel::data(index, Qt::DisplayRole).toInt(&ok);
    if (!ok)
        return {};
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

QString ListModel::spokenText(const QModelIndex& index) const
{
    Database* db = Database::instance();
    const int kind = FilterManager::listKind(m_group);
    if (kind == 0) {
        const cChannel* channel = db->getChannel(QSqlQueryModel::data(index).toInt());
        return channel ? tr("TXT_SENDER") + " " + channel->getDisplayName()
                       : QStringLiteral("Senderliste");
    }
    if (kind == 3) {
        const cPodcast* podcast = db->getPodcast(QSqlQueryModel::data(index).toInt());
        return podcast ? tr("TXT_PODCAST") + " " + podcast->getTitel() : QStringLiteral("Podcasts");
    }
    return broadcastText(this->index(index.row(), 0), kind);
}

QString ListModel::broadcastText(const QModelIndex& first, int kind) const
{
    Database* db = Database::instance();
    cSendung* sendung = db->getSendung(QSqlQueryModel::data(first).toInt());
    if (!sendung)
        return kind == 1 ? QStringLiteral("Sendungen") : QStringLiteral("Aufnahmen");
    const int current = FilterManager::instance()->currentGroup();
    int related = 0;
    if (current != FilterManager::BroadcastWishList &&
        current != FilterManager::BroadcastProgramTip) {
        const QVariantList ids = relatedIds(first).toList();
        for (const QVariant& relatedId : ids) {
            if (db->getSendung(relatedId.toInt()))
                ++related;
        }
    }
    QString text;
    if (related == 0) {
        if (current == FilterManager::BroadcastProgramTip)
            text = sendung->getVorschauHeadline();
        if (text.isEmpty())
            text = sendung->getDisplayTitle();
    } else if (sendung->loadGroupInfo() == 2) {
        text = sendung->getDisplayTitle();
    } else {
        const QString name = "\"" + sendung->getSendungName() + "\"";
        const cChannel* channel = db->getChannel(sendung->getChannelId());
        text = channel ? channel->getDisplayName() + " " + name : name;
    }
    return (kind == 1 ? tr("TXT_SENDUNG") : tr("TXT_AUFNAHME")) + " " + text;
}

void ListModel::rowChanged(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex changed = index(row, 0);
    Q_EMIT dataChanged(changed, changed);
}
