#pragma once

#include "abstractfiltermodel.h"

// A list with one "all" row and one fixed list query (and related query); the search text is
// kept but narrows nothing. The broadcast, recording and podcast groups start with it. A list
// query with "%1" takes the skin's base query of skinGroup there.
class FixedFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    struct Queries {
        const char* allRowKey;
        QString list;
        QString related;
        int skinGroup = 0;
    };

    explicit FixedFilterModel(const Queries& queries, QObject* parent = nullptr);

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;
    void buildQuery() override;

private:
    Queries m_queries;
};

// The listener's planned and running broadcasts and wish-list hits, one row per regular
// recording.
class BroadcastMyFilterModel : public FixedFilterModel
{
public:
    explicit BroadcastMyFilterModel(QObject* parent = nullptr);

protected:
    using FixedFilterModel::FixedFilterModel;
};

// The same inside the skin's selection.
class SkinDependBroadcastMyFilterModel : public BroadcastMyFilterModel
{
public:
    explicit SkinDependBroadcastMyFilterModel(QObject* parent = nullptr);
};

// Planned or recording broadcasts running now.
class BroadcastNowRunningFilterModel : public FixedFilterModel
{
public:
    explicit BroadcastNowRunningFilterModel(QObject* parent = nullptr);
};

// Broadcasts found for the wish lists.
class BroadcastWishListFilterModel : public FixedFilterModel
{
public:
    explicit BroadcastWishListFilterModel(QObject* parent = nullptr);
};

// The programme tips.
class BroadcastProgramTipFilterModel : public FixedFilterModel
{
public:
    explicit BroadcastProgramTipFilterModel(QObject* parent = nullptr);

protected:
    using FixedFilterModel::FixedFilterModel;
};

// The programme tips inside the skin's selection.
class SkinDependBroadcastProgramTipFilterModel : public BroadcastProgramTipFilterModel
{
public:
    explicit SkinDependBroadcastProgramTipFilterModel(QObject* parent = nullptr);
};
