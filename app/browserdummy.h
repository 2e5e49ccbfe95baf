#pragma once

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <optional>

class BrowserView;
class Button;
class PlayerControl;
class QPropertyAnimation;

// The sliding web panel below the browse screen's lists: a skinned frame holding a Browser and
// an open/close button (element 100). On the main window it reports its mask changes and links
// to the window and, when playback starts, loads the page of the channel playing if it shows
// another. The panel rests at the bottom of the browse screen; open, all of it is in view;
// closed, only its lowest "closed offset" lines (with the button) are, and the lists above take
// the rest of its height (shownHeightChanged()).
// A slide moves the line between lists and panel. The open state is kept in the settings.
// The web view (and with it the web engine) is made when the panel is first open after init(),
// not before: a panel that stays closed costs nothing of the engine.
class BrowserDummy : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int shownHeight READ shownHeight WRITE setShownHeight)
public:
    static constexpr int SlideMs = 600;
    // The open state in the settings, enciphered "true" or "false".
    static const QString StateKey;

    explicit BrowserDummy(QWidget* parent = nullptr);
    ~BrowserDummy() override;

    // The player whose station the page is asked for; a play request of another station loads
    // its page.
    void setPlayerControl(PlayerControl* control);

    // The stored open state; none when nothing (or something else) was stored.
    static std::optional<bool> storedOpenState();

    // The skin's placement: the panel's top (it rests there open and closed), and the three
    // animation values.
    void setOpenTop(int top);
    void setCurrentTop(int top);
    void setXPosition(int x) { m_xPosition = x; }
    void setClosedOffset(int offset) { m_closedOffset = offset; }
    void setButtonDistance(int distance);

    // Places the panel open or closed at once.
    void setCollapsed(bool collapsed);
    // Takes the panel page (ini browser/URL); loads it with the playing channel's id now when
    // the panel is open, else when it is first opened.
    void init();
    // The part of the mask source in view: its lines from the open top down. The window's
    // mask takes it, placed against the panel's bottom.
    Q_INVOKABLE QPixmap shapePicture() const;
    // Moves the panel and both of its vertical positions by the distance.
    void shiftBy(int distance);
    // The page lies in a window of its own, above every widget of the main window: while a
    // dialog's veil or the options panel lies over the panel, the page is hidden.
    void setPageCovered(bool covered);

    bool isOpen() const { return m_open; }
    bool isSliding() const;
    int openTop() const { return m_openTop; }
    // The first line of the panel in view, also while it slides.
    int currentTop() const { return y() + hiddenLines(); }
    // How many of the panel's lowest lines are in view: all when open, the closed offset when
    // closed, in between while sliding.
    int shownHeight() const { return m_shownHeight; }
    void setShownHeight(int height);
    QUrl url() const { return m_url; }
    // The web view; none until the panel was open after init().
    BrowserView* browser() const { return m_browser; }
    Button* button() const { return m_button; }

    // The url with every "channel_id" query item set to the id, or one appended.
    static QUrl withChannelId(const QUrl& url, int channelId);

signals:
    void positionChanged(const QRect& rect);
    void MaskChanged();
    // The panel's part in view changed its height; the browse screen's lists end above it.
    void shownHeightChanged(int height);
    // A "qlradio" link the user clicked in the panel.
    void externCall(const QString& link);

public slots:
    void slotBrowserButtonClicked();
    void ReloadWebsite();
    void slotValueChanged(const QVariant& value);
    void slotCloseBrowser();
    void slotAnimationStart();
    void slotAnimationFinish();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void slide(bool open);
    void storeOpenState();
    int closedHeight() const { return qBound(0, m_closedOffset, height()); }
    // Lines of the panel above its part in view.
    int hiddenLines() const { return qBound(0, height() - m_shownHeight, height()); }
    void updateMask();
    // The frame and mask pictures keep the rows from `from` down: at rest closed only the part
    // in view, otherwise the whole panel.
    void rebuildPictures(int from);
    void fitPictures();
    void placeBrowser();
    void setButtonText(bool open);
    // The channel whose page the panel shows: the one the player plays or played last.
    int channelId() const;
    // Loads the page with the channel; m_url is then what the page shows.
    void loadUrl();
    // Makes the web view and loads the page once the panel is open after init().
    void showBrowser();
    void hideBrowser();
    // Shows the page made before when the panel is open, at rest, in view and not covered.
    void showPageIfOpen();

    Button* m_button = nullptr;
    BrowserView* m_browser = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    bool m_open = true;
    bool m_pageCovered = false;
    int m_shownHeight = 0;
    int m_openTop = 0;
    int m_xPosition = 0;
    int m_closedOffset = 0;
    int m_buttonDistance = 0;
    QPixmap m_frame;     // rows from m_pictureTop down
    QImage m_maskSource; // the mask frame's alpha, rows from m_pictureTop down
    int m_pictureTop = 0;
    QBitmap m_mask;
    QUrl m_url;
    QPointer<PlayerControl> m_control;
};
