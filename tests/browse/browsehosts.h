#pragma once

#include "apppaths.h"
#include "database.h"
#include "filtermanager.h"
#include "testenv.h"

#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QStringList>

// Opens the test's own database (the list pipeline reaches it through Database).
inline bool openTestDatabase()
{
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", "[service]\nhost=service.test.invalid\n"));
    return Database::instance()->isOpen();
}

// The browse screen as the list pipeline sees it: records the panels it is asked to show.
class RecordingBrowseHost : public ListScreenHost
{
public:
    RecordingBrowseHost() { setInstance(this); }
    ~RecordingBrowseHost() override { setInstance(nullptr); }

    QString getSkinNaviValue(int) override { return {}; }
    QStringList navigationText() override { return {}; }
    void showEmptyListPopup(int group) override { panels.append({"empty", group}); }
    void showFirstHelp(int group) override { panels.append({"help", group}); }
    void hideEmptyListPopup() override { ++hidden; }
    ListModel* currentResultModel() override { return list; }

    QList<QPair<QString, int>> panels;
    int hidden = 0;
    ListModel* list = nullptr;
};

// Sets the broadcast table to hold a planned broadcast and a recorded one, or not.
inline void setRecordingState(bool planned, bool recorded)
{
    QSqlQuery query(Database::instance()->connection());
    query.exec("delete from pdb_sendungen");
    if (planned)
        query.exec("insert into pdb_sendungen (channel_id,status) values (1,1)");
    if (recorded)
        query.exec("insert into pdb_sendungen (channel_id,status) values (1,2)");
}
