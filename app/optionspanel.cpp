/*
 * Answers the settings pages from LameCheck and from the window's power side, and places the
 * options panel by the skin's values. The power window is held weakly: once it is gone, autostart
 * and password storing fall back to OptionsHost's own versions.
 */
#include "optionspanel.h"

#include "keyring.h"
#include "lamecheck.h"
#include "playeroptionbrowser.h"
#include "playerpowerwindow.h"
#include "skinloader.h"

// The power window must exist here, since it is asked for its keyring at once; only the later
// calls cope with null.
ShellOptionsPort::ShellOptionsPort(PlayerPowerWindow* power) : m_power(power)
{
    if (ProxyKeyring* keyring = power->keyring())
        connect(keyring, &ProxyKeyring::ready, this, &OptionsHost::proxyPasswordKept);
}

ShellOptionsPort::~ShellOptionsPort() = default;

bool ShellOptionsPort::checkLameEncDll()
{
    return LameCheck::checkLameEncDll();
}

bool ShellOptionsPort::isAutostart() const
{
    return m_power ? m_power->isAutostart() : OptionsHost::isAutostart();
}

bool ShellOptionsPort::setAutostart(bool on)
{
    if (!m_power)
        return OptionsHost::setAutostart(on);
    m_power->setAutostart(on);
    // A failure is logged; what counts is whether the entry now says so.
    return m_power->isAutostart() == on;
}

void ShellOptionsPort::storeProxyPassword(const QString& password)
{
    ProxyKeyring* keyring = m_power ? m_power->keyring() : nullptr;
    if (!keyring) {
        OptionsHost::storeProxyPassword(password);
        return;
    }
    keyring->store(password);
}

bool ShellOptionsPort::proxyPasswordPersistent() const
{
    // Null with no power window as well as with a power window that has no keyring; both count as
    // not persistent.
    ProxyKeyring* keyring = m_power ? m_power->keyring() : nullptr;
    return keyring && keyring->isPersistent();
}

void installOptionsPanel(PlayerOptionBrowser* panel, const SkinPlacement& placement, int width)
{
    panel->setPlacement(width, placement.optionHeight, placement.optionPanel.y(),
                        placement.optionClosedHeight, placement.optionAnimationPos);
}
