#pragma once

#include "podcastfolge.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

struct PodcastFeed;
class Transfer;

// One podcast: a row of pdb_podcasts with its episodes (newest first). It refreshes itself from
// its RSS feed, starts the automatic downloads of a subscribed podcast, toggles the subscription
// and takes the listener's rating. Podcasts the listener adds by feed address get ids above
// 1000000 and live only in the local database. Cached records live on the GUI thread, where
// their requests run.
class cPodcast : public QObject
{
    Q_OBJECT

public:
    static constexpr int kOwnIdBase = 1000000;
    // Feed bodies are limited to this many bytes.
    static constexpr qint64 kFeedLimit = 3000000;

    cPodcast();
    ~cPodcast() override;

    // Reads the row; false (nothing changed) when there is none.
    bool load(int id);
    // Updates the row, or stores a new own podcast under the next free id above 1000000; with
    // withFolgen every listed episode too. True when every statement succeeded.
    bool save(bool withFolgen);
    // Starts the feed refresh; ignored while one runs. Ends in podcastsInserted() or
    // podcastsFaild().
    void update();
    bool isUpdating() const { return m_feedRequest != nullptr; }
    // Reads the feed text into the row and stores its new episodes, all in one unit of work:
    // a feed that cannot be read writes nothing. Episodes already stored for this podcast keep
    // their file, heard flag and download state (their feed fields are read again); an
    // enclosure stored for another podcast is left to it. Then the list is reloaded and, for a
    // subscribed podcast, the automatic downloads start.
    bool parseFeed(const QString& text);
    void setParseError(int line, int column, const QString& message);

    // Adds the listener's rating once per run and reports it to the service; always true.
    bool rate(int rating);

    void loadFolgen();
    void loadFolgenIfNeeded();
    QList<cPodcastFolge*> getFolgen() const { return m_folgen; }
    // Marks the episode at index heard.
    void setFolgeGehoert(int index);
    int getFolgenCount();
    bool hasUnheardEpisodes();
    void resetUnheardCount() { m_unheardCount = -1; }

    QString getGenreNames();
    QString getSpracheName() const;
    // Appends the ids of a comma list.
    void setGenreIds(const QString& commaList);
    QList<int> getGenreIds() const { return m_genreIds; }

    // The episodes' files (or their addresses while not downloaded) in list order; the titles
    // go to getPlayListTitles().
    QStringList buildPlayList();
    QStringList getPlayListTitles() const { return m_playListTitles; }

    // Starts the refresh of every subscribed podcast on the GUI thread; callable from any
    // thread (the catalogue update calls it when it has finished).
    static void updateSubscribed();

    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    int getChannelId() const { return m_channelId; }
    void setChannelId(int id) { m_channelId = id; }
    QString getUrl() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    QString getHomepage() const { return m_homepage; }
    void setHomepage(const QString& url) { m_homepage = url; }
    QString getTitel() const { return m_titel; }
    void setTitel(const QString& text) { m_titel = text; }
    QString getDescription() const { return m_description; }
    void setDescription(const QString& text) { m_description = text; }
    // The logo address, or "DEF_IMAGE_NO_GENRE" without one.
    QString getLogo() const;
    void setLogo(const QString& url) { m_logo = url; }
    QString getAutor() const { return m_autor; }
    void setAutor(const QString& text) { m_autor = text; }
    int getSpracheId() const { return m_spracheId; }
    void setSpracheId(int id) { m_spracheId = id; }
    QString getCreationTime() const { return m_creationtime; }
    void setCreationTime(const QString& text) { m_creationtime = text; }
    int getRatingCount() const { return m_ratingcount; }
    void setRatingCount(int value) { m_ratingcount = value; }
    int getRatingSum() const { return m_ratingsum; }
    void setRatingSum(int value) { m_ratingsum = value; }
    int getPodcastStatus() const { return m_podcastStatus; }
    void setPodcastStatus(int status) { m_podcastStatus = status; }
    QString getZuletztAktualisiert() const { return m_zuletztAktualisiert; }
    void setZuletztAktualisiert(const QString& text) { m_zuletztAktualisiert = text; }
    int getParseErrorLine() const { return m_errorLine; }
    int getParseErrorColumn() const { return m_errorColumn; }
    QString getParseErrorMessage() const { return m_errorMessage; }
    // Whether the podcast's list row shows all its episodes; false when loaded.
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }
    // Whether an episode list has asked for a feed fetch of this podcast.
    bool isFetchRequested() const { return m_fetchRequested; }
    void setFetchRequested() { m_fetchRequested = true; }

Q_SIGNALS:
    void podcastsInserted();
    void podcastsFaild();
    // An episode's download started, reported progress or ended.
    void folgeChanged(cPodcastFolge* folge);

public Q_SLOTS:
    void ReceivedData();
    // Subscribes (and refreshes), or unsubscribes after asking whether the downloaded files go;
    // an own podcast is removed with its episodes when unsubscribed.
    void ToggleAbo();

private:
    // Stores the feed's podcast and episodes; episodesWritten tells whether an episode row was
    // written.
    bool storeFeed(const PodcastFeed& feed, bool* episodesWritten);
    void startAutomaticDownloads();
    void finishUnsubscribe(int answer);
    void finishToggle(bool unsubscribed);
    void failLater(const QString& reason);

    int m_id = 0;
    int m_folgenCount = -1;
    int m_channelId = 0;
    QString m_url;
    QString m_homepage;
    QString m_titel;
    QString m_description;
    QString m_logo;
    QString m_autor;
    int m_spracheId = 0;
    QString m_creationtime;
    bool m_folgenNotLoaded = true;
    int m_ratingcount = 0; // sum of the rating values
    int m_ratingsum = 0;   // number of ratings
    QString m_genreNames;
    QList<int> m_genreIds;
    QList<cPodcastFolge*> m_folgen; // children of this object
    int m_podcastStatus = 0;
    QString m_zuletztAktualisiert;
    std::unique_ptr<Transfer> m_feedRequest;
    int m_errorLine = 0;
    int m_errorColumn = 0;
    QString m_errorMessage;
    QStringList m_playListSources;
    QStringList m_playListTitles;
    int m_unheardCount = -1;
    bool m_expanded = false;
    bool m_fetchRequested = false;
    // Per enclosure address, the hash of the feed description whose plain text this podcast
    // stored last; a refresh converts and writes only descriptions that changed.
    QHash<QString, size_t> m_storedDescriptions;
};
