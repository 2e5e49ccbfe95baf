#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The addresses a stream playlist names. The forms are tried in this order: ASX, ASF reference
// ("[Reference]" with Ref lines), PLS ("[playlist]" with File lines) and, for any other text, a
// plain list of lines without the "#" comment lines. Names and keys are matched without regard
// to case; an entry keeps everything after the first "=" of its line. Empty entries are left out.
namespace Playlist
{
QStringList parse(const QString& body);
// The entries of a playlist fetched from base, with relative entries resolved against it. A
// relative entry that does not resolve to an http or https address is left out; absolute entries
// stay as they are.
QStringList resolve(const QStringList& entries, const QUrl& base);
} // namespace Playlist
