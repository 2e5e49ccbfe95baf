#pragma once

#include "listscreenhost.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <array>

class AbstractFilterModel;
class ListModel;

// The list pipeline: makes the model of the chosen group current (creating it once through
// FilterModelFactory), shows its tree in the result area's filter view and forwards the
// queries it builds, tagged with the group, to the result models. Signals of models that are
// not current are dropped. One instance for the process, made on first use; GUI thread only.
class FilterManager : public QObject
{
    Q_OBJECT

public:
    enum Group {
        None = 0,
        ChannelSearch = 1,
        SkinDependChannelSearch = 2,
        ChannelFavorite = 3,
        SkinDependChannelFavorite = 4,
        ChannelTop = 5,
        ChannelLastHeard = 6,
        ChannelNew = 7,
        BroadcastMy = 8,
        SkinDependBroadcastMy = 9,
        BroadcastNowRunning = 10,
        BroadcastWishList = 11,
        BroadcastProgramTip = 12,
        SkinDependBroadcastProgramTip = 13,
        RecordingMy = 14,
        RecordingNew = 15,
        RecordingPlanned = 16,
        PodcastSearch = 17,
        SkinDependPodcastSearch = 18,
        PodcastTop = 19,
        PodcastMy = 20,
    };
    Q_ENUM(Group)
    static constexpr int GroupCount = 20;

    // List kind of a group: 0 stations (1-7), 1 broadcasts (8-13), 2 recordings (14-16),
    // 3 podcasts (17-20); -1 for other numbers.
    static int listKind(int group);

    static FilterManager* instance();

    void setFilterView(QTreeView* view);
    QTreeView* filterView() const { return m_view; }
    void setGroup(int group);
    int currentGroup() const { return m_group; }
    AbstractFilterModel* currentModel() const { return m_model; }
    // The model of a group, null while the group was never chosen.
    AbstractFilterModel* model(int group) const;
    void updateGroupModel(int group);

Q_SIGNALS:
    void selectChanged(const QString& query, const QString& relatedQuery,
                       FilterManager::Group group);
    void searchStringChanged(const QString& text);
    void searchStringError();
    void genreChanged(int genre);
    void groupChanged(FilterManager::Group group);
    void imageLoaded(const QString& url, FilterManager::Group group);
    void currentWishListIndexChanged(int id);

public Q_SLOTS:
    void updateModel();
    void slotLineEditTextChanged(const QString& text);
    void slotClicked(const QModelIndex& index);
    void slotClicked();
    void slotEmptyResult(FilterManager::Group group);
    void slotSpanColumn(const QModelIndex& parent);
    void slotSpanColumn();
    void slotDataChanged();
    void slotRefreshListModel();
    void slotImageLoaded(const QString& url);
    void slotSearchStringChanged(const QString& text);
    void slotSelectChanged(const QString& query, const QString& relatedQuery);
    void slotItemExpanded(const QModelIndex& index);
    void slotSearchStringError();

private:
    FilterManager();
    void connectModel(AbstractFilterModel* model);
    bool senderIsCurrent() const;
    bool showsEmptyListPanel(int group) const;

    int m_group = 0;
    QPointer<QTreeView> m_view;
    AbstractFilterModel* m_model = nullptr;
    std::array<AbstractFilterModel*, GroupCount + 1> m_models{};
};

Q_DECLARE_METATYPE(FilterManager::Group)
