#pragma once

#include <QString>

// The player's entry for the browser detection plug-in: a symbolic link in the user's
// browser plug-in folder (~/.mozilla/plugins) to the plug-in library in the program folder.
// Only that one link is ever written; the folder is used only where the user has one of those
// browsers' profile folders (~/.mozilla).
class BrowserPlugin
{
public:
    enum class Result { Unchanged, Written, NoBrowser, Failed };

    static QString libraryName();
    static QString linkPath(const QString& home);

    // Links programFolder's plug-in library into home's plug-in folder unless a link to it
    // (or a copy of the plug-in) is already there; a link of that name pointing elsewhere is
    // replaced. error gets a reason on Failed.
    static Result registerBrowserPlugin(const QString& programFolder, const QString& home,
                                        QString* error = nullptr);
    // The same for the running player and the user's home, with a log line when it wrote or
    // failed.
    static void registerBrowserPlugin();
};
