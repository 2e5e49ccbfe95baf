/*
 * Reads the text of ICY metadata, the title blocks that web radio sends between its audio data.
 * streamTitle finds the title and its closing quote, then decodeText turns the bytes into text.
 */
#include "icymetadata.h"

namespace
{

constexpr char kTitleKey[] = "streamtitle=";

bool isKeyChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
}

// True when bytes from at on hold nothing but blanks, or a key name followed by "=".
bool endsValue(const QByteArray& bytes, int at)
{
    while (at < bytes.size() && (bytes.at(at) == ' ' || bytes.at(at) == '\r' ||
                                 bytes.at(at) == '\n' || bytes.at(at) == '\t'))
        ++at;
    if (at == bytes.size())
        return true;
    const int keyStart = at;
    while (at < bytes.size() && isKeyChar(bytes.at(at)))
        ++at;
    return at > keyStart && at < bytes.size() && bytes.at(at) == '=';
}

} // namespace

QString IcyMetadata::decodeText(const QByteArray& bytes)
{
    // Bytes that are not valid UTF-8 decode to replacement characters; the whole text is then read
    // as Latin-1.
    const QString text = QString::fromUtf8(bytes);
    return text.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : text;
}

std::optional<QString> IcyMetadata::streamTitle(const QByteArray& block)
{
    QByteArray bytes = block;
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    const int key = bytes.toLower().indexOf(kTitleKey);
    if (key < 0)
        return std::nullopt;
    // Lower-casing keeps byte positions, so the index fits the original. sizeof counts the ending
    // zero, hence 13 - 1 = 12 bytes.
    bytes.remove(0, key + int(sizeof kTitleKey) - 1);
    if (bytes.startsWith('\''))
        bytes.remove(0, 1);
    bool closed = false;
    for (int end = bytes.indexOf("';"); end >= 0 && !closed; end = bytes.indexOf("';", end + 1)) {
        // In "Rock ';n' Roll';StreamUrl='" the first "';" precedes no key and belongs to the
        // title; the second ends it.
        if (endsValue(bytes, end + 2)) {
            bytes.truncate(end);
            closed = true;
        }
    }
    // A block cut off before its "';" keeps what it has, without a lone closing quote.
    if (!closed && bytes.endsWith('\''))
        bytes.chop(1);
    return decodeText(bytes).trimmed().left(kMaxTitleLength);
}
