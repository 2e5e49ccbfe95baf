#pragma once

#include <QString>
#include <QStringList>

// The addresses a stream playlist names. The forms are tried in this order: ASX, ASF reference
// ("[Reference]" with Ref lines), PLS ("[playlist]" with File lines) and, for any other text, a
// plain list of lines without the "#" comment lines. Names and keys are matched without regard
// to case; an entry keeps everything after the first "=" of its line. Empty entries are left out.
namespace Playlist
{
QStringList parse(const QString& body);
}
