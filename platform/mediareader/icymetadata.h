#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Texts of ICY (SHOUTcast/Icecast) streams: the response headers and the metadata blocks in the
// audio. Shared by every path that reads such a stream.
namespace IcyMetadata
{
// Titles and names longer than this are cut: a display line shows far less, and a block may
// carry some 4,000 characters.
constexpr int kMaxTitleLength = 256;

// Header and metadata bytes come as UTF-8 or, from older servers, as Latin-1.
QString decodeText(const QByteArray& bytes);

// The value of "StreamTitle" in a metadata block (NUL padding allowed), trimmed and cut to
// kMaxTitleLength characters; nothing when
// the block has no such key. Titles are not escaped: the value ends at the first "';" that is
// followed by another key ("StreamUrl='...") or by the end of the block.
std::optional<QString> streamTitle(const QByteArray& block);
} // namespace IcyMetadata
