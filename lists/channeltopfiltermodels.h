#pragma once

#include "stationfiltermodel.h"

// The 100 latest entries of the service's top list, latest first, narrowed by main genre and
// search text (the search narrows those 100; it never reaches further down the list).
class ChannelTopFilterModel : public StationFilterModel
{
    Q_OBJECT

public:
    explicit ChannelTopFilterModel(QObject* parent = nullptr);

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;
    void buildQuery() override;
    void updateFilterItems() override;

Q_SIGNALS:
    // The main genre shown, 0 for the whole list.
    void genreChanged(int genre);
};

// Common ground of the last-heard and new lists: an all row and the main genres of the
// channels listed, rebuilt with every search.
class ChannelRecentFilterModel : public StationFilterModel
{
    Q_OBJECT

public:
    using StationFilterModel::StationFilterModel;

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;

protected:
    // The channels passing the search clause, for the genre rows' query.
    QString searchedChannels() const;
};

// The channels the listener played, last played first, at most 50.
class ChannelLastHeardFilterModel : public ChannelRecentFilterModel
{
    Q_OBJECT

public:
    explicit ChannelLastHeardFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateFilterItems() override;
};

// The 50 channels of the latest change time, newest first.
class ChannelNewFilterModel : public ChannelRecentFilterModel
{
    Q_OBJECT

public:
    explicit ChannelNewFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateFilterItems() override;
};
