#pragma once

#include "navigationview.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class Button;
class PreferenceWidget;
class QPropertyAnimation;
class animPicture;

// The options panel: a strip that slides out of the main panel downwards and back behind it.
// It carries the option button that opens and closes it, the options tree and the settings
// page stack. Nothing of it is painted or takes the mouse above the line where it comes out of
// the main panel (expandedTop); its shape below that line is reported by MaskChanged().
class PlayerOptionBrowser : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlideMs = 600;
    // Collapsing hides the tree and the pages this long after the press.
    static constexpr int EarlyHideMs = 200;

    explicit PlayerOptionBrowser(QWidget* parent = nullptr);

    // Places the panel from the skin values: its size, the top when slid out, the rows that
    // stay in view when slid in and the option button's distance from the lower edge. Ends
    // collapsed.
    void setPlacement(int width, int height, int expandedTop, int visibleWhenCollapsed,
                      int buttonOffset);
    // The panel's width: its pictures repeat their middle column, its button stays centred.
    void setPanelWidth(int width);
    void setExpandedTop(int top);
    void setVisibleWhenCollapsed(int rows);
    // Stores the option button's distance from the lower edge, rebuilds the pictures and places
    // the button.
    void setAnimationPos(int buttonOffset);
    // Jumps without animation to the collapsed (true) or expanded (false) place.
    void setCollapsed(bool collapsed);
    // Collapsed or collapsing: the option button is not checked.
    bool isCollapsed() const;

    int expandedTop() const { return m_expandedTop; }
    int visibleWhenCollapsed() const { return m_visibleWhenCollapsed; }
    int currentTop() const { return m_currentTop; }
    QRect expandedRect() const;
    QRect collapsedRect() const;

    // The shape of the part below expandedTop, full width: a picture whose alpha is the shape.
    QPixmap maskPixmap() const;
    Q_INVOKABLE QPixmap shapePicture() const { return maskPixmap(); }

    // Builds the options tree, restores the last selection and shows its page. Runs by itself
    // the first time the panel opens; later calls do nothing.
    void setupNavigation();

    Button* optionButton() const { return m_optionButton; }
    PreferenceWidget* preferenceWidget() const { return m_pages; }
    NavigationView* navigation() const { return m_navigation; }
    animPicture* animation() const { return m_animation; }

public slots:
    void slotExpanded();
    void slotCollapsed();
    void slotOptionButtonClicked();
    void slotValueChanged(const QVariant& value);

signals:
    void MaskChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void rebuildPixmaps();
    void rebuildPixmaps(int fromRow);
    void slideTo(const QRect& target);
    void setButtonText(const char* key);
    // True when the keyboard focus is on the tree or a page.
    bool focusInside() const;
    // Before the tree and the pages hide, their keyboard focus goes to the option button:
    // left to itself, Qt would pass it along the tab chain through the hidden pages to any
    // widget of the window.
    void returnFocus();
    void updateTabOrder();
    // The first row of the panel that lies below expandedTop.
    int cutRow() const { return qBound(0, m_expandedTop - m_currentTop, height()); }

    Button* m_optionButton;
    QPixmap m_panelPicture; // the panel's rows from m_pictureTop down
    int m_pictureTop = 0;
    PreferenceWidget* m_pages;
    QPointer<NavigationView> m_navigation;
    animPicture* m_animation;
    QPointer<QPropertyAnimation> m_slide;
    int m_buttonOffset = 0;
    int m_expandedTop = 0;
    int m_visibleWhenCollapsed = 0;
    int m_currentTop = 0;
};
