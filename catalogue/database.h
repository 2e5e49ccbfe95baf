#pragma once

#include "dbcore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

#include <functional>

class cChannel;
class cPodcast;
class cPodcastFolge;
class cSendung;
class DefineRecord;
class RatingRecord;
class StationRecord;
class StreamRecord;
class TopsenderRecord;

// Version of a module (the player, the loaded skin) as stored in version_info.
// Defined alike in the skin contract and the database header, which one unit may both include.
#ifndef QL_VERSION_INFO_DEFINED
#define QL_VERSION_INFO_DEFINED
struct VersionInfo {
    QString version;
    QString moduleId;
    QString name; // not stored
};
#endif

// The program's data store as the records see it: the storage core's file, connections and
// settings, the record caches, the merges and writers, the ratings given in this run and the
// signals by which data changes reach the rest of the program.
//
// Every thread gets its own connection to the file (connection()); the object itself lives on
// the thread of the application object.
class Database : public QObject
{
    Q_OBJECT

public:
    static Database* instance();

    // The file, this thread's connection and the settings store (table sys_val) of the storage
    // core.
    QSqlDatabase connection() { return DbCore::instance()->connection(); }
    bool isOpen() const { return DbCore::instance()->isOpen(); }
    QString fileName() const { return DbCore::instance()->fileName(); }
    QString lastError() const { return DbCore::instance()->lastError(); }
    QString getSysVal(const QString& key, bool enciphered)
    {
        return DbCore::instance()->getSysVal(key, enciphered);
    }
    bool getSysValBool(const QString& key) { return DbCore::instance()->getSysValBool(key); }
    bool setSysVal(const QString& key, const QString& value, bool enciphered)
    {
        return DbCore::instance()->setSysVal(key, value, enciphered);
    }
    void setSysValBool(const QString& key, bool value)
    {
        DbCore::instance()->setSysValBool(key, value);
    }
    QString getSysValLegacy(const QString& key, bool enciphered)
    {
        return DbCore::instance()->getSysValLegacy(key, enciphered);
    }

    // Record caches. A record is loaded on first request, lives on the thread of the
    // application object and is never deleted.
    // Own stations are cached under their row id + 1000000.
    cChannel* getChannel(int id);
    // With noCache a record that is not cached yet is loaded but not cached: the caller owns it.
    cSendung* getSendung(int id, bool noCache = false);
    // Drops the broadcast from the cache (the object stays alive); the count removed.
    int removeSendung(int id);
    // Podcasts, cached on the thread of the application object; findPodcast never loads.
    cPodcast* getPodcast(int id);
    cPodcast* findPodcast(int id);

    // Housekeeping and the programme guide. Each writer runs
    // in one transaction and reports false, with nothing changed, when a statement failed.
    // Replaces the module's row of version_info.
    bool writeVersionInfo(const VersionInfo& info, int status, const QString& downloadUrl,
                          const QString& infoUrl, const QString& infoSize);
    // Counts one use of a podcast for the usage report.
    bool addPodcastUsage(int podcastId);
    // Removes programme entries and planned recordings that ended before now (the current
    // local time when invalid), with their settings, group and wish-list rows, and drops them
    // from the record cache. The visible list is asked to rebuild. Unlike the other writers it
    // works in short steps, each a transaction of whole broadcasts, and pauses between them, so
    // that the other threads' writes wait at most about 0.1 s; stopRequested is asked between
    // the steps. False when a statement failed or the stop came first (the steps done stay).
    bool purgeOldSendungen(const QDateTime& now = QDateTime(),
                           const std::function<bool()>& stopRequested = {});
    // Creates a regular recording (entry type 4, at most one per broadcast: an existing one is
    // returned), a series order (1, 2) or a wish list (3) tied to the broadcast; the row id, 0
    // on failure.
    int savePeriodicalRecording(int sendungenId, int eintragTyp, int sendungId, int anzahlTeil,
                                const QString& stichwort, int genreId);
    // Merges broadcasts of the programme feed into pdb_sendungen and, for an order (entry type
    // 1, 2 series, 3 wish list, with its row id), links them to it. Each record gets the id of
    // its row. The lists are refreshed after the debounce.
    bool writeSendungen(const QList<cSendung*>& sendungen, int eintragTyp, int orderId);

    // Catalogue writers, defined with the feed records. Each call is one
    // unit of work (a savepoint when another unit of this thread is open) and returns true only
    // when every statement succeeded; then its changes are committed, otherwise none of them
    // stay. A row whose insert is refused because its id is stored already is updated instead.
    // The writers read the records and leave them to the caller, except the rating writers.
    //
    // Define lists: rows by id; the relation text of an item (its children's ids, separated by
    // commas) replaces the item's relation rows where the list has a relation table.
    bool writeStationTypes(const QList<DefineRecord*>& list);
    bool writeLanguages(const QList<DefineRecord*>& list);
    bool writeStreamFormats(const QList<DefineRecord*>& list);
    bool writeGenres(const QList<DefineRecord*>& list);
    bool writeSendungGenres(const QList<DefineRecord*>& list);
    bool writePodcastGenres(const QList<DefineRecord*>& list);
    bool writeCountries(const QList<DefineRecord*>& list);
    // Station catalogue: first deletes the rows of the comma list of ids, then writes the
    // records. Every tenth record reports updateProgress(phase, percent), phase 0 stations,
    // 1 channels, 2 streams; no events of the thread run inside the merge. A channel's genre
    // and language links are rebuilt from the record; an existing channel keeps its ratings.
    bool writeStations(const QList<StationRecord*>& list, const QString& deletedIds);
    bool writeChannels(const QList<cChannel*>& list, const QString& deletedIds);
    bool writeStreams(const QList<StreamRecord*>& list, const QString& deletedIds);
    // Charts: the list replaces the stored chart (the station chart stored so far becomes the
    // previous one), and the placings (the first 100 per main genre, 0 for the whole chart) are
    // rebuilt. A repeated id keeps its first entry.
    bool writeTopStations(const QList<TopsenderRecord*>& list);
    // Places the stored station charts again: the requests of a start run side by side, so the
    // chart may arrive before the genres and channels it is placed against.
    bool placeTopStations();
    bool writeTopPodcasts(const QList<TopsenderRecord*>& list);
    // Ratings (sum and count) of the listed channels or podcasts; ids without a row change
    // nothing. Takes the records: every record is freed and the list emptied.
    bool writeChannelRatings(QList<RatingRecord*>& list);
    bool writePodcastRatings(QList<RatingRecord*>& list);
    // Podcast catalogue: new podcasts start unsubscribed; a stored one keeps its subscription
    // and ratings and gets its episode count again. Genre links are rebuilt from the records;
    // the podcasts of the comma list of deleted ids are removed.
    bool writePodcasts(const QList<cPodcast*>& list, const QString& deletedIds);
    // Episodes of the service: every episode of an unsubscribed podcast is marked heard, and
    // such a podcast keeps only its downloaded episodes and the last one delivered. An episode
    // whose address the podcast has stored already is not stored twice. The cached podcasts
    // count their unheard episodes again.
    bool writePodcastFolgen(const QList<cPodcastFolge*>& list);

    // Ids rated in this run; false when the id was rated before.
    bool addRatedChannel(int channelId);
    bool addRatedPodcast(int podcastId);

    void emitUpdateRecording() { Q_EMIT updateRecording(); }
    void emitEQ_SettingsChanged() { Q_EMIT EQ_SettingsChanged(); }

    // Debounce interval of prepareUpdateModels(); 5000 ms unless changed.
    void setModelRefreshInterval(int ms);

    ~Database() override;

Q_SIGNALS:
    void dataChanged();
    void updateProgress(int phase, int percent);
    void updateRecording();
    void EQ_SettingsChanged();
    // The list model of a group must rebuild its query (the list-group manager connects it).
    void groupModelRefreshRequested(int group);
    // The visible list must rebuild its query.
    void currentModelRefreshRequested();

public Q_SLOTS:
    // (Re)starts the debounce; may be called from any thread.
    void prepareUpdateModels();
    void slotUpdateModels();

private:
    Database();
    bool writeRatings(QList<RatingRecord*>& list, const QString& statement);

    mutable QMutex m_lock; // guards the lists below
    QList<int> m_ratedChannels;
    QList<int> m_ratedPodcasts;

    QTimer m_modelTimer;

    mutable QMutex m_recordLock; // guards the record caches; never held while a record loads
    QHash<int, cChannel*> m_channels;
    QHash<int, cSendung*> m_sendungen;
    QHash<int, cPodcast*> m_podcasts;
};
