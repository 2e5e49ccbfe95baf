#pragma once

#include "label.h"

#include <QPixmap>

// Display line whose text scrolls sideways, 1 px every 80 ms, when it is wider than the label;
// " *** " separates the end of the text from its start.
class ScrollLabel : public Label
{
    Q_OBJECT
public:
    explicit ScrollLabel(QWidget* parent = nullptr);

    // The text as set, without the separator added for scrolling.
    QString text() const { return m_text; }
    // The text as drawn: with the separator when it scrolls.
    QString shownText() const { return m_shown; }
    bool isScrolling() const { return m_timerId != 0; }

public slots:
    void setText(const QString& text) override;
    void setIcon(int pictureId, int y, int x, int gap, int interval) override;
    void removeIcon() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void stopTimer();
    void startTimer();

    QPixmap m_view;
    QPixmap m_strip;
    int m_offset = 0;
    int m_timerId = 0;
    QString m_text;
    QString m_shown;
};
