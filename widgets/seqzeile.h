#pragma once

#include <QWidget>

class Label;
class QHBoxLayout;

// One clickable row of the sequence panel: a title elided to the row's width and a text at
// the right, such as a date.
class SeqZeile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int ClickDelayMs = 100;
    static constexpr int RowFont = 22;

    explicit SeqZeile(QWidget* parent = nullptr);

    void setId(int id) { m_id = id; }
    int id() const { return m_id; }
    void setText(const QString& title, const QString& right);
    void setEnabled(bool enabled);
    bool isRowEnabled() const { return m_enabled; }
    Label* title() const { return m_title; }
    Label* rightText() const { return m_rightText; }
    // Whether the row shows its highlight: the mouse over a label of an enabled row.
    bool isHighlighted() const;

signals:
    void clicked(int id = 0);

public slots:
    void onClicked();
    void SendClicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_id = 0;
    bool m_enabled = true;
    Label* m_title;
    Label* m_rightText;
    QHBoxLayout* m_layout;
};
