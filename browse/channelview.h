#pragma once

#include "abstractlistview.h"

#include <QPointer>

class PlayerControl;

// The station lists: a click plays the station, the stars of a catalogue station take a vote
// once their tooltip has appeared, the hover button opens the station's hover panel.
class ChannelView : public AbstractListView
{
    Q_OBJECT
public:
    explicit ChannelView(QWidget* parent = nullptr);

    // The controller that plays a clicked station and whose playing station the rows mark (set
    // after the view's ChannelDelegate).
    void setPlayerControl(PlayerControl* control);

    bool isExpanded(const QModelIndex&) const override { return false; }

public slots:
    void handleLineClicked(const QModelIndex& index) override;

protected:
    void hoverStars(QMouseEvent* event, const QRect& stars, int id) override;
    void voteStars(int id, int stars) override;
    void showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                         AbstractListView* view) override;

private:
    QPointer<PlayerControl> m_control;
    QMetaObject::Connection m_playingConnection;
};
