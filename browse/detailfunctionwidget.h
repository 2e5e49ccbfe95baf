#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

class Label;
class QSpacerItem;
class QVBoxLayout;

// The actions of a detail page: clickable labels with an icon, in a top row or in a left and a
// right column. The owner refills it for every item, and again whenever the item changes. A
// refill of the same item keeps the lines where the listener saw them: a line shown before takes
// its place again (the top row or its row of a column, whatever its kind asks now), a line that
// comes takes a place no line held (a top line whose row another line held goes to the left
// column), and a line that goes leaves its place empty, so that a click aimed at a line does not
// land on another. A line takes the look of its place.
class DetailFunctionWidget : public QWidget
{
    Q_OBJECT
public:
    enum Kind { TopRow = 0, LeftColumn = 1, RightColumn = 2 };

    explicit DetailFunctionWidget(QWidget* parent = nullptr);

    // One action whose clicked() calls the receiver's slot (a SLOT() signature, which also
    // tells the action from the others); placed by kind, nowhere for an unknown kind.
    Label* addFunction(int kind, int pictureId, const QString& text, const QString& toolTip,
                       const char* slot, QObject* receiver);
    // Ends a fill: evens the columns out (the shorter one gets a stretch) and keeps the rows of
    // its lines for the next fill.
    void balanceColumns();
    void clear();
    // The next fill is of another item: its lines take their rows afresh.
    void forgetPlaces();

    QVBoxLayout* leftColumn() const { return m_left; }
    QVBoxLayout* rightColumn() const { return m_right; }
    const QList<Label*>& functions() const { return m_functions; }

private:
    // A row of a column: its line, or none (an empty row as high as the line that left it).
    struct Row {
        Label* label = nullptr;
        QByteArray action;
        int height = 0;
    };
    struct Column {
        QVBoxLayout* layout = nullptr;
        QList<Row> rows;   // this fill's
        QList<Row> before; // the last fill's, as shown
    };

    // The top row's lines, by action, and the room they take above the columns.
    struct Top {
        QList<QByteArray> now;
        QList<QByteArray> before;
        int height = 0;
        // As shown after the last fill: a top line that went leaves its room.
        int shownHeight = 0;
        QSpacerItem* gap = nullptr;
    };

    // Where a line of the kind goes (a Kind).
    int placeFor(int kind, const QByteArray& action) const;
    void prepareLabel(Label* label, int pictureId, const QString& toolTip);
    void placeInColumn(Label* label, const QByteArray& action, Column& column);
    // The row the action held in the column before and no line holds now, else -1.
    static int previousRow(const Column& column, const QByteArray& action);
    // The row of an action in the column: its row before, else the first row no line held
    // before or holds now.
    static int rowFor(const Column& column, const QByteArray& action);
    // The column's rows up to its last line.
    static int shownRows(const Column& column);
    // Lays those rows out.
    static void layOut(Column& column);

    QList<Label*> m_functions;
    QVBoxLayout* m_main = nullptr;
    QVBoxLayout* m_left = nullptr;
    QVBoxLayout* m_right = nullptr;
    Column m_columns[2];
    Top m_top;
};
