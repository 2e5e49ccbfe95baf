#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

// The skinned tooltip of sliders and list rows: a dark rounded box with one line of text in
// a skin font. It shows itself 500 ms after it is made unless it was closed before; it
// deletes itself when closed.
class TooltipPopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ShowDelayMs = 500;

    // (x, y) in the parent's coordinates.
    TooltipPopup(int x, int y, int fontIndex, const QString& text, QWidget* parent);

    void setText(const QString& text);
    QString text() const { return m_text; }
    bool isClosed() const { return m_closed; }

signals:
    void visible();

public slots:
    void slotCloseToolTip();
    void slotMoved(const QPoint& point);
    void show_up();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize textSize() const;

    QPoint m_pos;
    QString m_text;
    int m_fontIndex;
    bool m_closed = false;
};
