/*
 * Shows text, state pictures and an animated icon in a skin font, and turns mouse and keyboard
 * input into clicked(), hovered() and leaved(). The label's own copy of the skin font carries the
 * state: 0 at rest, 1 hovered or focused, 2 pressed or selected, 4 disabled. The input handlers
 * move it between these, mostly through applyFontState(), which passes colour and font on to the
 * widget. paintEvent() picks the picture frame from the same state, so text and background change
 * together. A label made without a skin font skips these steps.
 */
#include "label.h"

#include "animpicture.h"
#include "skinatlas.h"
#include "skinwidgethelpers.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setFocusPolicy(Qt::StrongFocus);
}

// The font is set before the text because setText() reads the capitalization from it.
Label::Label(int fontIndex, const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSkinFont(SkinAtlas::instance()->font(fontIndex));
    setText(text);
    setTextColor(m_font->color());
    setWordWrap(true);
    setFocusPolicy(Qt::StrongFocus);
}

Label::~Label() = default;

// Needs m_font, so callers check for it first.
void Label::applyFontState(int state)
{
    enterFontState(*m_font, state);
    setTextColor(m_font->color());
    setFont(*m_font);
}

void Label::setSkinFont(const Font* entry)
{
    m_font = std::make_unique<Font>(*entry);
    applyFontState(0);
}

// State 4 also disables the widget and any other state enables it again; m_pressed follows state
// 2, so the frame chosen in paintEvent() agrees with the font.
void Label::setFontState(int state)
{
    if (m_font)
        applyFontState(state);
    if (state == 4) {
        QLabel::setEnabled(false);
        m_pressed = false;
    } else {
        QLabel::setEnabled(true);
        m_pressed = state == 2;
    }
}

void Label::setClickable(bool clickable)
{
    m_clickable = clickable;
    if (m_font)
        applyFontState(m_font->state());
}

void Label::setSelected(bool selected)
{
    m_selected = selected;
    if (m_font)
        applyFontState(selected ? 2 : (underMouse() ? 1 : 0));
    update();
}

void Label::setHoverPicture(int pictureId)
{
    m_hoverPicture = pictureId;
    SkinAtlas* atlas = SkinAtlas::instance();
    resize(atlas->width(pictureId), atlas->height(pictureId));
}

// The fixed size replaces the one just set and is 5 pixels wider than the picture: a picture 100
// wide gives a label 105 wide.
void Label::setBackgroundPicture(int pictureId)
{
    m_backgroundPicture = pictureId;
    SkinAtlas* atlas = SkinAtlas::instance();
    const int width = atlas->width(pictureId);
    const int height = atlas->height(pictureId);
    resize(width, height);
    setFixedHeight(height);
    setFixedWidth(width + 5);
}

void Label::setHandCursor(bool on)
{
    if (on)
        setCursor(Qt::PointingHandCursor);
}

int Label::textWidth(const QString& text) const
{
    if (!m_font)
        return 20;
    return QFontMetrics(*m_font).horizontalAdvance(text);
}

// Measures on a local copy, so that trying states 0 to 4 leaves the label's own font in its
// present state.
int Label::widestTextWidth(const QString& text) const
{
    if (!m_font)
        return textWidth(text);
    Font font(*m_font);
    int widest = 0;
    for (int state = 0; state <= 4; ++state) {
        font.setState(state);
        widest = qMax(widest, QFontMetrics(font).horizontalAdvance(text));
    }
    return widest;
}

int Label::textWidth() const
{
    return textWidth(text());
}

int Label::textHeight() const
{
    if (!m_font)
        return 15;
    return QFontMetrics(*m_font).height();
}

void Label::setTextSizeHint(bool on)
{
    m_textSizeHint = on;
    updateGeometry();
}

void Label::setTextColor(const QColor& color)
{
    setPaletteColor(this, {QPalette::WindowText, QPalette::Text}, color);
}

QSize Label::sizeHint() const
{
    if (!m_textSizeHint)
        return QLabel::sizeHint();
    if (!m_font)
        return size();
    return QFontMetrics(*m_font).size(Qt::TextSingleLine, text());
}

// Only the shown text is put in capitals. The accessible name keeps the given spelling, so callers
// who need the original read it there.
void Label::setText(const QString& text)
{
    const bool upper = m_font && m_font->description().capitalization == QFont::AllUppercase;
    QLabel::setText(upper ? text.toUpper() : text);
    setAccessibleName(text);
}

// Replaces an icon already there and indents the text past the new one. The icon is centred, then
// moved by y: in a label 20 high, an icon 12 high with y = -1 lands at 3.
void Label::setIcon(int pictureId, int y, int x, int gap, int interval)
{
    if (m_icon)
        removeIcon();
    m_icon = new animPicture(this);
    m_icon->setAnimation(pictureId, interval);
    setIndent(m_icon->width() + x + gap);
    m_icon->move(x, y + (height() - m_icon->height()) / 2);
    m_icon->show();
}

// Without an icon the delete does nothing; the QPointer becomes null by itself. An indent of -1
// gives the choice back to QLabel.
void Label::removeIcon()
{
    delete m_icon;
    setIndent(-1);
}

QFont Label::textFont() const
{
    return m_font ? QFont(*m_font) : font();
}

QColor Label::textColor() const
{
    return m_font ? m_font->color() : palette().color(QPalette::WindowText);
}

void Label::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    update();
    QLabel::mousePressEvent(event);
}

// clicked() comes last, after the label's own state is settled.
void Label::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    QLabel::mouseReleaseEvent(event);
    if (wasPressed)
        emit clicked();
}

void Label::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLabel::keyPressEvent(event);
        return;
    }
    emit clicked();
    // A label that is no link passes Enter on, so that a dialog's default answer takes it.
    if (!m_clickable)
        event->ignore();
}

// Sets only the colour, not the widget's font as applyFontState() does. A selected label stays in
// state 2.
void Label::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    if (m_font && !m_selected) {
        enterFontState(*m_font, 1);
        setTextColor(m_font->color());
    }
}

void Label::focusOutEvent(QFocusEvent* event)
{
    if (m_font && !m_selected)
        applyFontState(0);
    QLabel::focusOutEvent(event);
    emit leaved();
}

void Label::enterEvent(QEnterEvent* event)
{
    if (isEnabled() && m_clickable) {
        if (m_font)
            applyFontState(m_selected ? 2 : 1);
        emit hovered();
    }
    QLabel::enterEvent(event);
    update();
}

void Label::leaveEvent(QEvent* event)
{
    if (isEnabled() && m_clickable) {
        if (m_font)
            applyFontState(m_selected ? 2 : 0);
        update();
        emit leaved();
    }
    QLabel::leaveEvent(event);
}

// The inner block ends this painter before QLabel::paintEvent() opens its own; a widget takes one
// active painter at a time.
void Label::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        SkinAtlas* atlas = SkinAtlas::instance();
        if (m_backgroundPicture) {
            const int frame = (m_pressed || m_selected) ? 2 : (m_font ? m_font->state() : 0);
            atlas->drawFrame(&painter, 0, 0, m_backgroundPicture, frame);
        }
        if (m_hoverPicture && isEnabled() && (underMouse() || hasFocus()))
            atlas->draw(&painter, 0, 0, m_hoverPicture);
    }
    QLabel::paintEvent(event);
}
