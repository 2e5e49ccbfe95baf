#pragma once

#include "rowhoverwidget.h"

class cChannel;

// The hover panel of a station row and of the main panel's option button while a station
// plays: details, favourite, category, timer, homepage and recommendation. Own stations have
// no favourite toggle (it would act on the catalogue station of the same number).
class ChannelHoverWidget : public RowHoverWidget
{
    Q_OBJECT
public:
    ChannelHoverWidget(int row, QWidget* parent);

    void open() override;
    // stationId: the row id (own stations carry the 1000000 offset).
    void setup(int x, int y, int pictureId, int secondPictureId, int stationId) override;

    cChannel* channel() const { return m_channel; }
    Label* favoriteLabel() const { return m_favorite; }

public slots:
    void slotToggleFavorites();
    void slotAddCategory();
    void slotDetailView();
    void slotOpenWebSite();
    void slotRecommendStation();
    void slotTimer();

private:
    void updateFavoriteLabel();

    cChannel* m_channel = nullptr;
    int m_stationId = -1;
    Label* m_favorite = nullptr;
};
