#pragma once

#include <QSlider>

// A plain progress bar painted from a track picture and a fill picture of the skin.
class progress : public QSlider
{
    Q_OBJECT
public:
    progress(int trackPicture, int fillPicture, QWidget* parent = nullptr,
             Qt::Orientation orientation = Qt::Horizontal);

public slots:
    void OnTimeChanged(int position, int duration);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_trackPicture;
    int m_fillPicture;
    int m_trackWidth;
    int m_trackHeight;
};
