/*
 * Shows three switches whose values live in two places: autostart with the options host, the other
 * two as flags in the database. A click on any switch runs save(), which writes the flags as one
 * change and then hands autostart to the host. If either part fails, load() fills all three again
 * from both places.
 */
#include "settingsgeneral.h"

#include "button.h"
#include "database.h"
#include "optionshost.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
// These keys belong to rows 1 and 2. Row 0 has none, so the rows are handled one by one in load()
// and save() rather than in a loop.
const char* const kTrayKey = "CFG_General_Player_in_SystemTray";
const char* const kUpdateKey = "CFG_General_Get_UpdateInfo";
} // namespace

SettingsGeneral::SettingsGeneral(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 11, 6, 0);
    auto* inner = new QVBoxLayout();
    const QString texts[] = {tr("TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART"),
                             tr("TEXT_CONFIG_SETTINGS_GENERAL_SYSTEMTRAY"),
                             tr("TEXT_CONFIG_SETTINGS_GENERAL_UPDATES")};
    for (int row = 0; row < 3; ++row) {
        // Every row has a help button here, which helpButton() relies on for rows 0 to 2; it does
        // not check its argument.
        m_rows[row] = SettingsPage::makeSwitchRow(this, texts[row], true);
        inner->addLayout(m_rows[row].layout);
    }
    inner->addSpacing(20);
    inner->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    inner->addStretch();
    outer->addLayout(inner);

    connect(m_rows[0].check, &Button::clicked, this, &SettingsGeneral::slotCBClickedAutostart);
    connect(m_rows[1].check, &Button::clicked, this, &SettingsGeneral::slotCBClickedSystemTray);
    connect(m_rows[2].check, &Button::clicked, this, &SettingsGeneral::slotCBClickedUpdateInfo);
    connect(m_rows[0].help, &Button::hoverActionStart, this,
            &SettingsGeneral::slotShowHelpAutostart);
    connect(m_rows[1].help, &Button::hoverActionStart, this,
            &SettingsGeneral::slotShowHelpSystemTray);
    connect(m_rows[2].help, &Button::hoverActionStart, this,
            &SettingsGeneral::slotShowHelpUpdateInfo);

    SettingsPage::addToTabOrder(this, {m_rows[0].check, m_rows[1].check, m_rows[2].check});
}

void SettingsGeneral::load()
{
    Database* db = Database::instance();
    SettingsPage::setOn(m_rows[0].check, SettingsPage::host()->isAutostart());
    SettingsPage::setOn(m_rows[1].check, db->getSysValBool(QLatin1String(kTrayKey)));
    SettingsPage::setOn(m_rows[2].check, db->getSysValBool(QLatin1String(kUpdateKey)));
}

bool SettingsGeneral::save()
{
    SettingsWrite change;
    change.setFlag(QLatin1String(kTrayKey), SettingsPage::isOn(m_rows[1].check));
    change.setFlag(QLatin1String(kUpdateKey), SettingsPage::isOn(m_rows[2].check));
    // The host call below stands to the left of the &&, so autostart is written even when this
    // commit fails. The result is true only if both succeeded.
    bool stored = change.commit();
    // The desktop entry is no part of the database unit; it is written after the keys.
    stored = SettingsPage::host()->setAutostart(SettingsPage::isOn(m_rows[0].check)) && stored;
    if (stored)
        return true;
    SettingsPage::reportStoreFailure(this);
    // The two parts can end differently. If the flags were stored and autostart was not, rows 1
    // and 2 keep their new state and only row 0 goes back.
    load();
    return false;
}

// The argument is not needed here or in the next two slots, as save() reads every switch itself.
void SettingsGeneral::slotCBClickedAutostart(int)
{
    save();
}

void SettingsGeneral::slotCBClickedSystemTray(int)
{
    save();
}

void SettingsGeneral::slotCBClickedUpdateInfo(int)
{
    save();
}

void SettingsGeneral::slotShowHelpAutostart()
{
    showBubblePopupHelp(m_rows[0].help, SettingsPage::withPlayerName(
                                            tr("TEXT_CONFIG_SETTINGS_GENERAL_AUTOSTART_HELP")));
}

void SettingsGeneral::slotShowHelpSystemTray()
{
    showBubblePopupHelp(m_rows[1].help, SettingsPage::withPlayerName(
                                            tr("TEXT_CONFIG_SETTINGS_GENERAL_SYSTEMTRAY_HELP")));
}

void SettingsGeneral::slotShowHelpUpdateInfo()
{
    showBubblePopupHelp(m_rows[2].help, SettingsPage::withPlayerName(
                                            tr("TEXT_CONFIG_SETTINGS_GENERAL_UPDATES_HELP")));
}

void SettingsGeneral::showBubblePopupHelp(const Button* button, QString text)
{
    // m_bubble is a QPointer and turns null when the bubble is deleted, so bubble() never returns
    // a dangling pointer.
    m_bubble = SettingsPage::showHelpBubble(this, button, text);
}
