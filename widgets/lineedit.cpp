/*
 * Draws a one-line input whose border tells its condition: gray at rest, red for an error, the
 * font's colour for state 4 while disabled. Each change of the border goes through applyBorder(),
 * which writes the whole style sheet anew. A lasting error is held in m_error and ends when the
 * user edits, while a flash leaves m_error alone and ends by timer.
 */
#include "lineedit.h"

#include "skinatlas.h"
#include "skinwidgethelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace
{

const QString GrayColour = QStringLiteral("gray");
const QColor HintColor(99, 102, 105);
const int ErrorFlashMs = 200;

} // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &LineEdit::clearErrorOnEdit);
}

LineEdit::LineEdit(int fontIndex, const QString& text, QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &LineEdit::clearErrorOnEdit);
    m_font = std::make_unique<Font>(*SkinAtlas::instance()->font(fontIndex));
    enterFontState(*m_font, 0);
    setFont(*m_font);
    setPaletteColor(this, {QPalette::Text}, m_font->color());
    setFrame(false);
    applyBorder(GrayColour);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

LineEdit::~LineEdit() = default;

void LineEdit::setHintText(const QString& text)
{
    m_hintText = text;
    update();
}

// Since the sheet is replaced as a whole, the folder button's padding has to be added each time.
void LineEdit::applyBorder(const QString& colour)
{
    setStyleSheet(QStringLiteral("QLineEdit{ border: 1px solid %1;%2 }")
                      .arg(colour, m_folder ? QStringLiteral(" padding-right: 23px") : QString()));
}

void LineEdit::setErrorStyle(bool error)
{
    m_error = error;
    applyBorder(error ? errorColour().name() : GrayColour);
}

QColor LineEdit::errorColour()
{
    return QColor(0xcc, 0x00, 0x00);
}

void LineEdit::clearErrorOnEdit()
{
    if (m_error)
        setErrorStyle(false);
}

// Hides QWidget::setEnabled(), which is not virtual: a call through a QWidget pointer changes
// neither font state nor border. An error style ends here.
void LineEdit::setEnabled(bool enabled)
{
    QLineEdit::setEnabled(enabled);
    if (!m_font)
        return;
    enterFontState(*m_font, enabled ? 0 : 4);
    const QColor color = m_font->color();
    m_error = false;
    applyBorder(enabled ? GrayColour : color.name());
    setPaletteColor(this, {QPalette::Text, QPalette::WindowText}, color);
}

// A flash that runs out while the error style is set leaves the border red.
void LineEdit::hideErrorSignal()
{
    if (!m_error)
        applyBorder(GrayColour);
}

// setText() does not emit textEdited(), so putting the text back does not clear an error style.
void LineEdit::slotBack(const QString& text)
{
    setText(text);
    showErrorSignal();
}

void LineEdit::showErrorSignal()
{
    applyBorder(errorColour().name());
    QTimer::singleShot(ErrorFlashMs, this, &LineEdit::hideErrorSignal);
}

void LineEdit::setIsFolderLineEdit(bool on)
{
    m_folder = on;
    applyBorder(m_error ? errorColour().name() : GrayColour);
}

void LineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (hasFocus() || !text().isEmpty() || m_hintText.isEmpty())
        return;
    QPainter painter(this);
    const QFont hintFont = m_font ? QFont(*m_font) : font();
    painter.setFont(hintFont);
    painter.setPen(HintColor);
    const int h = height();
    // The baseline for centred text, raised by 3: a height of 24 and a font height of 16 give 24 -
    // 4 - 3 = 17.
    const int y = h - (h - QFontMetrics(hintFont).height()) / 2 - 3;
    painter.drawText(QPointF(3.0, y), m_hintText);
}

void LineEdit::focusInEvent(QFocusEvent* event)
{
    update();
    QLineEdit::focusInEvent(event);
}

void LineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    emit resized();
}
