#pragma once

#include <QString>
#include <QUrl>

// The web service's address on the interface server named by the start-up ini (service/host,
// service/port), with the given path.
QUrl serviceAddress(const QString& path);
