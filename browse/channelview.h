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

    // The rows also mark the controller's playing station (set after the view's ChannelDelegate).
    void setPlayerControl(PlayerControl* control) override;

    bool isExpanded(const QModelIndex&) const override { return false; }

public slots:
    void handleLineClicked(const QModelIndex& index) override;
    bool playsRow(const QModelIndex& index) const override;

protected:
    void hoverStars(QMouseEvent* event, const QRect& stars, int id) override;
    void voteStars(int id, int stars) override;
    void showHoverWidget(const QRect& button, int id, const QModelIndex& index,
                         AbstractListView* view) override;

private:
    QMetaObject::Connection m_playingConnection;
};
