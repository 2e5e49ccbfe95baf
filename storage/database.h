#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

class cChannel;
class cChannelPlayer;
class cSendung;

// Owner of the program's SQLite store "ql_db.db" in the user data folder: the schema, the
// sys_val settings with their cache, the registry of recording channel players, the ratings
// given in this run and the signals by which data changes reach the rest of the program.
//
// Every thread gets its own connection to the file (connection()); the object itself lives on
// the thread of the application object.
class Database : public QObject
{
    Q_OBJECT

public:
    static Database* instance();

    // This thread's connection, opened on first use and removed when the thread ends.
    QSqlDatabase connection();
    // True when the file was opened and its schema written.
    bool isOpen() const { return m_open; }
    // Full path of the database file.
    QString fileName() const { return m_fileName; }
    QString lastError() const;

    bool createTables();
    // Brings a file of an older schema version to the current one, step by step; each step
    // runs in its own transaction and stores the version it reached.
    bool migrate();

    // Settings store (table sys_val).
    QString getSysVal(const QString& key, bool enciphered);
    bool getSysValBool(const QString& key);
    bool setSysVal(const QString& key, const QString& value, bool enciphered);
    void setSysValBool(const QString& key, bool value);
    QString getSysValLegacy(const QString& key, bool enciphered);

    // Record caches, defined with the record classes (catalogue library). A record is loaded
    // on first request, lives on the thread of the application object and is never deleted.
    // Own stations are cached under their row id + 1000000.
    cChannel* getChannel(int id);
    // With noCache a record that is not cached yet is loaded but not cached: the caller owns it.
    cSendung* getSendung(int id, bool noCache = false);
    // Drops the broadcast from the cache (the object stays alive); the count removed.
    int removeSendung(int id);

    // Channel players of running recordings by broadcast id.
    cChannelPlayer* getChannelPlayer(int broadcastId) const;
    void insertChannelPlayer(int broadcastId, cChannelPlayer* player);
    int removeChannelPlayer(int broadcastId);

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
    bool openFile();

    QString m_fileName;
    QString m_connectionPrefix;
    bool m_open = false;
    QString m_openError;

    mutable QMutex m_lock; // guards the hashes and lists below
    QHash<int, cChannelPlayer*> m_recordingPlayers;
    QList<int> m_ratedChannels;
    QList<int> m_ratedPodcasts;
    QHash<QString, QString> m_settingsCache;

    QTimer m_modelTimer;

    mutable QMutex m_recordLock; // guards the record caches; never held while a record loads
    QHash<int, cChannel*> m_channels;
    QHash<int, cSendung*> m_sendungen;
};
