#pragma once

#include "abstractfiltermodel.h"

#include <array>

// The station finder: four categories (genre, country, language, station type) whose chosen
// entries, with the search text, narrow the whole catalogue; rows are ordered by relevance to
// a search of three characters or more. Each opened category lists only the entries under
// which channels pass the other choices.
//
// A root row holds its category item or the entry chosen in it (genre and country go two
// levels deep); column 1 of a chosen row steps back one level.
class ChannelSearchFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    enum Category { Genre = 0, Country = 1, Language = 2, Type = 3 };

    explicit ChannelSearchFilterModel(QObject* parent = nullptr);

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;
    void buildQuery() override;
    void clearOpenBranch() override { m_categoryOpen = false; }

    // The select every query starts from (channel ids in a column named id).
    virtual QString baseQuery() const;

    bool categoryOpen() const { return m_categoryOpen; }

protected:
    QList<FilterItem*> keptItems() const override;

    void updateMainGenreQuery();
    void updateSubGenreQuery(int mainGenre);
    void updateRegionQuery();
    void updateCountryQuery(int region);
    void updateLanguageQuery();
    void updateTypeQuery();
    void updateChildQuery();
    void fillCurrentCategory();

private:
    FilterItem* rootRow(int category) const;
    void setRootRow(int category, FilterItem* item);
    void clearRootRowChildren();
    // The condition of a category's root row when it holds a chosen entry, else empty.
    QString categoryCondition(int category) const;
    // The conditions of the listed categories and the search clause joined by " and ", "1" when
    // none applies.
    QString otherConditions(std::initializer_list<int> categories) const;
    QString baseFrom() const;

    std::array<FilterItem*, 4> m_categoryItems{};
    std::array<FilterItem*, 2> m_parentItems{};
    bool m_categoryOpen = false;
};

// The station finder inside the selection the skin supplies for its navigation entry.
class SkinDependChannelSearchFilterModel : public ChannelSearchFilterModel
{
    Q_OBJECT

public:
    explicit SkinDependChannelSearchFilterModel(QObject* parent = nullptr);
    QString baseQuery() const override;
};
