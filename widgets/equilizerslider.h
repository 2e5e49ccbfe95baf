#pragma once

#include <QSlider>

// One vertical band of the equaliser, 0..360, painted from skin pictures 324 (track, also the
// slider's size) and 323 (filled part, rising from the bottom).
class equilizerSlider : public QSlider
{
    Q_OBJECT
public:
    explicit equilizerSlider(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Vertical);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setValueAt(int y);
};
