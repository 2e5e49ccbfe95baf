#pragma once

#include <QList>
#include <QWidget>

class Label;
class QHBoxLayout;
class animPicture;

// The status line of a detail page: animated status icons followed by status texts. The owner
// refills it for every item.
class DetailStatusWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DetailStatusWidget(QWidget* parent = nullptr);
    ~DetailStatusWidget() override;

    void addStatusIcon(int pictureId);
    // An empty text adds nothing.
    void addStatusLine(const QString& text);
    void clear();

    const QList<animPicture*>& icons() const { return m_icons; }
    const QList<Label*>& lines() const { return m_lines; }

private:
    void makeRows();

    QList<animPicture*> m_icons;
    QList<Label*> m_lines;
    QHBoxLayout* m_main = nullptr;
    QHBoxLayout* m_iconRow = nullptr;
    QHBoxLayout* m_lineRow = nullptr;
};
