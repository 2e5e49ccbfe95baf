/*
 * Shows three on/off settings as switch rows and keeps them in the database. load() fills the
 * switches from their keys. A click on any switch runs save(), which writes all three through one
 * SettingsWrite and reloads the page when that fails.
 */
#include "settingschannel.h"

#include "button.h"
#include "database.h"
#include "label.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
// Indexed by row, in the same order as the captions in the constructor: row 1 is the big cache in
// both. Reordering one list alone would store a switch under another setting's key.
const char* const kKeys[] = {"CFG_Channel_Play_last_Channel", "CFG_Channel_Use_Big_Cache",
                             "CFG_Channel_Use_HTTP_Stream"};
} // namespace

SettingsChannel::SettingsChannel(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 11, 6, 0);
    auto* inner = new QVBoxLayout();
    outer->addLayout(inner);
    const QString texts[] = {tr("TEXT_CONFIG_SETTINGS_STATION_PLAYLASTSTATION"),
                             tr("TEXT_CONFIG_SETTINGS_STATION_BUFFER"),
                             tr("TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM")};
    for (int row = 0; row < 3; ++row) {
        // Row 0 gets no help button, so only rows 1 and 2 have their help connected below.
        m_rows[row] = SettingsPage::makeSwitchRow(this, texts[row], row > 0);
        inner->addLayout(m_rows[row].layout);
    }
    inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(m_rows[0].check, &Button::clicked, this,
            &SettingsChannel::slotCBClickedPlayLastChannel);
    connect(m_rows[1].check, &Button::clicked, this, &SettingsChannel::slotCBClickedUseBigCache);
    connect(m_rows[2].check, &Button::clicked, this, &SettingsChannel::slotCBClickedUseHttpStream);
    connect(m_rows[1].help, &Button::hoverActionStart, this,
            &SettingsChannel::slotShowHelpUseBigCache);
    connect(m_rows[2].help, &Button::hoverActionStart, this,
            &SettingsChannel::slotShowHelpUseHttpStream);

    SettingsPage::addToTabOrder(this, {m_rows[0].check, m_rows[1].check, m_rows[2].check});
}

void SettingsChannel::load()
{
    for (int row = 0; row < 3; ++row)
        SettingsPage::setOn(m_rows[row].check,
                            Database::instance()->getSysValBool(QLatin1String(kKeys[row])));
}

bool SettingsChannel::save()
{
    SettingsWrite change;
    // After a failed write, setFlag() skips the remaining ones, so commit() is the only result
    // that needs checking.
    for (int row = 0; row < 3; ++row)
        change.setFlag(QLatin1String(kKeys[row]), SettingsPage::isOn(m_rows[row].check));
    if (change.commit())
        return true;
    SettingsPage::reportStoreFailure(this);
    load();
    return false;
}

void SettingsChannel::slotCBClickedPlayLastChannel(int)
{
    save();
}

void SettingsChannel::slotCBClickedUseBigCache(int)
{
    save();
}

void SettingsChannel::slotCBClickedUseHttpStream(int)
{
    save();
}

void SettingsChannel::slotShowHelpUseBigCache()
{
    showBubblePopupHelp(m_rows[1].help, SettingsPage::withPlayerName(
                                            tr("TEXT_CONFIG_SETTINGS_STATION_BUFFER_HELP")));
}

void SettingsChannel::slotShowHelpUseHttpStream()
{
    showBubblePopupHelp(m_rows[2].help, SettingsPage::withPlayerName(
                                            tr("TEXT_CONFIG_SETTINGS_STATION_HTTPSTREAM_HELP")));
}

void SettingsChannel::showBubblePopupHelp(const Button* button, QString text)
{
    // The bubble belongs to its page and can go at any time; as a QPointer, m_bubble then turns
    // null instead of dangling.
    m_bubble = SettingsPage::showHelpBubble(this, button, text);
}
