#pragma once

#include <QObject>
#include <QPointer>

class QTimeLine;
class QWidget;

// Fades a widget's opacity in or out over 500 ms: a window's own opacity, or for a widget inside
// a window (a dialog's veil) an opacity effect. Owned through its Qt parent (the widget that
// uses it); the target only names the widget whose opacity changes.
class Fader : public QObject
{
    Q_OBJECT
public:
    static constexpr int Duration = 500;

    explicit Fader(QWidget* target, QObject* parent = nullptr);

    // Opacity 0 at once, then up to 1.
    void fadeIn();
    // Opacity down to 0; FadeOutFinished() at the end.
    void fadeOut();
    // A fade-in followed by a fade-out; at its end the target is closed and the fader goes.
    void fadeInOut();

    bool isFadingOut() const { return m_fadingOut; }
    bool isRunning() const;
    // The target's opacity as last set.
    qreal opacity() const { return m_opacity; }

public slots:
    void timeInterval(qreal value);
    void timeFinished();

signals:
    void FadeOutFinished();

private:
    void start(bool fadingOut);
    void setOpacity(qreal opacity);

    QTimeLine* m_timeLine;
    QPointer<QWidget> m_target;
    bool m_fadingOut = false;
    qreal m_opacity = 1.0;
    int m_fadeInOut = 0;
};
