#pragma once

#include <QPixmap>
#include <QWidget>

class Button;

// The sliding options panel below the main panel. It slides between two vertical positions:
// closed, only its bottom strip shows below the main panel (which covers the rest); open, it
// hangs below the main panel at full height. Its option button (a toggle in the bottom strip)
// opens and closes it. Every change of its place or shape is reported by MaskChanged(), which the
// main window follows.
class PlayerOptionBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerOptionBrowser(QWidget* parent = nullptr);

    // The top of the closed and of the open panel, and the slide step, from the skin.
    void setPositions(int collapsedY, int expandedY);
    void setAnimationStep(int step) { m_animationStep = step; }
    int collapsedY() const { return m_collapsedY; }
    int expandedY() const { return m_expandedY; }
    int animationStep() const { return m_animationStep; }

    // The vertical slide position (the panel's top), kept between the two positions.
    void setAnimationPos(int y);
    // Jumps without animation to the closed (true) or open (false) state.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return y() == m_collapsedY; }

    // Its state bits 2 and 3 (checked) mean the panel is open.
    Button* optionButton() const { return m_optionButton; }
    // The panel's current shape.
    Q_INVOKABLE QPixmap shapePicture() const;

signals:
    void MaskChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private slots:
    void onOptionButton();

private:
    // Draws the frame from its top, middle and bottom pictures.
    void drawFrame(QPainter* painter, int top, int middle, int bottom) const;

    Button* m_optionButton;
    int m_collapsedY = 0;
    int m_expandedY = 0;
    int m_animationStep = 16;
};
