#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The addresses a stream playlist names. The forms are tried in this order: ASX, ASF reference
// ("[Reference]" with Ref lines), PLS ("[playlist]" with File lines) and, for any other text, a
// plain list: its lines that are absolute addresses of a scheme the player plays (http, https,
// mms, mmsh, mmst, rtsp). A web page or binary data is no playlist and names nothing. Names and
// keys are matched without regard to case; an entry keeps everything after the first "=" of
// its line. Empty entries are left out; at most kMaxEntries are kept.
namespace Playlist
{
constexpr int kMaxEntries = 16;
QStringList parse(const QString& body);
// The entries of a playlist fetched from base, with relative entries resolved against it. An
// entry that is no valid address, or a relative one that does not resolve to a valid http or
// https address, is left out; valid absolute entries stay as they are.
QStringList resolve(const QStringList& entries, const QUrl& base);
} // namespace Playlist
