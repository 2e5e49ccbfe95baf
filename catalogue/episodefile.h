#pragma once

#include <QString>

// Names of downloaded podcast episodes. Every component is made file-name-safe and capped; the
// extension comes from the file name of the enclosure URL's path when it is 1 to 8 letters or
// digits, else from the MIME type, else there is none.
namespace EpisodeFile
{
// ".mp3", ".m4a", ... or empty.
QString extension(const QString& enclosureUrl, const QString& mimeType);
// The episode's base name: the title, else the date when it is a real one, else the enclosure URL
// without its extension (query and fragment dropped).
QString baseName(const QString& titel, const QString& datum, const QString& enclosureUrl);
// A name that nothing in folder (ending with a separator) has yet, not even a dangling link,
// with no partial file of a download under way: base + extension, else base + " (2)" +
// extension, " (3)", ...; empty when the result would leave the folder or no name is free.
QString freePath(const QString& folder, const QString& base, const QString& extension);
// The partial file of a download to path while its body arrives: a name only this program
// gives (path + ".quillmere-part").
QString partPath(const QString& path);
// Removes the partial files of downloads that a kill or quit left in folder and its direct
// subfolders; only names partPath gives to names this namespace produces are touched. Call it
// while no episode downloads. The number of files removed.
int removeStaleParts(const QString& folder);
// folder (ending with a separator) + the safe form of name + a separator.
QString subFolder(const QString& folder, const QString& name);
} // namespace EpisodeFile
