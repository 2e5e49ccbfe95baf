/*
 * Styles a combo box from its own copy of a skin font. The constructor and setEnabled() first put
 * the font into a state and then read its colour for the style sheet and palette, so that order
 * matters. An event filter on the list view handles Esc.
 */
#include "combobox.h"

#include "skinatlas.h"
#include "skinwidgethelpers.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace
{

QString baseStyle()
{
    return resourceText(QStringLiteral(":/combobox_style"));
}

QString listStyle(const QString& color)
{
    return QStringLiteral("QAbstractItemView { color: %1; border: 1px solid gray; background: "
                          "white; }")
        .arg(color);
}

} // namespace

ComboBox::ComboBox(int fontIndex, QWidget* parent)
    : QComboBox(parent), m_font(std::make_unique<Font>(*SkinAtlas::instance()->font(fontIndex)))
{
    enterFontState(*m_font, 0);
    setFont(*m_font);
    setPaletteColor(this, {QPalette::Text}, m_font->color());
    setEditable(false);
    setFrame(false);
    setStyleSheet(baseStyle() +
                  QStringLiteral("QComboBox { border: 1px solid gray; padding-left: 5px; }") +
                  listStyle(m_font->color().name()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    view()->installEventFilter(this);
}

// Defined here because the header only declares Font, and unique_ptr needs the complete type to
// delete it.
ComboBox::~ComboBox() = default;

// Hides QWidget::setEnabled(), which is not virtual: a call through a QWidget pointer changes the
// enabled state without this restyling.
void ComboBox::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    enterFontState(*m_font, enabled ? 0 : 4);
    const QString color = m_font->color().name();
    if (enabled) {
        // setStyleSheet() replaces the whole sheet, so the base style has to be put in front
        // again.
        setStyleSheet(baseStyle() +
                      QStringLiteral("QComboBox { border: 1px solid gray;  padding-left: 5px;}") +
                      listStyle(QStringLiteral("gray")));
    } else {
        setStyleSheet(
            baseStyle() +
            QStringLiteral("QComboBox { border: 1px solid %1;  padding-left: 5px;}").arg(color) +
            listStyle(color));
    }
    setPaletteColor(this, {QPalette::Text, QPalette::WindowText}, m_font->color());
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the open list closes the list only, not what a window shortcut does with it.
    if (watched == view() && event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && view()->isVisible()) {
        event->accept();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
