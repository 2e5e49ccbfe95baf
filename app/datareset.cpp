/*
 * Empties the listener's tables, drops settings, writes the defaults and then ends the process.
 * The database work runs straight through in resetListenerData(). The keyring comes last, because
 * its answer arrives later through the event loop and leads to endProcess(), directly or after a
 * message.
 */
#include "datareset.h"

#include "dbcore.h"
#include "keyring.h"
#include "log.h"
#include "logcategories.h"
#include "noticehost.h"
#include "sqlhelpers.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace
{
// This list has to be emptied before the default row is inserted, since pdb_recording_settings is
// in it: cleared afterwards, the table would lose that row again.
const char* const kClearedFirst[] = {
    "logos",
    "define_user_genre",
    "listen_time",
    "logging_data",
    "pdb_group_recording",
    "pdb_periodical_recording",
    "pdb_recording_settings",
};

const char* const kClearedThen[] = {
    "pdb_sendungen",
    "pdb_podcast_folgen",
    "pdb_podcasts",
    "rdb_favoriten",
    "rdb_recent_sender",
    "rdb_user_stations",
    "recording_time",
    "podcast_usage",
    "rel_sendungen_dateien",
    "relation_channel_user_genre",
    "relation_podcast_user_genre",
    "relation_sendung_user_genre",
    "relation_sendung_wishlist",
    "version_info",
};

// These are keys of sys_val, deleted one at a time. CFG_Internet_auth_pw is the old place of the
// proxy password: left there, it would be moved into the keyring again by ProxyKeyring::load() at
// the next start.
const char* const kDroppedSettings[] = {
    "skin",
    "EQ_BUTTON",
    "EQ_VALUES",
    "PODCAST_ORDNER",
    "PlayerMainWindowPosY",
    "PlayerMainWindowPosX",
    "PlayerMainWindowHeight",
    "PlayerMainWindowWidth",
    "ErsterStart",
    "AUFNAHME_ORDNER",
    "MyRecommendEmailAddress",
    "SystemTimeDiff",
    "PlayerId",
    "DB_Sendungen_Time_SKIN",
    "CFG_Internet_proxy_server",
    "CFG_Internet_proxy_port",
    "CFG_Internet_auth_user",
    "CFG_Internet_auth_pw",
    "NavigationViewOption",
    "DB_PodcastFolgen_Time",
    "DB_Podcast_Time",
};

// SQL cannot bind a table name as a parameter, so the name is joined into the statement.
void clearTable(const char* table)
{
    // Table names come from the fixed lists above.
    Sql::exec(QStringLiteral("delete from ") + QLatin1String(table));
}

// Threads of the players and the update may still run: the process ends without running their
// destructors. Every statement has been committed.
void endProcess()
{
    // _Exit() does not flush the C streams, so buffered output is written out first.
    std::fflush(nullptr);
    std::_Exit(0);
}

// The proxy password lives in the keyring, not in the database: it goes too. The first of the
// keyring's answer and the end of the wait decides; where there is no keyring nothing holds it.
void removePasswordThenEnd(int waitMs)
{
    // The timer and the store's callback hold copies of decide; the shared flag makes them see the
    // same decision.
    auto decided = std::make_shared<bool>(false);
    const auto decide = [decided](bool answered, SecretStore::Status status) {
        // exchange() returns the old value: the first caller gets false and goes on, the second
        // gets true and stops. If the wait of 10000 ms runs out first, a late Ok ends here and the
        // message stays until it is closed.
        if (std::exchange(*decided, true))
            return;
        // The timer also passes Unavailable, but with answered false, so a timeout is not taken
        // for a missing keyring.
        if (answered &&
            (status == SecretStore::Status::Ok || status == SecretStore::Status::Unavailable)) {
            endProcess();
            return;
        }
        qCDebug(lcApp).noquote() << QStringLiteral(
            "db_cleanup: the keyring did not confirm the removal of the proxy password");
        const auto text = [](const char* key) {
            return QCoreApplication::translate("Player", key);
        };
        NoticeHost::question(NoticeHost::OverWindow, text("TEXT_POPUP_KEYRING_KEPT_TITEL"),
                             text("TEXT_POPUP_KEYRING_KEPT_TEXT"), {{1, text("TEXT_POPUP_OK")}},
                             [](int) { endProcess(); });
    };
    QTimer::singleShot(waitMs, qApp, [decide] { decide(false, SecretStore::Status::Unavailable); });
    SecretStore* store = SecretStore::instance();
    if (!store) {
        decide(true, SecretStore::Status::Unavailable);
        return;
    }
    // An empty value asks the store to remove the entry.
    store->write(QLatin1String(ProxyKeyring::kKey), QString(),
                 [decide](SecretStore::Status status) { decide(true, status); });
}
} // namespace

void resetListenerData(int keyringWaitMs)
{
    qCDebug(lcApp).noquote() << QStringLiteral("db_cleanup");
    for (const char* table : kClearedFirst)
        clearTable(table);
    Sql::exec("insert into pdb_recording_settings (sendungen_id,runterfahren,ende_verlaengern,"
              "aufnahme_format,format_setting,schneiden) values (0,0,0,0,4,0)");
    for (const char* table : kClearedThen)
        clearTable(table);
    for (const char* key : kDroppedSettings)
        Sql::exec("delete from sys_val where key=?", {QString::fromLatin1(key)});

    // The rows were deleted by SQL and not through DbCore, so its cached settings are forgotten
    // before the defaults are set.
    DbCore* db = DbCore::instance();
    db->forgetCachedSettings();
    db->setSysVal("CFG_General_Player_in_SystemTray", "0", false);
    db->setSysVal("CFG_General_Get_UpdateInfo", "1", false);
    Sql::exec("insert into rdb_recent_sender (id,position) values ('117','1')");
    db->setSysVal("NavigationView", "0|4", true);
    db->setSysVal("AktNavItem_0", "1", true);
    db->setSysVal("AktNavItem_15", "4", true);
    db->setSysVal("AktNavItem_11", "3", true);
    db->setSysVal("AktNavItem_6", "2", true);
    Sql::exec("vacuum;");

    // With a store present this returns before the process ends; the caller must let the event
    // loop run on.
    removePasswordThenEnd(keyringWaitMs);
}
