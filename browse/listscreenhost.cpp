/*
 * Routes list queries, skin values and navigation text to the registered browse screen, and
 * answers with empty values while none is registered.
 */
#include "listscreenhost.h"

#include "playerview.h"
#include "windowhost.h"

ListScreenHost::~ListScreenHost() = default;

QString ListScreenHost::skinNaviValueOf(int group)
{
    ListScreenHost* host = instance();
    return host ? host->getSkinNaviValue(group) : QString();
}

QString ListScreenHost::skinValue(const QString& key)
{
    // Skin values come from the main window's player panel; a missing window or panel gives an
    // empty string.
    WindowHost* controls = WindowHost::instance();
    PlayerView* view = controls ? controls->playerView() : nullptr;
    return view ? view->getSkinValue(key) : QString();
}

QString ListScreenHost::skinValueOf(const QString& key)
{
    ListScreenHost* host = instance();
    return host ? host->skinValue(key) : QString();
}

QStringList ListScreenHost::navigationTextOf()
{
    ListScreenHost* host = instance();
    return host ? host->navigationText() : QStringList();
}
