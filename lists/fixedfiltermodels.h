#pragma once

#include "abstractfiltermodel.h"

// A list with one "all" row and one fixed list query (and related query); the search text is
// kept but narrows nothing. The recording and podcast groups start with it. A list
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

// All recordings, one row per regular recording.
class RecordingMyFilterModel : public FixedFilterModel
{
public:
    explicit RecordingMyFilterModel(QObject* parent = nullptr);
};

// Recordings not heard yet.
class RecordingNewFilterModel : public FixedFilterModel
{
public:
    explicit RecordingNewFilterModel(QObject* parent = nullptr);
};

// Planned recordings.
class RecordingPlannedFilterModel : public FixedFilterModel
{
public:
    explicit RecordingPlannedFilterModel(QObject* parent = nullptr);
};

// The podcast catalogue.
class PodcastSearchFilterModel : public FixedFilterModel
{
public:
    explicit PodcastSearchFilterModel(QObject* parent = nullptr);

protected:
    using FixedFilterModel::FixedFilterModel;
};

// The podcasts of the skin's selection.
class SkinDependPodcastSearchFilterModel : public PodcastSearchFilterModel
{
public:
    explicit SkinDependPodcastSearchFilterModel(QObject* parent = nullptr);
};

// The 100 best placed podcasts.
class PodcastTopFilterModel : public FixedFilterModel
{
public:
    explicit PodcastTopFilterModel(QObject* parent = nullptr);
};

// Subscribed podcasts.
class PodcastMyFilterModel : public FixedFilterModel
{
public:
    explicit PodcastMyFilterModel(QObject* parent = nullptr);
};
