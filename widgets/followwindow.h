#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

// A frameless top-level window glued to the main window: it keeps the place it would have as
// a child of `followed` and moves whenever the main window reports a new position.
class followWindow : public QWidget
{
    Q_OBJECT
public:
    explicit followWindow(QWidget* parent = nullptr);
    ~followWindow() override;

    // Makes the window float above the main window; its position inside its parent so far
    // becomes the offset.
    void initFollow();
    // Moves to the main window's position (x, y) plus the offsets and shows the window; the
    // position of `followed` joins the offsets on the first call only.
    void moveWithParent(int x, int y);

    QWidget* followed() const { return m_followed; }
    int offsetX() const { return m_offsetX; }
    int offsetY() const { return m_offsetY; }
    bool offsetComplete() const { return m_offsetComplete; }

public slots:
    void onParentWindowMoved(QPoint position);
    void onChangeGeometrie(QRect rect);

private:
    QPointer<QWidget> m_followed;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_offsetComplete = false;
};
