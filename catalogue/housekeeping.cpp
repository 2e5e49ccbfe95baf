// Housekeeping writers of Database: module versions, podcast usage.
#include "database.h"

#include "dbtransaction.h"
#include "sqlhelpers.h"

bool Database::writeVersionInfo(const VersionInfo& info, int status, const QString& downloadUrl,
                                const QString& infoUrl, const QString& infoSize)
{
    DbTransaction transaction;
    // The module id comes from the skin plug-in as well: bound, never part of the statement.
    const bool ok =
        Sql::exec("delete from version_info where modul=?", {info.moduleId}) &&
        Sql::exec("insert into version_info (modul,version,status,download_url,info_url,"
                  "info_size) values (?,?,?,?,?,?)",
                  {info.moduleId, info.version, status, downloadUrl, infoUrl, infoSize});
    return ok && transaction.commit();
}

bool Database::addPodcastUsage(int podcastId)
{
    return Sql::exec("insert into podcast_usage (podcast_id) values(?)", {podcastId});
}
