#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

// Animated picture: steps through the frames of a skin picture strip (or an own strip image)
// on a timer. A picture of one frame is shown still. The timer rests while the picture is hidden
// (also with its window minimised) and goes on where it stopped when it shows again.
class animPicture : public QWidget
{
    Q_OBJECT
public:
    explicit animPicture(QWidget* parent = nullptr);

    // Skin picture strip to animate; -1 prepares an own image for setImage.
    void setAnimation(int pictureId, int interval);
    void setImage(const QImage& image);
    void setHandCursor();

    int pictureId() const { return m_pictureId; }
    int frameCount() const { return m_frameCount; }
    int interval() const { return m_interval; }
    int currentFrame() const { return m_currentFrame; }
    bool isRunning() const { return m_timer.isActive(); }
    // Stop at the last frame instead of starting over.
    bool playOnce = false;

signals:
    void clicked();

public slots:
    void onTimer();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_pictureId = -1;
    int m_frameCount = 1;
    int m_interval = 0;
    int m_currentFrame = 0;
    bool m_animating = false; // has frames to step through
    bool m_hidden = false;    // hidden since it was last shown
    QTimer m_timer;
    QImage m_image;
};
