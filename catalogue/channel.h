#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

class StationRecord;
class StreamRecord;

// Own stations are known outside their record by their row id plus this offset.
inline constexpr int kUserStationOffset = 1000000;

// One radio channel of the catalogue: its row of rdb_channels with its station and streams,
// and the listener's actions on it (favourite, recently played, rating). Loaded records are
// handed out by Database::getChannel; the station feed also builds bare ones for the writer.
class cChannel
{
public:
    cChannel();
    virtual ~cChannel();
    cChannel(const cChannel&) = delete;
    cChannel& operator=(const cChannel&) = delete;

    // Genre names joined by " | ", cached once found.
    virtual QString getGenreNames() const;
    // Streams best quality first, never of format 1; loaded on first use.
    virtual QList<const StreamRecord*> getStreams() const;
    // Loads the channel's row and its station; false when the row does not exist.
    virtual bool load(int id);
    virtual bool isFavorite() const;
    // Moves the channel to the newest entry of the recently played list.
    virtual void addToRecent();
    // "Station - Channel", the station alone for a channel named "Live".
    virtual QString getDisplayName() const;
    // The display name as lists, lines and file names show it: plain text on one line (the
    // stored names are HTML fragments and stay as the catalogue sent them).
    QString getPlainDisplayName() const;
    virtual QString getStationTypeName() const;
    virtual QString getLogoUrlForGenre(const QString& genreId) const;
    virtual QString getLogoUrl() const;
    virtual QString getHomepage() const;
    // Main genre of the channel's genres; 0 when it has none.
    virtual int getMainGenreId() const;
    virtual bool isUserDefined() const { return false; }

    // Adds the channel to the favourites or removes it, and reports the change.
    void toggleFavorite();
    // Records one rating per channel and run; always true.
    bool rate(int rating);
    // Current and previous chart position within a main genre; 0 without placing.
    int getTopPlatzierung(int mainGenreId) const;
    int getLastTopPlatzierung(int mainGenreId) const;
    // Language names joined by " | ", cached once found.
    QString getSprachenNames() const;
    QString getLandName() const;

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    // Station id as the feed delivers it; loading reads the station record instead.
    int getStationId() const { return m_stationId; }
    void setStationId(int id) { m_stationId = id; }
    QString getName() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString& text) { m_description = text; }
    QString getDescriptionEn() const { return m_descriptionEn; }
    void setDescriptionEn(const QString& text) { m_descriptionEn = text; }
    QString getOnAirAnytime() const { return m_onAirAnytime; }
    void setOnAirAnytime(const QString& text) { m_onAirAnytime = text; }
    QString getCreationTime() const { return m_creationTime; }
    void setCreationTime(const QString& text) { m_creationTime = text; }
    QString getChangeTime() const { return m_changeTime; }
    void setChangeTime(const QString& text) { m_changeTime = text; }
    QString getMetaUrl() const { return m_metaUrl; }
    void setMetaUrl(const QString& url) { m_metaUrl = url; }
    // Comma lists of ids; each call appends to the list (empty parts skipped, non-numbers 0).
    void setGenreIds(const QString& ids);
    void setSprachenIds(const QString& ids);
    QList<int> getGenreIds() const { return m_genreIds; }
    QList<int> getSprachenIds() const { return m_sprachenIds; }
    // ratingsum counts the ratings, ratingcount adds up their values.
    int getRatingSum() const { return m_ratingSum; }
    int getRatingCount() const { return m_ratingCount; }
    // The station record; null until the channel was loaded.
    const StationRecord* getStation() const { return m_station.get(); }

protected:
    // Guards the lazily built members of the record, which several threads may ask for.
    mutable QMutex m_lazyLock;
    mutable std::vector<std::unique_ptr<StreamRecord>> m_streams;
    mutable bool m_streamsLoaded = false;

    // Placeholder picture of a genre on the image server.
    static QString placeholderLogoUrl(const QString& genreId);
    // Names of a statement's first column joined by " | ".
    static QString joinedNames(const QString& statement, int key);

private:
    int placing(const QString& statement, int mainGenreId) const;

    int m_id = 0;
    int m_stationId = 0;
    QString m_name;
    QString m_description;
    QString m_descriptionEn;
    QList<int> m_sprachenIds;
    QList<int> m_genreIds;
    mutable QString m_genreNames;
    mutable QString m_sprachenNames;
    QString m_creationTime;
    QString m_changeTime;
    QString m_onAirAnytime;
    int m_ratingCount = 0;
    int m_ratingSum = 0;
    QString m_metaUrl;
    std::unique_ptr<StationRecord> m_station;
    mutable int m_mainGenreId = 0;
};

// The most recently played channel or own station (from the record cache), or null.
cChannel* getLastRecentChannel();
