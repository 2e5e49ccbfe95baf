#pragma once

#include "button.h"

// On/off button of any width: left end, stretched middle, right end and a centred icon, each a
// five-frame strip drawn in the frame of the button's state. Picture id 0 leaves a piece out.
class StretchButton : public Button
{
    Q_OBJECT
public:
    explicit StretchButton(QWidget* parent = nullptr);
    StretchButton(int pictureId, QWidget* parent = nullptr);

    void setPictures(int left, int middle, int right, int icon);
    int leftPicture() const { return m_left; }
    int middlePicture() const { return m_middle; }
    int rightPicture() const { return m_right; }
    int iconPicture() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_left = 0;
    int m_middle = 0;
    int m_right = 0;
    int m_icon = 0;
};
