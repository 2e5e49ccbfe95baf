/*
 * Builds the imprint page, whose thanks text scrolls by two arrow buttons instead of a visible
 * scroll bar. The vertical bar of the scroll area is hidden but still holds range and position:
 * the buttons trigger steps on it, and its signals come back to the slots that enable or disable
 * the buttons. The slots therefore keep no scroll state of their own.
 */
#include "impressum.h"

#include "apppaths.h"
#include "button.h"
#include "database.h"
#include "label.h"
#include "settingspage.h"
#include "skinapi.h"
#include "skinwidgethelpers.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{
// Put between the player's name and its versions.
const char* const kNameSuffix = " Radio ";

// Word wrap lets long translated texts grow in height rather than widen the page.
Label* makeCentred(int font, const QString& text, QWidget* parent)
{
    auto* label = new Label(font, text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

Button* makeScrollButton(int picture, QWidget* parent)
{
    auto* button = new Button(picture, parent);
    button->setMaximumWidth(113);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}
} // namespace

Impressum::Impressum(QWidget* parent)
    : QWidget(parent), m_info(new Label(SettingsPage::TitleFont, QString(), this)),
      m_up(makeScrollButton(SkinPicture::ListUpArrow, this)), m_scroll(new QScrollArea(this)),
      m_down(makeScrollButton(SkinPicture::ListDownArrow, this))
{
    Database* db = Database::instance();
    m_info->setMinimumHeight(36);
    m_info->setWordWrap(true);
    m_info->setStyleSheet(SettingsPage::skinValue(QStringLiteral("Impressum-InfoLabel")));
    // The values fill %1 to %4 in this order: suffix, player version, skin name, skin version. A
    // single arg call replaces them in one pass, so a percent sign inside a value is not taken for
    // a placeholder.
    m_info->setText(AppPaths::playerName() +
                    tr("TEXT_CONFIG_IMPRINT_PLAYERINFO")
                        .arg(QString::fromLatin1(kNameSuffix),
                             db->getSysVal(QStringLiteral("PlayerVersion"), true),
                             SettingsPage::skinValue(QStringLiteral("player_display_skin_name")),
                             db->getSysVal(QStringLiteral("SkinVersion"), true)));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 3);
    outer->addWidget(m_info);
    outer->addSpacing(6);
    auto* address = new Label(SettingsPage::TextFont, tr("TEXT_CONFIG_IMPRINT_ADRESS"), this);
    address->setWordWrap(true);
    outer->addWidget(address);
    outer->addSpacing(6);

    // Made without a parent, because the scroll area takes ownership in setWidget below.
    auto* thanks = new QWidget();
    setPaletteColor(thanks, {QPalette::Base, QPalette::Window}, Qt::transparent);
    auto* thanksLayout = new QVBoxLayout(thanks);
    thanksLayout->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(thanks);
    setPaletteColor(inner, {QPalette::Base, QPalette::Window}, Qt::transparent);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 0, 0);
    innerLayout->setSpacing(0);
    innerLayout->addWidget(
        makeCentred(SettingsPage::TitleFont, tr("TEXT_CONFIG_IMPRINT_THANKS"), inner));
    innerLayout->addSpacing(4);
    innerLayout->addWidget(
        makeCentred(SettingsPage::TextFont, tr("TEXT_CONFIG_IMPRINT_THANKS_DEV"), inner));
    innerLayout->addSpacing(6);
    Label* design =
        makeCentred(SettingsPage::TextFont, tr("TEXT_CONFIG_IMPRINT_THANKS_DESIGN"), inner);
    design->setObjectName(QStringLiteral("m_labelImpressThanksDesign"));
    innerLayout->addWidget(design);
    innerLayout->addSpacing(6);
    Label* tester =
        makeCentred(SettingsPage::TextFont, tr("TEXT_CONFIG_IMPRINT_THANKS_TESTER"), inner);
    tester->setObjectName(QStringLiteral("m_labelImpressThanksTester"));
    innerLayout->addWidget(tester);
    innerLayout->addSpacing(6);
    thanksLayout->addWidget(inner);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hiding the bar does not switch it off: it still follows the size of the content, which the
    // buttons depend on.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the width of the viewport, so the wrapped labels break there and only
    // the height can overflow.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(thanks);
    m_scroll->viewport()->setAutoFillBackground(false);
    // This must come after setWidget, which turns the automatic background fill of its widget on.
    thanks->setAutoFillBackground(false);

    auto* scrollColumn = new QVBoxLayout();
    scrollColumn->addWidget(m_up, 0, Qt::AlignHCenter);
    scrollColumn->addWidget(m_scroll, 1);
    scrollColumn->addWidget(m_down, 0, Qt::AlignHCenter);
    outer->addLayout(scrollColumn, 1);
    outer->addWidget(
        makeCentred(SettingsPage::TextFont, tr("TEXT_CONFIG_IMPRINT_COPYRIGHT"), this));

    // The view starts at the top. slotRangeChanged never enables this button, so it stays off
    // until the position leaves 0.
    m_up->setEnabled(false);
    m_up->setAccessibleText(tr("TEXT_CONFIG_IMPRINT_SCROLL_UP"));
    m_down->setAccessibleText(tr("TEXT_CONFIG_IMPRINT_SCROLL_DOWN"));
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(m_up, &Button::clicked, this, &Impressum::slotScrollUp);
    connect(m_down, &Button::clicked, this, &Impressum::slotScrollDown);
    connect(bar, &QScrollBar::valueChanged, this, &Impressum::slotValueChanged);
    connect(bar, &QScrollBar::rangeChanged, this, &Impressum::slotRangeChanged);
    // rangeChanged reports later changes only, so the range the bar already has is applied by
    // hand.
    slotRangeChanged(bar->minimum(), bar->maximum());

    setStyleSheet(resourceText(QStringLiteral(":/channel_scrollbar")));
}

// The bar keeps the step within its range, and the resulting valueChanged updates the buttons.
void Impressum::slotScrollUp()
{
    m_scroll->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

void Impressum::slotScrollDown()
{
    m_scroll->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// Switches off the button that points past an end. With a range of 0 to 120, value 0 disables up,
// 120 disables down, and 40 leaves both enabled.
void Impressum::slotValueChanged(int value)
{
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    m_up->setEnabled(value != 0);
    m_down->setEnabled(value != bar->maximum());
}

// A maximum of 0 means that the whole text fits, so neither button has anything to do. Otherwise
// only the down button is touched, since the state of the up button depends on the position and
// belongs to slotValueChanged.
void Impressum::slotRangeChanged(int, int max)
{
    if (max != 0) {
        m_down->setEnabled(true);
        return;
    }
    m_up->setEnabled(false);
    m_down->setEnabled(false);
}
