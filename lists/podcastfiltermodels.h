#pragma once

#include "abstractfiltermodel.h"
#include "stationfiltermodel.h"

// Common ground of the podcast lists with a flat tree (subscribed and top podcasts): a chosen
// row stays chosen across a rebuild while a row of its id is listed.
class PodcastFlatFilterModel : public StationFilterModel
{
    Q_OBJECT

public:
    using StationFilterModel::StationFilterModel;

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;

protected:
    // The list's search clause for a text.
    virtual QString clauseFor(const QString& text) const = 0;
};

// The subscribed podcasts, narrowed to a user category, a main genre or the own podcasts.
class PodcastMyFilterModel : public PodcastFlatFilterModel
{
    Q_OBJECT

public:
    enum RowType { AllRow = 0, CategoryRow = 1, GenreRow = 2, OwnRow = 3 };

    explicit PodcastMyFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateFilterItems() override;

protected:
    QString clauseFor(const QString& text) const override;
};

// The 100 best placed podcasts, overall or of one main genre.
class PodcastTopFilterModel : public PodcastFlatFilterModel
{
    Q_OBJECT

public:
    explicit PodcastTopFilterModel(QObject* parent = nullptr);

    void buildQuery() override;
    void updateFilterItems() override;

protected:
    QString clauseFor(const QString& text) const override;
};

// Every podcast of the catalogue by title, narrowed by genre (main genre, then sub-genre),
// language and search text. A chosen row takes the place of its branch row at the top; its
// second column leads back.
class PodcastSearchFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    enum BranchType { GenreBranch = 0, LanguageBranch = 1, StationBranch = 2 };

    explicit PodcastSearchFilterModel(QObject* parent = nullptr);

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;
    void buildQuery() override;
    // The unfiltered list statement; conditions and the order follow it.
    virtual QString baseQuery() const;
    // The tree query of the station branch (none here).
    virtual void updateStationQuery();

    // Position of the branch of that type among the top rows, -1 without one.
    int topIndexOfType(int type) const;

protected:
    // The top row that stands for the branch of that type (the branch row or the row chosen in
    // its place), or null.
    FilterItem* branchRow(int type) const;
    QList<FilterItem*> keptItems() const override;

    QList<FilterItem*> m_roots;

private:
    void updateChildQuery();
    void updateGenreQuery();
    void updateLanguageQuery();
    void fillCurrentCategory();
    void clearTopChildren();

    FilterItem* m_savedMainGenre = nullptr;
};

// The podcasts of the skin's selection, with a branch of their stations in front.
class SkinDependPodcastSearchFilterModel : public PodcastSearchFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependPodcastSearchFilterModel(QObject* parent = nullptr);

    QString baseQuery() const override;
    void updateStationQuery() override;
};

// The podcast lists' search clauses: one condition per typed word, joined by " and ". Each word
// goes through the escaping of the station search.
namespace PodcastSearch
{
// Title, language, genre, station's channel, episode title and user category (the subscribed
// list); " and " in front when there is a word.
QString myClause(const QString& text);
// Title, language, genre and channel (the top list).
QString topClause(const QString& text);
// Title, language, description, genre, episode title or description, station (the catalogue).
QString searchClause(const QString& text);
} // namespace PodcastSearch
