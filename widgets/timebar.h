#pragma once

#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QSlider>
#include <QString>

#include <optional>

// The playing position of the main panel: range 0..duration in seconds, painted from skin
// pictures 187 (track), 186 (played part) and 240 (disabled). A press asks to seek with
// MoveToTime(); the bar itself moves only with the reported time, except while the knob is
// dragged: it then follows the pointer and the release asks to seek there.
class PlayerControl;
class TooltipPopup;

class Timebar : public QSlider
{
    Q_OBJECT
public:
    explicit Timebar(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);

    // The controller whose playing position the bar follows while active (queued).
    void setTimeSource(PlayerControl* source);
    // True follows the time source and enables the bar; false disables it.
    void setActive(bool active);
    bool isFollowingTime() const { return static_cast<bool>(m_timeConnection); }
    bool tooltipShown() const { return m_tooltipShown; }
    // The time tooltip while the mouse moves over the bar, else null.
    TooltipPopup* tooltip() const;

    // Seconds as "HH:mm:ss".
    static QString timeText(int seconds);
    // The second a point x of the bar stands for.
    int secondsAt(int x) const;

signals:
    void MoveToTime(int seconds);
    void leaveTimeBar();
    void moveOverTimeBar(QPoint position);

public slots:
    void OnTimeChanged(int position, int duration);
    void slotToolTipVisible();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followTime();
    void stopFollowing();
    // Takes the mouse and shows as enabled, or not.
    void setUsable(bool usable);
    void updateTooltip(QPoint position);
    void closeTooltip();

    QPointer<PlayerControl> m_timeSource;
    QMetaObject::Connection m_timeConnection;
    QPointer<TooltipPopup> m_tooltip;
    bool m_tooltipShown = false;
    // Pressed at this point and not released yet; dragged once the pointer left it.
    std::optional<QPoint> m_pressedAt;
    bool m_dragged = false;
    // The source reported its length: before that a press would seek to the start.
    bool m_lengthKnown = false;
};
