#pragma once

#include <QString>

// Absolute URL of a path (starting with "/") on the service's image server.
QString imageServerUrl(const QString& path);
