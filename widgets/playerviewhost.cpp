/*
 * Keeps the registered PlayerViewHost in a weak pointer, so instance() returns null before
 * setInstance() and after the host's destruction.
 */
#include "playerviewhost.h"

#include <QPointer>

namespace
{
QPointer<PlayerViewHost> registeredHost;
}

PlayerViewHost::PlayerViewHost(QObject* parent) : QObject(parent) {}

PlayerViewHost::~PlayerViewHost() = default;

PlayerViewHost* PlayerViewHost::instance()
{
    return registeredHost.data();
}

void PlayerViewHost::setInstance(PlayerViewHost* host)
{
    registeredHost = host;
}
