#include "lineedit.h"

#include "skinatlas.h"
#include "skinwidgethelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace
{

const QString GrayBorder = QStringLiteral("QLineEdit{ border: 1px solid gray; }");
const QString RedBorder = QStringLiteral("QLineEdit{ border: 1px solid #cc0000; }");
const QColor HintColor(99, 102, 105);
const int ErrorFlashMs = 200;

} // namespace

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent) {}

LineEdit::LineEdit(int fontIndex, const QString& text, QWidget* parent) : QLineEdit(parent)
{
    m_font = std::make_unique<Font>(*SkinAtlas::instance()->font(fontIndex));
    enterFontState(*m_font, 0);
    setFont(*m_font);
    setPaletteColor(this, {QPalette::Text}, m_font->color());
    setFrame(false);
    setStyleSheet(GrayBorder);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

LineEdit::~LineEdit() = default;

void LineEdit::setHintText(const QString& text)
{
    m_hintText = text;
    update();
}

void LineEdit::setErrorStyle(bool error)
{
    setStyleSheet(error ? RedBorder : GrayBorder);
}

void LineEdit::setEnabled(bool enabled)
{
    QLineEdit::setEnabled(enabled);
    if (!m_font)
        return;
    enterFontState(*m_font, enabled ? 0 : 4);
    const QColor color = m_font->color();
    setStyleSheet(enabled ? GrayBorder
                          : QStringLiteral("QLineEdit{ border: 1px solid %1; }").arg(color.name()));
    setPaletteColor(this, {QPalette::Text, QPalette::WindowText}, color);
}

void LineEdit::hideErrorSignal()
{
    setStyleSheet(GrayBorder);
}

void LineEdit::slotBack(const QString& text)
{
    setText(text);
    showErrorSignal();
}

void LineEdit::showErrorSignal()
{
    setStyleSheet(RedBorder);
    QTimer::singleShot(ErrorFlashMs, this, &LineEdit::hideErrorSignal);
}

void LineEdit::setIsFolderLineEdit(bool on)
{
    if (on)
        setStyleSheet(QStringLiteral("QLineEdit{ border: 1px solid gray; padding-right: 23px }"));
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
