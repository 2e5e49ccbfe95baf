#pragma once

#include <QSizeGrip>

// The skinned resize grip of the main window, kept at a fixed distance from its parent's
// bottom right corner.
class qlSizeGrip : public QSizeGrip
{
    Q_OBJECT
public:
    explicit qlSizeGrip(QWidget* parent);

    // Distance of the grip's top left corner from the parent's bottom right corner.
    void setOffset(int x, int y);
    void updatePosition();
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_offsetX = 0;
    int m_offsetY = 0;
};
