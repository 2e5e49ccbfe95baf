#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class StretchButton;

// A panel that opens upward out of a 15 px strip and lists clickable rows (the other
// broadcasts of a series, the episodes of a podcast). Subclasses fill it with addWidget(), end
// the list with a null row and may replace openMe().
class SeqWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StripHeight = 15;
    static constexpr int AnimationMs = 800;
    static constexpr int GrowLimit = 170;

    explicit SeqWidget(QWidget* parent = nullptr);

    // Places the strip at (x, y) with the given width; the open panel shares its bottom edge.
    void setStartGeometry(int x, int y, int width);
    // Adds a row; a null row ends the list.
    void addWidget(QWidget* row);
    void clear();

    QRect collapsedRect() const { return m_collapsedRect; }
    QRect openRect() const { return m_openRect; }
    int openHeight() const { return m_openHeight; }
    bool isOpen() const { return m_isOpen; }
    const QList<QWidget*>& rows() const { return m_rows; }
    StretchButton* headerButton() const { return m_headerButton; }
    QWidget* content() const { return m_content; }

public slots:
    virtual void openMe();
    void closeMe();
    void onClickWidget();
    void slotSetId(int id);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Widgets a subclass keeps beside the rows.
    QList<QWidget*> m_extraWidgets;

private:
    void animate(const QRect& from, const QRect& to);

    QRect m_collapsedRect;
    QRect m_openRect;
    QScrollArea* m_scrollArea;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    QList<QWidget*> m_rows;
    StretchButton* m_headerButton;
    int m_openHeight = 30;
    bool m_isOpen = false;
};
