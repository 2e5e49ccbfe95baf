#pragma once

#include <QString>

// First run of a user: when the user data folder holds no database yet, the program folder's
// database template (when there is one) and every file of its skins folder are copied into
// the user's folders. Existing files are never overwritten; failures are ignored. Runs before
// the database is opened.
void copyFirstRunFiles();

// The standard player's data folder was named "quillmere" by earlier installations. When the
// player's own data folder `name` under `base` holds no database yet and the earlier one does,
// the earlier folder's content moves over once (entries already there stay). True when the
// database moved.
bool adoptEarlierDataFolder(const QString& base, const QString& earlierName, const QString& name);
