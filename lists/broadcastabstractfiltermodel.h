#pragma once

#include "abstractfiltermodel.h"

#include <QDate>
#include <QList>

// Common ground of the broadcast lists with a branched filter tree (my broadcasts, programme
// tips and their skin forms): a genre branch, a day branch and optionally a station branch at
// the top. Choosing a row of a branch drills down: the row takes the branch's place and offers
// the way back in column 1; a sub-genre chosen under a chosen main genre replaces it until its
// own back link brings the main genre back. Only the current branch holds loaded rows.
//
// Subclasses supply the SQL: the list and related query (buildQuery) and the tree query of each
// branch (updateGenreItems, updateDayItems, updateStationFilter). Typed words reach that SQL
// only through broadcastSearchClause, day offsets only through dayOffset (one clock).
class BroadcastAbstractFilterModel : public AbstractFilterModel
{
    Q_OBJECT

public:
    // The branch a tree node belongs to (FilterItem::type).
    enum BranchType { GenreBranch = 0, DayBranch = 1, StationBranch = 2 };

    explicit BroadcastAbstractFilterModel(QObject* parent = nullptr);
    ~BroadcastAbstractFilterModel() override;

    void selectIndex(const QModelIndex& index) override;
    void setSearchString(const QString& text) override;

    // Tree query of the genre branch.
    virtual void updateGenreItems() = 0;
    // Tree query of the day branch.
    virtual void updateDayItems() = 0;
    // Tree query of the station branch; none here (the tree query becomes empty).
    virtual void updateStationFilter();

    // Position of the branch of that type among the top rows, -1 when the tree has none.
    int topIndexOfType(int type) const;
    // The node standing at the branch's position (the branch node or the row chosen in its
    // place), or null.
    FilterItem* branchNode(int type) const;
    // buildQuery, then the tree query of the current branch.
    void updateItemQuery();
    // Loads the rows of the current top row from the tree query.
    void fillItems();
    // Rebuilds the search clause from the search text.
    void updateSearchClause();
    bool isExpanded() const { return m_expanded; }

    // The search condition over broadcasts for a text: every word (split at blanks) must occur
    // in a name or text of the broadcast, the name of its genre, its station or channel, or a
    // user category of its channel. table names the broadcast table (or its alias) in the
    // statement. Empty when the text holds no word.
    static QString broadcastSearchClause(const QString& text,
                                         const QString& table = QStringLiteral("pdb_sendungen"));
    // SQL of a broadcast's day offset from today (0 today, 1 tomorrow, -1 yesterday), today
    // taken from the recording clock (local time).
    static QString dayOffset(const QString& column = QStringLiteral("datum"));
    // The label of a day row: "ddd, dd.MM." of today plus offset days, in the default locale.
    static QString dayDateLabel(int offset);
    // A station row's label: a trailing " - Live" (any case) cut off.
    static QString stationLabel(const QString& name);

protected:
    // The row chosen in place of the branch of that type (level above 0), or null.
    FilterItem* chosenNode(int type) const;
    // The condition of the chosen genre row: the sub-genres of a chosen main genre, or the
    // chosen sub-genre; empty while none is chosen.
    QString genreCondition() const;
    // genreCondition and the chosen day as conditions each led by " and "; empty when none.
    QString genreFilter() const;
    QString dayFilter() const;
    // The search clause led by " and "; empty without one.
    QString searchFilter() const;
    // The related query: the broadcasts of the regular recording that broadcast ? belongs to
    // and that meet `condition`, by date.
    static QString relatedQuery(const QString& condition);
    // The genre branch's tree query over the genres of the broadcasts of `listed` (a statement
    // of genre ids): the main genres, or the sub-genres of the chosen main genre; none below.
    void setGenreTreeQuery(const QString& listed);
    // Adds a branch node at a position of the top rows (and of the branch list).
    void insertBranch(int position, const QString& name, int type);
    QList<FilterItem*> keptItems() const override;

private:
    // Drops the loaded rows of every top row.
    void clearLoadedRows();
    // The drill-down and back-link steps of a click on node (column).
    void moveNode(FilterItem* node, const QModelIndex& index);

    QList<FilterItem*> m_roots;
    FilterItem* m_savedMainGenre = nullptr;
    bool m_expanded = false;
    // Set while a new search text re-selects the current row.
    bool m_reselecting = false;
};
