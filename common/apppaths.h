#pragma once

#include <QString>

// Folders and start-up values that do not depend on the database: the program folder, the
// ini file beside it, the player name and the user data folder.
class AppPaths
{
public:
    // Folder of the executable, ending with a separator. Tests may point it elsewhere.
    static QString programFolder();
    static void setProgramFolder(const QString& folder);

    // "quillmere.ini" in the program folder.
    static QString iniFile();
    static QString iniValue(const QString& key, const QString& defaultValue = QString());

    // ini player/name; no default.
    static QString playerName();
    // ini player/modus.
    static QString modus();
    // The program runs as the stream scanner (modus "STREAMSCANNER"): no web panel, no player
    // reconnects, the scan instead of the catalogue maintenance.
    static bool isScannerMode();

    // Base of the per-user folders: the user's data folder + "/quillmere GmbH".
    static QString baseFolder();
    // Folder of kind 0 (user data), 3 (user skins) or 4 (program); other kinds give the base.
    // The folder is created, ends with a separator and uses native separators.
    static QString folder(int kind);

    // Creates the folder (and its parents) and returns it with a trailing native separator.
    static QString ensureFolder(const QString& path);
};
