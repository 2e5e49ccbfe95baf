#pragma once

#include "button.h"

#include <QPixmap>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>
#include <QWidget>

class BrowseScreen;
class DetailContentWidget;
class DetailFunctionWidget;
class DetailInfoWidget;
class DetailStatusWidget;
class PlayerControl;
class QScrollArea;
class QShortcut;
class QSpacerItem;

// The base of the detail pages: a framed background, a scroll area holding the content,
// information, status and function blocks, the up and down arrows to the neighbouring rows,
// the Esc/PageUp/PageDown shortcuts and the zoom that grows the page out of its list row and
// shrinks it back. A subclass fills the blocks in SetId(). The browse screen creates the
// pages in its detail area, calls buildWidgets() once and drives the zoom and the slides.
class DetailView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ZoomMs = 400;

    explicit DetailView(QWidget* parent = nullptr);
    ~DetailView() override;

    // The screen the page belongs to; set before buildWidgets(). Without one the arrows stay
    // on the page, popups open on its window and it cannot zoom or go back to the list.
    void setScreen(BrowseScreen* screen) { m_screen = screen; }
    BrowseScreen* browseScreen() const { return m_screen; }
    // The controller the page's listen actions play through; without one they play nothing.
    void setPlayerControl(PlayerControl* control);
    PlayerControl* playerControl() const;
    // Creates the blocks, the scroll area, the arrows and the layouts; once, after construction.
    void buildWidgets();
    // Grows the page from rowRect to the detail area (zoomIn) or shrinks it back into rowRect.
    void startZoom(bool zoomIn, const QRect& rowRect);
    // Shows or hides the scroll area and both arrows, then refreshes.
    void showContent(bool show);
    void setArrowsVisible(bool visible);
    // After the shown item went away: moves to the next row, else the previous one; false when
    // there is neither.
    bool moveToNeighbour();
    void placeArrows();
    void scrollToTop();

    int row() const { return m_row; }
    void setRow(int row) { m_row = row; }
    int id() const { return m_id; }
    int second() const { return m_second; }
    // The arrows live on the browse screen's host area (on the page when there is none).
    Button* upArrow() const { return m_upArrow; }
    Button* downArrow() const { return m_downArrow; }
    DetailContentWidget* contentBlock() const { return m_content; }
    DetailInfoWidget* infoBlock() const { return m_info; }
    DetailFunctionWidget* functionBlock() const { return m_function; }
    DetailStatusWidget* statusBlock() const { return m_status; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    QRect startRect() const { return m_startRect; }
    QRect targetRect() const { return m_targetRect; }
    const QPixmap& background() const { return m_background; }

    void setVisible(bool visible) override;

signals:
    // The zoom-out ended.
    void animFinished();
    // The zoom-in ended.
    void animFinishForVisble();
    void nextClicked();
    void backClicked();

public slots:
    // Stores the item; subclasses load and show it (and store both values as well).
    virtual void SetId(int id, int second);
    virtual void nextItem();
    virtual void backItem();
    void zoomInReady();
    void refresh();
    void zoomIn();
    void zoomOut();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Follows the arrows' enabled state with the PageUp and PageDown shortcuts.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Button* makeArrow(int picture, const QString& text, QWidget* host);
    void animateGeometry(const QRect& end, void (DetailView::*finished)());
    void rebuildBackground();
    void updateShortcuts();
    // Esc: the screen shows the list again.
    void backToTheList();

    BrowseScreen* m_screen = nullptr;
    QPointer<PlayerControl> m_control;
    int m_row = 0;
    int m_id = 0;
    int m_second = 0;
    DetailContentWidget* m_content = nullptr;
    DetailInfoWidget* m_info = nullptr;
    DetailFunctionWidget* m_function = nullptr;
    DetailStatusWidget* m_status = nullptr;
    QSpacerItem* m_leftSpacer = nullptr;
    QSpacerItem* m_rightSpacer = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    // Children of the browse screen's host area, not of the page.
    QPointer<Button> m_downArrow;
    QPointer<Button> m_upArrow;
    QRect m_startRect;
    QRect m_targetRect;
    // The zoom running, if any; a new zoom stops it.
    QPointer<QPropertyAnimation> m_zoom;
    QPixmap m_background;
    QShortcut* m_escShortcut = nullptr;
    QShortcut* m_pageUpShortcut = nullptr;
    QShortcut* m_pageDownShortcut = nullptr;
};
