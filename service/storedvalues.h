#pragma once

#include "database.h"

#include <QString>

// Values of the settings store as the service requests send them: enciphered keys, numbers in
// decimal (a value that is not a number gives 0).
inline QString storedValue(const QString& key)
{
    return Database::instance()->getSysVal(key, true);
}

inline int storedNumber(const QString& key)
{
    return storedValue(key).trimmed().toInt();
}

// Stores a value the way the requests read it back (enciphered).
inline bool storeValue(const QString& key, const QString& value)
{
    return Database::instance()->setSysVal(key, value, true);
}
