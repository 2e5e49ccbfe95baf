#pragma once

#include <QBitmap>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <optional>

class Browser;
class Button;
class QPropertyAnimation;

// The sliding web panel beside the browse screen: a skinned frame holding a Browser and an
// open/close button (element 100). On the main window it reports its mask changes and links to
// the window and reloads its page whenever playback starts. Open, the panel rests at its open top;
// closed, it is moved up so that only its lowest "closed offset" lines (with the button) stay below
// the open top. Nothing of it is painted above the open top. The open state is kept in the
// settings.
class BrowserDummy : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SlideMs = 600;
    static constexpr int ButtonId = 100;
    // The open state in the settings, enciphered "true" or "false".
    static const QString StateKey;

    explicit BrowserDummy(QWidget* parent = nullptr);
    ~BrowserDummy() override;

    // The stored open state; none when nothing (or something else) was stored.
    static std::optional<bool> storedOpenState();

    // The skin's placement: both vertical positions at once, and the three animation values.
    void setOpenTop(int top);
    void setCurrentTop(int top);
    void setXPosition(int x) { m_xPosition = x; }
    void setClosedOffset(int offset) { m_closedOffset = offset; }
    void setButtonDistance(int distance);

    // Places the panel open or closed at once.
    void setCollapsed(bool collapsed);
    // Loads the panel page (ini browser/URL) with the playing channel's id.
    void init();
    // The part of the mask source in view: its lines from the open top down. The window's
    // mask takes it, placed against the panel's bottom.
    Q_INVOKABLE QPixmap shapePicture() const;
    // Moves the panel and both of its vertical positions by the distance.
    void shiftBy(int distance);

    bool isOpen() const { return m_open; }
    bool isSliding() const;
    int openTop() const { return m_openTop; }
    // The panel's top, also while it slides.
    int currentTop() const { return y(); }
    QUrl url() const { return m_url; }
    Browser* browser() const { return m_browser; }
    Button* button() const { return m_button; }

    // The url with every "channel_id" query item set to the id, or one appended.
    static QUrl withChannelId(const QUrl& url, int channelId);

signals:
    void positionChanged(const QRect& rect);
    void MaskChanged();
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

private:
    void slide(bool open);
    void storeOpenState();
    int closedTop() const { return m_openTop + m_closedOffset - height(); }
    // Lines of the panel above the open top, hidden while it is not open.
    int hiddenLines() const { return qBound(0, m_openTop - y(), height()); }
    void updateMask();
    void placeBrowser();
    void setButtonText(bool open);
    void loadUrl();

    Button* m_button = nullptr;
    Browser* m_browser = nullptr;
    QPropertyAnimation* m_animation = nullptr;
    bool m_open = true;
    int m_openTop = 0;
    int m_xPosition = 0;
    int m_closedOffset = 0;
    int m_buttonDistance = 0;
    QPixmap m_frame;
    QPixmap m_maskSource;
    QBitmap m_mask;
    QUrl m_url;
};
