#pragma once

#include <QSlider>

// The loudness of the player, 0..100, painted from skin pictures 142 (track), 143 (filled
// part) and the knob 185. It reports to the playback controller and remembers its value in
// the enciphered setting "lastVolume" when it is destroyed.
class Volume : public QSlider
{
    Q_OBJECT
public:
    explicit Volume(QWidget* parent = nullptr, Qt::Orientation orientation = Qt::Horizontal);
    ~Volume() override;

    // The value the stored setting gives: 70 when it is empty, 0 when it is not a number.
    static int storedVolume();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setValueAt(int x);
};
