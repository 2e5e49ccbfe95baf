/*
 * Keeps two horizontal rows side by side in one layout, animated icons first and text labels after
 * them. Icons and labels are appended one at a time, and the two lists record what each row holds.
 * clear() deletes through these lists and puts fresh rows in place, so the widget can be filled
 * again at once.
 */
#include "detailstatuswidget.h"

#include "animpicture.h"
#include "font.h"
#include "label.h"
#include "skinatlas.h"

#include <QHBoxLayout>

namespace
{
constexpr int StatusFont = 55;
constexpr int IconInterval = 120;
} // namespace

DetailStatusWidget::DetailStatusWidget(QWidget* parent) : QWidget(parent)
{
    m_main = new QHBoxLayout(this);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(5);
    m_iconRow = new QHBoxLayout;
    m_iconRow->setContentsMargins(0, 0, 0, 0);
    m_iconRow->setSpacing(0);
    m_lineRow = new QHBoxLayout;
    m_lineRow->setContentsMargins(0, 0, 0, 0);
    m_lineRow->setSpacing(0);
    m_main->addLayout(m_iconRow);
    m_main->addLayout(m_lineRow);
}

DetailStatusWidget::~DetailStatusWidget()
{
    // Icons made without a parent that no layout has handed to the widget.
    for (animPicture* icon : qAsConst(m_icons))
        if (!icon->parent())
            delete icon;
}

void DetailStatusWidget::addStatusIcon(int pictureId)
{
    auto* icon = new animPicture;
    m_icons.append(icon);
    icon->setAnimation(pictureId, IconInterval);
    m_iconRow->addWidget(icon, 0, Qt::AlignBottom);
    // Pins the width the icon has once its animation is set, so the layout can neither stretch nor
    // squeeze it.
    icon->setFixedWidth(icon->width());
}

void DetailStatusWidget::addStatusLine(const QString& text)
{
    if (text.isEmpty())
        return;
    const Font* font = SkinAtlas::instance()->font(StatusFont);
    // Upper-casing comes before the HTML escaping; the other way round an escaped "&lt;" would
    // turn into "&LT;".
    const QString shown =
        font && font->capitalization() == QFont::AllUppercase ? text.toUpper() : text;
    auto* label = new Label(StatusFont, QString(), this);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<font color=\"#DDA418\">//// </font>") + shown.toHtmlEscaped());
    label->setClickable(false);
    label->setWordWrap(true);
    label->setMinimumHeight(label->textHeight());
    m_lineRow->addWidget(label);
    m_lines.append(label);
}

void DetailStatusWidget::clear()
{
    // Deleting a layout leaves its widgets alive, so the icons and labels are deleted separately
    // through their lists. Pointers taken earlier from icons() or lines() dangle after this.
    m_main->removeItem(m_iconRow);
    m_main->removeItem(m_lineRow);
    delete m_iconRow;
    delete m_lineRow;
    m_iconRow = new QHBoxLayout;
    m_lineRow = new QHBoxLayout;
    m_main->addLayout(m_iconRow);
    m_main->addLayout(m_lineRow);
    qDeleteAll(m_icons);
    m_icons.clear();
    qDeleteAll(m_lines);
    m_lines.clear();
}
