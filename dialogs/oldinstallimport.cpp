/*
 * Finds the data folder of an older installation and copies its favourites and own stations into
 * the current database. Both imports follow the same path: readFile() loads the bytes, a parser
 * (favouriteIds() or stationRecords()) turns them into a list, and a prepared insert runs once for
 * each entry that passes its check. A missing file needs no special handling, since it yields an
 * empty list and both counts stay 0. A rejected row is counted as skipped and the loop goes on.
 */
#include "oldinstallimport.h"

#include "browsedialogs.h"
#include "database.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <QtEndian>

namespace
{
const QString kOldFolderName = QStringLiteral("quillmere-Player");
constexpr qint32 kPairMarker = -1;

QString underFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + QLatin1Char('/') + kOldFolderName +
           QLatin1Char('/');
}
} // namespace

QString OldInstallImport::oldInstallPath(int kind)
{
    if (kind != 0)
        return QString();
    for (const auto location :
         {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericDataLocation}) {
        // Either file is enough, and the config location is tried first, so it wins when both
        // folders qualify.
        const QString folder = underFolder(location);
        const QDir dir(folder);
        if (dir.exists(QLatin1String(FavouritesFile)) || dir.exists(QLatin1String(StationsFile)))
            return folder;
    }
    return QString();
}

bool OldInstallImport::readFile(const QString& path, QByteArray& data)
{
    data.clear();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    return true;
}

QString OldInstallImport::tagValue(const QString& record, const QString& tag)
{
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const int start = record.indexOf(open);
    const int end = record.indexOf(close);
    // The closing tag is searched from the start of the record too, so it may lie before the
    // opening one; the last test keeps the length below from going negative. For "<N>Jazz</N>"
    // start is 0 and end 7, so four characters from position 3 are returned.
    if (start < 0 || end < 0 || end < start + open.size())
        return QString();
    return record.mid(start + open.size(), end - start - open.size());
}

QList<int> OldInstallImport::favouriteIds(const QByteArray& data)
{
    QList<int> values;
    // Ten bytes give two values: offset 8 would need 12 bytes.
    for (int offset = 0; offset + 4 <= data.size(); offset += 4)
        values.append(qFromLittleEndian<qint32>(data.constData() + offset));
    if (values.isEmpty() || values.first() != kPairMarker)
        return values;
    QList<int> ids;
    // With -1, 5, 9, 6, 9 the loop visits indexes 1 and 3 and returns 5 and 6.
    for (int i = 1; i < values.size(); i += 2)
        ids.append(values.at(i));
    return ids;
}

QStringList OldInstallImport::stationRecords(const QByteArray& data)
{
    const int end = data.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? data : data.left(end));
    QStringList records;
    for (const QString& piece : text.split(QStringLiteral("<UDSe>")))
        if (piece.contains(QLatin1String("<N>")))
            records.append(piece);
    return records;
}

OldInstallImport::Counts OldInstallImport::importFavorites(const QString& folder)
{
    QByteArray data;
    readFile(folder + QLatin1String(FavouritesFile), data);
    Counts counts;
    QSqlQuery known(Database::instance()->connection());
    QSqlQuery insert(Database::instance()->connection());
    known.prepare(QStringLiteral("SELECT id FROM rdb_channels where id = ?"));
    insert.prepare(QStringLiteral("insert INTO rdb_favoriten (id) values(?)"));
    for (const int id : favouriteIds(data)) {
        known.addBindValue(id);
        const bool exists = known.exec() && known.next();
        // Ends the select before the insert runs; the prepared statement stays usable for the next
        // id.
        known.finish();
        if (!exists) {
            ++counts.skipped;
            continue;
        }
        insert.addBindValue(id);
        if (insert.exec())
            ++counts.imported;
        else
            ++counts.skipped; // a favourite already
    }
    return counts;
}

OldInstallImport::Counts OldInstallImport::importUserStations(const QString& folder)
{
    QByteArray data;
    readFile(folder + QLatin1String(StationsFile), data);
    Counts counts;
    QSqlQuery insert(Database::instance()->connection());
    insert.prepare(
        QStringLiteral("insert into rdb_user_stations "
                       "(name,homepage,genre_id,format_id,stream_url) values(?,?,?,?,?)"));
    for (const QString& record : stationRecords(data)) {
        const QString streamUrl = tagValue(record, QStringLiteral("US"));
        // Checked before anything is bound: values bound without an exec() would stay queued and
        // shift those of the next record.
        if (!BrowseDialogForm::isWebAddress(streamUrl)) {
            ++counts.skipped;
            continue;
        }
        // Values are bound by position, so this order must match the column list of the statement.
        insert.addBindValue(tagValue(record, QStringLiteral("N")));
        insert.addBindValue(tagValue(record, QStringLiteral("UH")));
        // A missing or non-numeric genre or format is stored as 0.
        insert.addBindValue(tagValue(record, QStringLiteral("K")).toInt());
        insert.addBindValue(tagValue(record, QStringLiteral("F")).toInt());
        insert.addBindValue(streamUrl);
        if (insert.exec())
            ++counts.imported;
        else
            ++counts.skipped;
    }
    return counts;
}
