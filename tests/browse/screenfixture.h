#pragma once

#include "apppaths.h"
#include "database.h"
#include "playerview.h"
#include "skinatlas.h"
#include "skinentrypoints.h"
#include "skinfixture.h"
#include "testenv.h"
#include "windowhost.h"

#include <QSqlQuery>
#include <QWidget>

// The browse screen's tests: their own database in the test's home and a build of the skin.
namespace ScreenFixture
{

// Opens a fresh database under a program folder whose service host never resolves.
inline bool openDatabase()
{
    AppPaths::setProgramFolder(
        TestEnvironment::makeProgramFolder("testplayer", "[service]\nhost=service.test.invalid\n"));
    return Database::instance()->isOpen();
}

inline void clearSetting(const QString& key)
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral("delete from sys_val where key = ?"));
    query.addBindValue(key);
    query.exec();
    DbCore::instance()->forgetCachedSettings();
}

inline QString setting(const QString& key)
{
    return Database::instance()->getSysVal(key, true);
}

// The main window as the screen sees it: a window holding the skinned main panel.
class MainWindowDouble : public ::WindowHost
{
public:
    MainWindowDouble()
    {
        window.resize(800, 640);
        panel = new PlayerView(&window);
        SkinAtlas::instance()->entryPoints()->SetupElements(panel);
        panel->adjustToBackground();
        setInstance(this);
    }
    ~MainWindowDouble() override { setInstance(nullptr); }
    PlayerView* playerView() const override { return panel; }
    QWidget* mainWindow() const override { return const_cast<QWidget*>(&window); }

    QWidget window;
    PlayerView* panel;
};

} // namespace ScreenFixture
