#pragma once

#include <QWidget>

class Button;
class Label;
class QScrollArea;

// The imprint page of the options panel: player name and versions, the maker's address, a
// scrollable list of thanks and the copyright line.
class Impressum : public QWidget
{
    Q_OBJECT
public:
    explicit Impressum(QWidget* parent = nullptr);

    Label* infoLabel() const { return m_info; }
    Button* upButton() const { return m_up; }
    Button* downButton() const { return m_down; }
    QScrollArea* scrollArea() const { return m_scroll; }

public slots:
    void slotScrollUp();
    void slotScrollDown();
    void slotValueChanged(int value);
    void slotRangeChanged(int min, int max);

private:
    Label* m_info;
    Button* m_up;
    QScrollArea* m_scroll;
    Button* m_down;
};
