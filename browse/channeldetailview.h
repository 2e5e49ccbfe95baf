#pragma once

#include "detailview.h"
#include "label.h"

#include <QPointer>

#include <memory>

class cChannel;
class cUserDefinedStation;

// The detail page of one station: name, description and logo, genres, country, languages and
// type, the rating stars of catalogue stations, and the station's actions (listen, favourite,
// categories, recording timer; for own stations delete and edit; home page and recommendation).
// Own stations are known by their record id + kUserStationOffset.
class ChannelDetailView : public DetailView
{
    Q_OBJECT
public:
    // Function pictures.
    // Skin fonts of the info lines.
    static constexpr int GenreFont = 52;
    static constexpr int InfoFont = 53;

    explicit ChannelDetailView(QWidget* parent = nullptr);
    ~ChannelDetailView() override;

    // The station shown; null until SetId found one.
    cChannel* channel() const { return m_channel; }
    // The id dialogs and the player take: the catalogue id, or an own station's record id +
    // kUserStationOffset; 0 without a station.
    int stationId() const;
    Label* homeButton() const { return m_homeButton; }
    Label* recommendButton() const { return m_recommendButton; }

public slots:
    // Shows station id; an id without a record leaves the page as it was.
    void SetId(int id, int second) override;
    void slotPlayChannel();
    void slotAddToFavorites();
    void slotAddToCategory();
    void slotRecording();
    void slotDeleteChannel();
    void slotPreferences();
    void slotRecommend();
    void slotGoHome();

private:
    // Tells whether the own station went, and shows the list when it did.
    void reportDeleted(bool removed);
    void fillContent();
    void fillInfo();
    void fillFunctions();

    // A catalogue station from the record cache, or m_ownStation.
    cChannel* m_channel = nullptr;
    // Own stations are read anew for every SetId so that edits and deletes show at once.
    std::unique_ptr<cUserDefinedStation> m_ownStation;
    QPointer<Label> m_homeButton;
    QPointer<Label> m_recommendButton;
};
