/*
 * Builds and edits the small text files by which a desktop finds a program: a URL scheme handler
 * entry, the user's list of default applications and an autostart entry. Registering a scheme and
 * switching autostart on both turn the program path into an Exec value first, stop when that gives
 * nothing, and then build the text and write it. isAutostart compares the stored text with that
 * same escaped form, so writers and reader must go on sharing execLine. Nothing is remembered
 * between calls; the files themselves are the state.
 */
#include "desktopentry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace
{
// The entry templates below spell this group out themselves, so a change here has to be made there
// too.
const QString kEntryGroup = QStringLiteral("Desktop Entry");
const QString kDefaultsGroup = QStringLiteral("Default Applications");

// Characters that make the desktop entry rules ask for a quoted argument.
bool needsQuotes(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument has to be written as "", or it would vanish between the spaces of the
    // joined line.
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

// A file name of our own made of a free text: letters, digits, "-", "_" and "." only.
QString cleanName(const QString& name)
{
    QString clean;
    for (const QChar c : name)
        clean.append(c.isLetterOrNumber() || c == '-' || c == '_' || c == '.' ? c : QChar('_'));
    // Slashes are already replaced here, so "../a" has become ".._a" and ends as "_a". A name made
    // of dots alone ends up empty and gets the fixed name.
    while (clean.startsWith('.'))
        clean.remove(0, 1);
    return clean.isEmpty() ? QStringLiteral("quillmere") : clean.left(100);
}

QString readText(const QString& path)
{
    QFile file(path);
    // A missing file reads as a null text, so a first registration sees a difference and writes
    // the entry.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool writeText(const QString& path, const QString& text, QString* error)
{
    // QSaveFile does not create folders, and the target folder may not exist yet for this user.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create the folder of ") + path;
        return false;
    }
    // The bytes go to a temporary file that replaces the target only on commit, so a failed write
    // leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

// The line's group name when it opens a group, else a null text.
QString groupOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith('[') && trimmed.endsWith(']'))
        return trimmed.mid(1, trimmed.size() - 2);
    return QString();
}

// The key of a "key=value" line, else a null text.
QString keyOf(const QString& line)
{
    const int equals = line.indexOf('=');
    // An equals sign in the first column leaves no key. Only the first sign splits, so "Exec=a=b"
    // has the key Exec.
    if (equals <= 0 || line.trimmed().startsWith('#'))
        return QString();
    return line.left(equals).trimmed();
}

QString schemeHandlerText(const QString& scheme, const QString& execLine, const QString& name)
{
    // All texts go in with one arg() call: a path such as /opt/a%1 arrives as /opt/a%%1, and
    // chained calls would put the next text into that "%1". "%u" is not a place marker, so it
    // stays and stands for the link at launch.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2 %u\n"
                          "NoDisplay=true\n"
                          "Terminal=false\n"
                          "MimeType=x-scheme-handler/%3;\n")
        .arg(name, execLine, scheme);
}

QString autostartText(const QString& name, const QString& execLine)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(name, execLine);
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}
} // namespace

// The argument /opt/a$b is first quoted as "/opt/a\$b", and the last step doubles the backslash,
// giving "/opt/a\\$b". A reader of the entry undoes the two layers in reverse, so their order
// matters.
QString DesktopEntry::execLine(const QStringList& command)
{
    QStringList arguments;
    for (const QString& argument : command) {
        // Checked before any quoting, since a line break inside an argument would end the Exec
        // line and start another one.
        for (const QChar c : argument) {
            if (c.category() == QChar::Other_Control)
                return QString();
        }
        QString quoted = argument;
        if (needsQuotes(argument)) {
            quoted.clear();
            for (const QChar c : argument) {
                if (c == '"' || c == '`' || c == '$' || c == '\\')
                    quoted.append('\\');
                quoted.append(c);
            }
            quoted = '"' + quoted + '"';
        }
        // Field codes start with "%"; a literal one is doubled.
        quoted.replace('%', QStringLiteral("%%"));
        arguments.append(quoted);
    }
    // The value is a string: its backslashes are escaped once more.
    return arguments.join(' ').replace('\\', QStringLiteral("\\\\"));
}

// Follows the group headers down the text and returns the first match, so a later duplicate is
// ignored. Escapes in the value are left as they stand.
QString DesktopEntry::value(const QString& text, const QString& group, const QString& key)
{
    QString current;
    for (const QString& line : text.split('\n')) {
        const QString opened = groupOf(line);
        if (!opened.isNull()) {
            current = opened;
            continue;
        }
        if (current == group && keyOf(line) == key)
            return line.mid(line.indexOf('=') + 1).trimmed();
    }
    return QString();
}

// Changes or adds one entry and keeps the other lines in order, comments included. Setting b to 2
// in "[G]", "a=1", blank, "[H]" puts b=2 right after a=1, before the blank line.
QString DesktopEntry::withValue(const QString& text, const QString& group, const QString& key,
                                const QString& value)
{
    QStringList lines = text.split('\n');
    // Text that ends in a line break splits into a last empty piece. It is dropped here and the
    // break is put back on return, so repeated edits do not pile up blank lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString entry = key + '=' + value;
    QString current;
    int groupEnd = -1; // index after the group's last key line
    for (int i = 0; i < lines.size(); ++i) {
        const QString opened = groupOf(lines.at(i));
        if (!opened.isNull()) {
            current = opened;
            // A group without any keys still gives a place to insert, right after its header.
            if (current == group)
                groupEnd = i + 1;
            continue;
        }
        if (current != group)
            continue;
        if (keyOf(lines.at(i)) == key) {
            lines[i] = entry;
            return lines.join('\n') + '\n';
        }
        if (!lines.at(i).trimmed().isEmpty())
            groupEnd = i + 1;
    }
    if (groupEnd >= 0) {
        lines.insert(groupEnd, entry);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append('[' + group + ']');
        lines.append(entry);
    }
    return lines.join('\n') + '\n';
}

QString DesktopEntry::schemeHandlerFile(const QString& scheme)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/quillmere-") + cleanName(scheme) +
           QStringLiteral(".desktop");
}

QString DesktopEntry::mimeAppsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

// The entry is written before the default that names it, so the list is not pointed at an entry
// that could not be written. If only the second write fails, the result is Failed but the entry
// stays, and the next call has just the list left to do.
DesktopEntry::Result DesktopEntry::registerUrlScheme(const QString& scheme, const QString& program,
                                                     const QString& name, QString* error)
{
    const QString exec = execLine({program});
    if (exec.isEmpty() || QFileInfo(program).isRelative()) {
        setError(error, QStringLiteral("not an absolute program path: ") + program);
        return Result::Failed;
    }
    Result result = Result::Unchanged;
    const QString entryPath = schemeHandlerFile(scheme);
    const QString entry = schemeHandlerText(scheme, exec, name);
    if (readText(entryPath) != entry) {
        if (!writeText(entryPath, entry, error))
            return Result::Failed;
        result = Result::Written;
    }

    const QString mimeKey = QStringLiteral("x-scheme-handler/") + scheme;
    // The list holds the bare name of the entry file, not its path.
    const QString entryName = QFileInfo(entryPath).fileName();
    const QString mimeApps = readText(mimeAppsFile());
    if (value(mimeApps, kDefaultsGroup, mimeKey) != entryName) {
        if (!writeText(mimeAppsFile(), withValue(mimeApps, kDefaultsGroup, mimeKey, entryName),
                       error))
            return Result::Failed;
        result = Result::Written;
    }
    return result;
}

QString DesktopEntry::autostartFile(const QString& name)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + cleanName(name) + QStringLiteral(".desktop");
}

// Switching off succeeds when there is no entry, so it can be repeated. Switching on rewrites the
// file even when nothing changed.
bool DesktopEntry::setAutostart(const QString& name, const QString& program, bool on,
                                QString* error)
{
    const QString path = autostartFile(name);
    if (!on) {
        if (QFile::exists(path) && !QFile::remove(path)) {
            setError(error, QStringLiteral("cannot remove ") + path);
            return false;
        }
        return true;
    }
    const QString exec = execLine({program});
    if (exec.isEmpty() || QFileInfo(program).isRelative()) {
        setError(error, QStringLiteral("not an absolute program path: ") + program);
        return false;
    }
    return writeText(path, autostartText(name, exec), error);
}

bool DesktopEntry::isAutostart(const QString& name, const QString& program)
{
    const QString text = readText(autostartFile(name));
    if (text.isEmpty() || value(text, kEntryGroup, QStringLiteral("Hidden")) == "true")
        return false;
    const QString exec = execLine({program});
    // Compared in escaped form, so an entry with an extra argument or other quoting counts as not
    // set.
    return !exec.isEmpty() && value(text, kEntryGroup, QStringLiteral("Exec")) == exec;
}
