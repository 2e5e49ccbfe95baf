#include "optionspanel.h"

#include "keyring.h"
#include "player.h"
#include "playeroptionbrowser.h"
#include "skinloader.h"

ShellOptionsPort::ShellOptionsPort(Player* window) : m_window(window)
{
    if (ProxyKeyring* keyring = window->proxyKeyring())
        connect(keyring, &ProxyKeyring::ready, this, &OptionsHost::proxyPasswordKept);
}

ShellOptionsPort::~ShellOptionsPort() = default;

bool ShellOptionsPort::checkLameEncDll()
{
    return !m_window || m_window->checkLameEncDll();
}

bool ShellOptionsPort::isAutostart() const
{
    return m_window ? m_window->isAutostart() : OptionsHost::isAutostart();
}

bool ShellOptionsPort::setAutostart(bool on)
{
    if (!m_window)
        return OptionsHost::setAutostart(on);
    m_window->setAutostart(on);
    // The main window logs a failure; what counts is whether the entry now says so.
    return m_window->isAutostart() == on;
}

void ShellOptionsPort::storeProxyPassword(const QString& password)
{
    ProxyKeyring* keyring = m_window ? m_window->proxyKeyring() : nullptr;
    if (!keyring) {
        OptionsHost::storeProxyPassword(password);
        return;
    }
    keyring->store(password);
}

bool ShellOptionsPort::proxyPasswordPersistent() const
{
    ProxyKeyring* keyring = m_window ? m_window->proxyKeyring() : nullptr;
    return keyring && keyring->isPersistent();
}

void installOptionsPanel(Player* /*window*/, PlayerOptionBrowser* panel,
                         const SkinPlacement& placement, int width)
{
    panel->setPlacement(width, placement.optionHeight, placement.optionPanel.y(),
                        placement.optionClosedHeight, placement.optionAnimationPos);
}
