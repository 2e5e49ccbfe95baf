#pragma once

#include "stationfiltermodel.h"

// The listener's favourite channels with the own stations; the tree narrows to the own
// stations, an own category or a main genre. Own stations are listed as row id + 1000000.
class ChannelFavoriteFilterModel : public StationFilterModel
{
    Q_OBJECT

public:
    // Row types of the tree.
    enum RowType { AllRow = 0, CategoryRow = 1, OwnStationsRow = 2, GenreRow = 3 };

    explicit ChannelFavoriteFilterModel(QObject* parent = nullptr);

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;
    void buildQuery() override;
    void updateFilterItems() override;

protected:
    // Without fill the rows are left to the subclass's constructor.
    ChannelFavoriteFilterModel(QObject* parent, bool fill);
    // The main genres of the favourites passing the search, for the given channel selection.
    QString genreRowsQuery(const QString& channels) const;
    // " and " + the search clause, or nothing.
    QString searchPart() const;
    // Main genre condition over rdb_channels.id.
    static QString mainGenreCondition(int mainGenre);
};

// The stations the skin selects for its navigation entry, in the skin's order, narrowed by
// main genre.
class SkinDependChannelFavoriteFilterModel : public ChannelFavoriteFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependChannelFavoriteFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateFilterItems() override;
    QString skinQuery() const;
};
