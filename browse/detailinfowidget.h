#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class Label;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

// The information column of a detail page: a painted bar on the left, lines of text, up to two
// small icon buttons in the top right corner and, for stations and podcasts, five stars that
// show the average rating and take the listener's vote.
class DetailInfoWidget : public QWidget
{
    Q_OBJECT
public:
    // Item kinds that take votes.
    static constexpr int StationKind = 0;
    static constexpr int PodcastKind = 3;
    static constexpr int StarCount = 5;
    static constexpr int VoteTooltipFont = 27;

    explicit DetailInfoWidget(QWidget* parent = nullptr);

    // The station or podcast whose rating is shown; set before voting is switched on.
    void setId(int id) { m_id = id; }
    // Shows the stars of the item (and reads its rating again) or hides them.
    void setVoting(bool on, int kind);
    // One text line; a same-row line joins the row of the lines before it. Font 0 adds no line
    // (it still closes an open row) and returns null.
    Label* addInfoLine(int fontIndex, const QString& text, bool sameRow = false);
    void addSpacing(int height);
    // The small buttons in the top right corner; the owner connects their clicked().
    Label* addTopButton(const QString& toolTip, bool enabled);
    Label* addSecondButton(const QString& toolTip, bool enabled);
    // Removes every line and button the panel added.
    void clear();
    // The widget the vote tooltip opens on (the browse screen); the window without one.
    void setTooltipArea(QWidget* area) { m_tooltipArea = area; }

    bool votingOn() const { return m_votingOn; }
    int average() const { return m_average; }
    int voteCount() const { return m_voteCount; }
    int hoveredStars() const { return m_hoveredStars; }
    QRect starRect() const { return m_starRect; }
    // The star (1 to 5) under a point inside the star rectangle.
    int starAt(const QPoint& point) const;

signals:
    void leaveStartRect();
    void moveOverStar(const QPoint& point);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Label* addCornerButton(const QString& toolTip, bool enabled, int icon, int disabledIcon,
                           int iconX, int y);
    void buildBackground();
    void openVoteTooltip(const QPoint& pos);
    QWidget* tooltipArea() const;

    int m_toolTipState = -1;
    int m_hoveredStars = 0;
    bool m_votingOn = false;
    int m_voteCount = 0;
    int m_voteSum = 0;
    int m_average = 0;
    int m_id = 0;
    int m_starHeight = 0;
    int m_oneStarWidth = 0;
    QRect m_starRect;
    QPointer<QWidget> m_tooltipArea;
    QPixmap m_background;
    int m_kind = StationKind;
    QList<Label*> m_widgets;
    QVBoxLayout* m_infoLayout = nullptr;
    QHBoxLayout* m_openRow = nullptr;
};
