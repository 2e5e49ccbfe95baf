#pragma once

#include "stationfiltermodel.h"

// Common ground of the recording lists: a flat tree of an "all" row and
// category or genre rows, one list row per regular recording (the other parts
// come through the related query), and a rebuild of the tree that keeps the
// chosen row when a row of the same id and kind is still listed.
class RecordingFilterModel : public StationFilterModel
{
    Q_OBJECT

public:
    using StationFilterModel::StationFilterModel;

    // Makes the index's row current (the first row for none), rebuilds the tree when forced,
    // then the query.
    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;
    // Rebuilds the tree, keeping the chosen row by id and kind, then resets the
    // model.
    void refreshTree() { refreshFilterItems(true); }

protected:
    // The search condition of the list (without a leading " and ").
    virtual QString clauseFor(const QString& text) const;
    // " and " + the search clause, or nothing.
    QString searchPart() const;
    // Appends the (id, name) rows of a statement with a type.
    void addRows(const QString& statement, int type);
    // Announces the grouped list and the related query of recordings passing the condition.
    void announceRecorded(const QString& condition);
    // The current row's item, or null.
    const FilterItem* chosenRow() const { return currentItem(); }
};

// The recorded lists: an "all" row, then user category and main genre rows; a chosen row
// narrows the list to its category or genre.
class RecordedFilterModel : public RecordingFilterModel
{
    Q_OBJECT

public:
    enum RowType { AllRow = 0, CategoryRow = 1, GenreRow = 2 };

    using RecordingFilterModel::RecordingFilterModel;

    void updateFilterItems() override;

protected:
    // The (id, name) statements of the category rows and of the genre rows.
    virtual QString categoryRows() const = 0;
    virtual QString genreRows() const = 0;
    // The chosen row's condition: `categoryHead` + the category id + " )", or the genre's.
    QString chosenRowCondition(const QString& categoryHead) const;
};

// Every recording, recorded or recording now; by user category or main genre.
class RecordingMyFilterModel : public RecordedFilterModel
{
    Q_OBJECT

public:
    explicit RecordingMyFilterModel(QObject* parent = nullptr);

    void selectIndex(const QModelIndex& index) override;
    void buildQuery() override;

protected:
    QString categoryRows() const override;
    QString genreRows() const override;
};

// Recordings not heard yet; by the user category of their channel or by main
// genre.
class RecordingNewFilterModel : public RecordedFilterModel
{
    Q_OBJECT

public:
    explicit RecordingNewFilterModel(QObject* parent = nullptr);

    void buildQuery() override;

protected:
    QString categoryRows() const override;
    QString genreRows() const override;
};

// Planned recordings; by main genre, or only those that overlap another planned
// or running recording.
class RecordingPlannedFilterModel : public RecordingFilterModel
{
    Q_OBJECT

public:
    enum RowType { AllRow = 0, GenreRow = 1, OverlapRow = 2 };

    explicit RecordingPlannedFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateFilterItems() override;

protected:
    QString clauseFor(const QString& text) const override;
};
