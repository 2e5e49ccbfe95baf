#pragma once

#include "apppaths.h"
#include "sqltesthelpers.h"

#include <QDateTime>
#include <QFile>

// Planned recordings in the test's database (the player's data folder of the test's program
// folder), and a player stand-in: a program "quillmere" in the program folder that counts its
// starts. A SingleInstance of the test under the player's name answers the probes.
namespace TimerFixture
{
inline QString datum(const QDateTime& time)
{
    return time.toString("yyyy-MM-ddTHH:mm:ss");
}

// A recording starting at now + startSecs; status 1 is planned.
inline void addRecording(qint64 startSecs, int durationSecs = 3600, int status = 1)
{
    SqlTest::exec("insert into pdb_sendungen (datum, dauer, status, sendung_name) values (?,?,?,?)",
                  {datum(QDateTime::currentDateTime().addSecs(startSecs)), durationSecs, status,
                   "Nachtkonzert"});
}

inline void clearRecordings()
{
    SqlTest::exec("delete from pdb_sendungen");
}

inline QString startsFile()
{
    return AppPaths::programFolder() + "starts.log";
}

inline void installPlayerStandIn()
{
    QFile script(AppPaths::programFolder() + "quillmere");
    if (script.open(QIODevice::WriteOnly))
        script.write("#!/bin/sh\necho \"$$\" >> \"$(dirname \"$0\")/starts.log\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
}

inline int playerStarts()
{
    QFile file(startsFile());
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
}
} // namespace TimerFixture
