#pragma once

#include <QString>

// The proxy password of this run. Between runs the desktop keyring keeps it (the shell loads it
// at start); it is never written to the database and never logged. Callable from any thread.
namespace ProxyPassword
{
QString get();
void set(const QString& password);
} // namespace ProxyPassword
