#pragma once

#include "apppaths.h"
#include "database.h"
#include "optionshost.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "proxypassword.h"
#include "settingspage.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QStringList>
#include <QWidget>

// What the settings page tests share: the shell's side played by the test, and counted writes.
namespace SettingsFixture
{
// The shell: the encoder check answers as told, the password is kept for this run only and
// every stored password is noted; autostart uses the real desktop entry (in the test's home).
class Host : public OptionsHost
{
public:
    bool lamePresent = true;
    int lameQuestions = 0;
    QStringList passwords;

    bool checkLameEncDll() override
    {
        ++lameQuestions;
        return lamePresent;
    }
    void storeProxyPassword(const QString& password) override
    {
        passwords.append(password);
        OptionsHost::storeProxyPassword(password);
    }
};

// Program folder, database and default skin; false when one failed.
inline bool setUp(QWidget& window, const QString& playerName = QStringLiteral("testplayer"))
{
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
        playerName, QStringLiteral("[web]\nhost=web.test.invalid\n")));
    if (!Database::instance()->isOpen())
        return false;
    SkinFixture::load(QStringLiteral("default"));
    if (!installProgramTexts())
        return false;
    window.resize(780, 560);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

inline QString stored(const QString& key, bool enciphered)
{
    return Database::instance()->getSysVal(key, enciphered);
}

inline bool exists(const QString& key)
{
    return !SqlTest::rows(QString("select value from sys_val where key = '%1'").arg(key)).isEmpty();
}

inline void forget(const QStringList& keys)
{
    for (const QString& key : keys)
        SqlTest::exec("delete from sys_val where key = ?", {key});
    DbCore::instance()->forgetCachedSettings();
}

// Counts the writes of one settings key while it lives.
class WriteCounter
{
public:
    explicit WriteCounter(const QString& key)
    {
        SqlTest::rows("create temp table if not exists writes (n integer)");
        SqlTest::rows("delete from temp.writes");
        for (const char* event : {"update", "insert"})
            SqlTest::rows(QString("create temp trigger count_%1 after %1 on main.sys_val when "
                                  "new.key = '%2' begin insert into writes values (1); end")
                              .arg(QLatin1String(event), key));
    }
    ~WriteCounter()
    {
        SqlTest::rows("drop trigger temp.count_update");
        SqlTest::rows("drop trigger temp.count_insert");
    }
    int count() const { return SqlTest::value("select count(*) from temp.writes").toInt(); }
};

// The popups that tell of a failed write, removed.
inline int takeNotices(QWidget& window)
{
    const QList<PlayerPopup*> popups = window.findChildren<PlayerPopup*>();
    qDeleteAll(popups);
    return popups.size();
}
} // namespace SettingsFixture
