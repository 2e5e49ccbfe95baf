#pragma once

#include "broadcastabstractfiltermodel.h"

// The listener's own broadcasts: planned ones, those being recorded and the programme entries a
// wish list found; one row per regular recording (its other broadcasts come as related rows),
// earliest first. Filtered by genre, day and search text.
class BroadcastMyFilterModel : public BroadcastAbstractFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastMyFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateGenreItems() override;
    void updateDayItems() override;
    // The statement of the listed broadcasts; its inner selection (with the column die_gruppe)
    // is left open for further conditions.
    virtual QString baseQuery() const;

protected:
    // The condition of the chosen station row (" and channel_id = n"), empty when none.
    QString stationCondition() const;
};

// The same list inside the skin's selection: the skin supplies the statement, and when its
// "channel_list" names several channels the tree gains a station branch at the top.
class SkinDependBroadcastMyFilterModel : public BroadcastMyFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependBroadcastMyFilterModel(QObject* parent = nullptr);

    void updateStationFilter() override;
    QString baseQuery() const override;

    // The channel ids of the skin value "channel_list"; entries that are no number are left out.
    static QList<int> skinChannels();
};
