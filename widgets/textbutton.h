#pragma once

#include "button.h"

// Button with a caption centred in a skin font; reports its own button id instead of the
// picture id. A caption too wide for the button is shortened with an ellipsis once and kept so.
class TextButton : public Button
{
    Q_OBJECT
public:
    TextButton(int buttonId, int pictureId, QWidget* parent = nullptr);

    int buttonId() const { return m_buttonId; }
    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    int fontIndex() const { return m_fontIndex; }
    void setFontIndex(int index);

protected:
    int clickId() const override { return m_buttonId; }
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_buttonId;
    QString m_caption;
    int m_fontIndex = -1;
};
