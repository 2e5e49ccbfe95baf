#pragma once

#include <QNetworkProxy>

// The HTTP proxy the listener set on the internet settings page, read from the settings when
// asked, so a change applies to the next request. The one place the service client, the
// stream reader and the web panel take it from.
namespace ProxySettings
{
// No proxy unless it is switched on with a server and a port (1-65535); with authentication
// switched on it carries the user and this run's password.
QNetworkProxy current();
} // namespace ProxySettings
