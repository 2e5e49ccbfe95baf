#pragma once

#include <QLatin1String>
#include <QString>

// Qt's warnings of an object or timer used across threads (CMakeLists.txt fails a test program
// that prints one); the one a text holds, or an empty string.
inline QString crossThreadWarning(const QString& text)
{
    static const char* const warnings[] = {
        "Cannot create children for a parent that is in a different thread",
        "Timers cannot be started from another thread",
        "Timers cannot be stopped from another thread",
        "Timers can only be used with threads started with QThread",
        "Cannot send events to objects owned by a different thread",
    };
    for (const char* warning : warnings)
        if (text.contains(QLatin1String(warning)))
            return QLatin1String(warning);
    return QString();
}
