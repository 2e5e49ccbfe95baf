#include "optionspanel.h"

#include "keyring.h"
#include "player.h"
#include "playeroptionbrowser.h"
#include "skinloader.h"

ShellOptionsHost::ShellOptionsHost(Player* window) : OptionsHost(window), m_window(window)
{
    setInstance(this);
    if (ProxyKeyring* keyring = window->proxyKeyring())
        connect(keyring, &ProxyKeyring::ready, this, &OptionsHost::proxyPasswordKept);
}

ShellOptionsHost::~ShellOptionsHost() = default;

bool ShellOptionsHost::checkLameEncDll()
{
    return !m_window || m_window->checkLameEncDll();
}

bool ShellOptionsHost::isAutostart() const
{
    return m_window ? m_window->isAutostart() : OptionsHost::isAutostart();
}

bool ShellOptionsHost::setAutostart(bool on)
{
    if (!m_window)
        return OptionsHost::setAutostart(on);
    m_window->setAutostart(on);
    // The main window logs a failure; what counts is whether the entry now says so.
    return m_window->isAutostart() == on;
}

void ShellOptionsHost::storeProxyPassword(const QString& password)
{
    ProxyKeyring* keyring = m_window ? m_window->proxyKeyring() : nullptr;
    if (!keyring) {
        OptionsHost::storeProxyPassword(password);
        return;
    }
    keyring->store(password);
}

bool ShellOptionsHost::proxyPasswordPersistent() const
{
    ProxyKeyring* keyring = m_window ? m_window->proxyKeyring() : nullptr;
    return keyring && keyring->isPersistent();
}

void installOptionsPanel(Player* window, PlayerOptionBrowser* panel, const SkinPlacement& placement,
                         int width)
{
    if (!window->findChild<ShellOptionsHost*>(QString(), Qt::FindDirectChildrenOnly))
        new ShellOptionsHost(window);
    panel->setPlacement(width, placement.optionHeight, placement.optionPanel.y(),
                        placement.optionClosedHeight, placement.optionAnimationPos);
}
