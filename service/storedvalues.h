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
