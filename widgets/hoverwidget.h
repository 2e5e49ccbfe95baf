#pragma once

#include "skinapi.h"

#include <QBitmap>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <memory>

class HoverPresence;
class Label;

// The skinned panel over the right end of a list row (and over the main panel's option
// button) that slides open to the left after the mouse has rested on it for 200 ms, showing
// clickable icons. It closes once the mouse has been away from it for 200 ms, and when the focus
// leaves it unless the mouse is on it; it shapes itself with a mask at every animation step, and
// reports the end of closing with deleteIndex() so that its owner deletes it.
class HoverWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int DelayMs = 200;
    static constexpr int AnimationMs = 400;
    // The open width of a panel of tool icons before its icons, and of a panel of options.
    static constexpr int ToolPanelWidth = 40;
    static constexpr int OptionPanelWidth = 210;

    explicit HoverWidget(QWidget* parent = nullptr);
    ~HoverWidget() override;

    // Slides the panel open; its icons take clicks only once it stands open, so that a second
    // click on the button does not land on an icon sliding in under the pointer.
    virtual void open();
    // Places the closed panel at (x, y) in the parent; the open panel grows to the left. The
    // record id is for subclasses.
    virtual void setup(int x, int y, int pictureId, int secondPictureId, int recordId);
    // After setup: the panel opens downward as well, to this height, its closed button staying
    // at the top right of the open panel and its icons' rows coming below the button's row; the
    // row left of that button stays free for what lies beside it. A height not above the
    // picture's leaves the panel as it is.
    void setOpenHeight(int height);
    virtual void setIndex(int index) { m_index = index; }
    virtual int index() const { return m_index; }
    virtual void addIcon(Label* label, int x, int y, const QString& tooltip, int iconPictureId,
                         int hoverPictureId, int gap);

    // Adds a tool icon and returns the x of the next one; the open width grows with it.
    int addToolIcon(Label* label, int x, int y, const QString& tooltip, int iconPictureId);
    void addOptionIcon(Label* label, int x, int y, const QString& tooltip, int iconPictureId,
                       int gap);
    void setCornerPictures(int topRightId, int bottomRightId);
    bool isPlayerOptionWidget() const { return m_pictureId == SkinPicture::OptionButton; }
    void retract();

    QRect closedRect() const { return m_closedRect; }
    QRect openRect() const { return m_openRect; }
    QRect currentRect() const { return m_currentRect; }
    int openWidth() const { return m_openWidth; }
    const QList<QPointer<Label>>& icons() const { return m_icons; }
    bool opensDownward() const { return m_openRect.height() > m_frameHeight; }
    // The panel's button in its own coordinates: its left end opening sideways, its top right
    // corner opening downward; the whole panel while closed.
    QRect buttonRect() const;
    bool isOpening() const;
    bool isClosing() const;
    // Whether the pointer is over the shown panel (its button included), as the enter, leave and
    // move events of the panel and of its parent have it.
    bool pointerOver() const;
    // The pointer stands at pos in the parent's coordinates. For the owner that makes or moves
    // the panel under a pointer that rests: such a panel gets no enter event.
    void pointerAt(const QPoint& pos);

signals:
    void deleteIndex(int index);
    void animCollapsed();
    void animDisplayed();
    void geometrieChanged(QRect rect);
    // A left click on the panel's button; the panel's owner says what it does.
    void buttonClicked();

public slots:
    void slotRetract();
    void slotCloseWidget();
    void slotFocusLost();
    void closeByKey();
    void slotDelete();
    void delayStart();
    void delayClose();
    void slotValueChanged(const QVariant& value);

protected:
    // Takes every icon away, for the subclass to add those of its record's new state; then
    // iconsReplaced() gives the panel the width they take, open or closed as it was.
    void removeIcons();
    void iconsReplaced();

    bool event(QEvent* event) override;
    // Moves over the parent and its leave tell where the pointer is when the panel itself gets
    // no enter or leave.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The panel keeps its clicks from what lies below it: a click on its button is
    // buttonClicked(), one beside its icons does nothing.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Esc on the panel or one of its icons closes it.
    void keyPressEvent(QKeyEvent* event) override;
    // Enables or disables every icon; a subclass may keep some of them disabled.
    virtual void setIconsEnabled(bool enabled);

private:
    // The icons take clicks only where the panel stands open, or at once where Tab opened it.
    void updateIconsEnabled();
    void buildShape();
    void drawCorners(QPainter* painter, int w, int h) const;
    // Whether the pointer or the keyboard that opened it keeps the panel open.
    bool keepsOpen() const;
    // The button shows itself lit while the pointer is on it or the panel stands open; closed
    // with the pointer gone, it is drawn at rest like the row's own.
    bool drawnLit() const;
    // The pointer has come onto the panel: it opens once the pointer has rested there for the
    // delay. It has gone: the panel closes once the pointer has been away for the delay.
    void pointerArrived();
    void pointerLeft();
    // Whether pos, in the parent's coordinates, lies on the shown panel.
    bool covers(const QPoint& pos) const;
    // The window system's word on whether the pointer is over the panel now; it asks the
    // display server, so it is read once per delay at most.
    bool pointerReadOver() const;
    void watchParent(QWidget* parent);
    bool hasFocusedIcon() const;
    void setAnimationRects();
    // The icons, laid out from the panel's top, go below the button's row.
    void moveIconsBelowButton();

    int m_frameWidth = 0;
    int m_frameHeight = 0;
    int m_cornerTopRight = -1;
    int m_cornerBottomRight = -1;
    int m_cornerTopRightWidth = 0;
    int m_cornerBottomRightWidth = 0;
    QRect m_closedRect;
    QRect m_openRect;
    QRect m_currentRect;
    int m_index = 0;
    int m_openWidth = ToolPanelWidth;
    int m_pictureId = -1;
    int m_secondPictureId = -1;
    QPixmap m_background;
    QPixmap m_shape;
    QBitmap m_mask;
    std::unique_ptr<QPropertyAnimation> m_openAnimation;
    std::unique_ptr<QPropertyAnimation> m_closeAnimation;
    QList<QPointer<Label>> m_icons;
    // The pointer's and the keyboard's stand towards the panel, with the delays they start.
    HoverPresence* m_presence = nullptr;
    QPointer<QWidget> m_watchedParent;
};
