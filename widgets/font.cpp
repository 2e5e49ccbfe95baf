#include "font.h"

#include <QFontDatabase>
#include <QFontMetrics>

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
