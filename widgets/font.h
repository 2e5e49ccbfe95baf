#pragma once

#include "fontdescription.h"

#include <QColor>
#include <QFont>
#include <QStringList>

class QFontMetrics;

// One skin font entry: a QFont whose pixel size, underline and colour follow the state of
// the widget using it (0 normal, 1 hover, 2 pressed, 3 checked, 4 disabled).
class Font : public QFont
{
public:
    Font();
    Font(const Font& other);
    Font& operator=(const Font& other);
    virtual ~Font() = default;

    void setDescription(const FontDescription& description);
    FontDescription description() const { return m_description; }

    void setState(int state);
    int state() const { return m_state; }

    // Text colour of the current state.
    QColor color() const;

    // Families registered for the description's font id, as last stored.
    QStringList families() const { return m_families; }
    void setFamilies(const QStringList& families) { m_families = families; }
    // First family registered for the description's font id, or "Arial" when none is.
    QString family() const;

    virtual void applyCapitalization();

private:
    void copyFrom(const Font& other);
    void applySize(double size);

    FontDescription m_description;
    QStringList m_families;
    int m_state = 0;
};

// A text as shown within width in font: too wide, the font takes its condensed face (set on
// font), and the text is cut with an ellipsis only when it is too wide even so.
QString fitText(const QString& text, QFont* font, int width);

// A text cut with an ellipsis to width so that it stays told apart from the others shown in its
// place: cut in its middle, or, when it shares its start with another, in the shared part, from
// the word where it parts on kept whole (with the word before it when there is room).
QString elideApart(const QString& text, const QStringList& others, const QFontMetrics& metrics,
                   int width);
