#pragma once

#include "broadcastabstractfiltermodel.h"

// The programme tips still to come or running (not yet recorded), in date order, filtered by
// genre, day and search text.
class BroadcastProgramTipFilterModel : public BroadcastAbstractFilterModel
{
    Q_OBJECT

public:
    explicit BroadcastProgramTipFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateGenreItems() override;
    void updateDayItems() override;
    // The statement of the listed broadcasts, continued with conditions led by " and ".
    virtual QString baseQuery() const;
};

// The tips of the skin's selection: the skin supplies the statement; the genre and day rows are
// those of all tips.
class SkinDependBroadcastProgramTipFilterModel : public BroadcastProgramTipFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependBroadcastProgramTipFilterModel(QObject* parent = nullptr);

    QString baseQuery() const override;
};
