#pragma once

#include <QList>
#include <QWidget>

class Label;
class QVBoxLayout;

// The actions of a detail page: clickable labels with an icon, in a top row or in a left and a
// right column. The owner refills it for every item.
class DetailFunctionWidget : public QWidget
{
    Q_OBJECT
public:
    enum Kind { TopRow = 0, LeftColumn = 1, RightColumn = 2 };

    explicit DetailFunctionWidget(QWidget* parent = nullptr);

    // One action whose clicked() calls the receiver's slot (a SLOT() signature); placed by
    // kind, nowhere for an unknown kind.
    Label* addFunction(int kind, int pictureId, const QString& text, const QString& toolTip,
                       const char* slot, QObject* receiver);
    // Evens the columns out after the last action: the shorter one gets a stretch.
    void balanceColumns();
    void clear();

    QVBoxLayout* leftColumn() const { return m_left; }
    QVBoxLayout* rightColumn() const { return m_right; }
    const QList<Label*>& functions() const { return m_functions; }

private:
    void prepareLabel(Label* label, int pictureId, const QString& toolTip);
    void placeInColumn(Label* label, QVBoxLayout* column);

    QList<Label*> m_functions;
    QVBoxLayout* m_main = nullptr;
    QVBoxLayout* m_left = nullptr;
    QVBoxLayout* m_right = nullptr;
};
