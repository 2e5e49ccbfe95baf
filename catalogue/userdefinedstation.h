#pragma once

#include "channel.h"

// A station the listener entered himself (a row of rdb_user_stations). Outside the record it
// is known by its row id plus kUserStationOffset; getId() holds the row id.
class cUserDefinedStation : public cChannel
{
public:
    cUserDefinedStation() = default;

    QString getGenreNames() const override;
    // One stream made from the station's URL.
    QList<const StreamRecord*> getStreams() const override;
    // Loads the row; false when it does not exist.
    bool load(int id) override;
    bool isFavorite() const override { return true; }
    void addToRecent() override;
    QString getDisplayName() const override { return m_name; }
    QString getStationTypeName() const override { return QString(); }
    QString getLogoUrlForGenre(const QString& genreId) const override;
    QString getLogoUrl() const override;
    QString getHomepage() const override { return m_homepage; }
    int getMainGenreId() const override;
    bool isUserDefined() const override { return true; }

    void setName(const QString& name) { m_name = name; }
    void setHomepage(const QString& homepage) { m_homepage = homepage; }
    QString getStreamUrl() const { return m_streamUrl; }
    void setStreamUrl(const QString& url) { m_streamUrl = url; }
    int getGenreId() const { return m_genreId; }
    void setGenreId(int id) { m_genreId = id; }
    int getFormatId() const { return m_formatId; }
    void setFormatId(int id) { m_formatId = id; }

    // Inserts a new station (its row id is then set) or updates its row.
    bool save();
    // Deletes the row and its recently played entry; the object stays alive.
    bool remove();

private:
    QString m_name;
    QString m_homepage;
    QString m_streamUrl;
    int m_formatId = 0;
    int m_genreId = 0;
};
