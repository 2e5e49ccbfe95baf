#pragma once

#include <QString>
#include <QStringList>

// The program's place in the user's desktop, as XDG desktop entry files: the handler of a URL
// scheme (a hidden entry under $XDG_DATA_HOME/applications with the default in
// $XDG_CONFIG_HOME/mimeapps.list) and the autostart entry ($XDG_CONFIG_HOME/autostart).
class DesktopEntry
{
public:
    enum class Result { Unchanged, Written, Failed };

    // Makes program (an absolute path) the handler of "scheme:" links, passing the link as its
    // one argument. Files are written only where they differ from what is wanted. error gets
    // a reason on Failed.
    static Result registerUrlScheme(const QString& scheme, const QString& program,
                                    const QString& name, QString* error = nullptr);
    // Entry file of the scheme's handler ("quillmere-<scheme>.desktop" in the applications
    // folder).
    static QString schemeHandlerFile(const QString& scheme);
    static QString mimeAppsFile();

    // Writes (on) or removes (off) the autostart entry named after name that starts program.
    static bool setAutostart(const QString& name, const QString& program, bool on,
                             QString* error = nullptr);
    // True when the entry exists, is not hidden and starts exactly program.
    static bool isAutostart(const QString& name, const QString& program);
    static QString autostartFile(const QString& name);

    // The Exec value of a command: each argument quoted where the desktop entry rules ask,
    // then escaped as a string value. Empty when an argument holds a control character.
    static QString execLine(const QStringList& command);

    // The value of key in a group of a desktop entry or mimeapps.list text; empty when absent.
    static QString value(const QString& text, const QString& group, const QString& key);
    // The text with key set to value in the group (the group is added when missing).
    static QString withValue(const QString& text, const QString& group, const QString& key,
                             const QString& value);
};
