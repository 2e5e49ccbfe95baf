#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Takes over the favourites ("zavuziz.rdb") and own stations ("user_stations.rdb") of an older
// generation of the player into the current database. The old files are only read.
//
// The older data folder on Linux is "quillmere-Player" under the XDG config home, else under the
// XDG data home (beside the current "quillmere GmbH" data folder): the first of the two that
// holds one of the files.
class OldInstallImport
{
public:
    struct Counts {
        int imported = 0;
        int skipped = 0;
    };

    static constexpr const char* FavouritesFile = "zavuziz.rdb";
    static constexpr const char* StationsFile = "user_stations.rdb";

    // Kind 0: the older data folder (ending with "/"); empty when no older installation is found.
    static QString oldInstallPath(int kind);

    // The whole file; an unreadable or missing file gives an empty array (still true).
    static bool readFile(const QString& path, QByteArray& data);
    // The text between the first "<tag>" and the first "</tag>" of a record, unchanged; empty
    // when either is missing.
    static QString tagValue(const QString& record, const QString& tag);
    // Channel ids of a favourites file: little-endian 32-bit values; after a leading -1 only
    // every first value of a pair. A trailing partial value is ignored.
    static QList<int> favouriteIds(const QByteArray& data);
    // Records of an own-stations file: its Latin-1 text up to the first zero byte, split at
    // "<UDSe>"; only pieces holding "<N>" count.
    static QStringList stationRecords(const QByteArray& data);

    // Ids the catalogue does not know, and favourites already kept, are skipped.
    static Counts importFavorites(const QString& folder);
    // Records whose stream address is not http or https are skipped.
    static Counts importUserStations(const QString& folder);
};
