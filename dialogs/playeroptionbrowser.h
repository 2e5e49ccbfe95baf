#pragma once

#include <QPixmap>
#include <QWidget>

class Button;

// The sliding options panel below the main panel. Its top stays where the shell placed it; it
// slides out downwards between a closed height (only its bottom strip with the option button)
// and an open height. Its option button (a toggle in the bottom strip) opens and closes it.
// Every change of its shape is reported by MaskChanged(), which the main window follows.
class PlayerOptionBrowser : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerOptionBrowser(QWidget* parent = nullptr);

    // The heights of the closed and of the open panel, and the slide step, from the skin.
    void setPositions(int collapsedHeight, int expandedHeight);
    void setAnimationStep(int step) { m_animationStep = step; }
    int collapsedHeight() const { return m_collapsedHeight; }
    int expandedHeight() const { return m_expandedHeight; }
    int animationStep() const { return m_animationStep; }

    // The vertical slide position: how far the panel reaches down (its height), kept between
    // the two heights.
    void setAnimationPos(int height);
    // Jumps without animation to the closed (true) or open (false) state.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return height() <= m_collapsedHeight; }

    // Its state bits 2 and 3 (checked) mean the panel is open.
    Button* optionButton() const { return m_optionButton; }
    // The panel's current shape.
    Q_INVOKABLE QPixmap shapePicture() const;

signals:
    void MaskChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onOptionButton();

private:
    // Draws the frame from its top, middle and bottom pictures.
    void drawFrame(QPainter* painter, int top, int middle, int bottom) const;

    Button* m_optionButton;
    int m_collapsedHeight = 0;
    int m_expandedHeight = 0;
    int m_animationStep = 16;
};
