#pragma once

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>

class Label;

// A speech bubble with an HTML help text: a frameless translucent window beside a help
// button, placed by its opener in screen coordinates. It follows the main window's moves and
// deletes itself when closed.
class BubblePopup : public QWidget
{
    Q_OBJECT
public:
    // compact: skin font 39 and pictures 226-234, else font 38 and pictures 217-225.
    BubblePopup(bool compact, const QString& text, QWidget* parent, int width);

    QString html() const { return m_html; }
    Label* label() const { return m_label; }
    const QPixmap& background() const { return m_background; }

public slots:
    void onParentWindowMoved(const QPoint& pos);
    // Closes the bubble 5 ms later.
    void slotClosePopup();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap paintBackground() const;

    QString m_html;
    bool m_compact;
    QPixmap m_background;
    QPoint m_windowPos;
    bool m_windowKnown = false;
    int m_fontIndex;
    Label* m_label;
};
