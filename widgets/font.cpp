#include "font.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace
{
// The start of the word that holds the position.
int wordStart(const QString& text, int at)
{
    while (at > 0 && !text.at(at - 1).isSpace())
        --at;
    return at;
}

// The start of the word before the one that starts at start; start when there is none.
int previousWordStart(const QString& text, int start)
{
    int at = start;
    while (at > 0 && text.at(at - 1).isSpace())
        --at;
    return at > 0 ? wordStart(text, at) : start;
}
} // namespace

Font::Font() = default;

Font::Font(const Font& other) : QFont(other)
{
    copyFrom(other);
}

Font& Font::operator=(const Font& other)
{
    if (this != &other) {
        QFont::operator=(other);
        copyFrom(other);
    }
    return *this;
}

void Font::copyFrom(const Font& other)
{
    setDescription(other.m_description);
    m_families = other.m_families;
    setState(other.m_state);
}

void Font::setDescription(const FontDescription& description)
{
    m_description = description;
    m_families = QFontDatabase::applicationFontFamilies(description.fontId);
    setFamily(family());
    setWeight(static_cast<QFont::Weight>(description.weight));
    applyCapitalization();
    applySize(description.sizeNormal);
    setStyleStrategy(static_cast<QFont::StyleStrategy>(description.styleStrategy));
    setLetterSpacing(QFont::PercentageSpacing, description.letterSpacing);
}

QString Font::family() const
{
    const QStringList registered = QFontDatabase::applicationFontFamilies(m_description.fontId);
    return registered.isEmpty() ? QStringLiteral("Arial") : registered.first();
}

void Font::applySize(double size)
{
    // Sizes are truncated toward zero; a size below one pixel (an unset entry) is not applied.
    const int pixels = static_cast<int>(size);
    if (pixels > 0)
        setPixelSize(pixels);
}

void Font::setState(int state)
{
    m_state = state;
    switch (state) {
    case 0:
        applySize(m_description.sizeNormal);
        applyCapitalization();
        setUnderline(false);
        break;
    case 1:
        applySize(m_description.sizeHover);
        applyCapitalization();
        setUnderline(m_description.underline);
        break;
    case 2:
    case 3:
        applySize(m_description.sizePressed);
        applyCapitalization();
        setUnderline(m_description.underline);
        break;
    default:
        break;
    }
}

QColor Font::color() const
{
    switch (m_state) {
    case 1:
        return m_description.colorHover;
    case 2:
    case 3:
        return m_description.colorPressed;
    case 4:
        return m_description.colorDisabled;
    default:
        return m_description.colorNormal;
    }
}

void Font::applyCapitalization()
{
    setCapitalization(static_cast<QFont::Capitalization>(m_description.capitalization));
}

QString fitText(const QString& text, QFont* font, int width)
{
    width = qMax(0, width);
    if (QFontMetrics(*font).horizontalAdvance(text) > width)
        font->setStretch(QFont::Condensed);
    return QFontMetrics(*font).elidedText(text, Qt::ElideRight, width);
}

QString elideApart(const QString& text, const QStringList& others, const QFontMetrics& metrics,
                   int width)
{
    width = qMax(0, width);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Where the text parts from the most alike of the others, and its last difference to it.
    int first = 0;
    int last = 0;
    for (const QString& other : others) {
        if (other == text)
            continue;
        const int length = qMin(text.size(), other.size());
        int common = 0;
        while (common < length && text.at(common) == other.at(common))
            ++common;
        if (common < first)
            continue;
        int end = 0; // the shared end, apart from the shared start
        while (end < length - common &&
               text.at(text.size() - 1 - end) == other.at(other.size() - 1 - end))
            ++end;
        first = common;
        last = qMax(common, int(text.size()) - 1 - end);
    }
    if (first == 0 || first >= text.size())
        return metrics.elidedText(text, Qt::ElideMiddle, width);
    const QString ellipsis(QChar(0x2026));
    const int room = width - metrics.horizontalAdvance(ellipsis);
    // Whole from the word where it parts, else from the word before its last difference; the
    // shared part before is cut.
    const int firstWord = wordStart(text, first) > 0 ? wordStart(text, first) : first;
    const int lastWord = wordStart(text, last) > 0 ? wordStart(text, last) : last;
    for (const int from :
         {previousWordStart(text, firstWord), firstWord, previousWordStart(text, lastWord)}) {
        const QString kept = text.mid(from);
        const int keptWidth = metrics.horizontalAdvance(kept);
        if (from > 0 && keptWidth <= room)
            return metrics.elidedText(text.left(from), Qt::ElideRight, width - keptWidth) + kept;
    }
    // Else its end as far as it fits, when that holds the word of its last difference.
    const QString end = metrics.elidedText(text, Qt::ElideLeft, width);
    if (end.size() - 1 >= text.size() - lastWord)
        return end;
    // Too long even so: from where it parts, as far as it goes.
    return ellipsis + metrics.elidedText(text.mid(firstWord), Qt::ElideRight, room);
}
