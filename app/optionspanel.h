#pragma once

#include "optionshost.h"

#include <QPointer>

class PlayerOptionBrowser;
class PlayerPowerWindow;
struct SkinPlacement;

// The shell's side of the settings pages: the MP3 encoder check, and the autostart entry and
// the proxy password's keyring of the window's power side.
class ShellOptionsPort : public OptionsHost
{
    Q_OBJECT
public:
    explicit ShellOptionsPort(PlayerPowerWindow* power);
    ~ShellOptionsPort() override;

    bool checkLameEncDll() override;
    bool isAutostart() const override;
    bool setAutostart(bool on) override;
    void storeProxyPassword(const QString& password) override;
    bool proxyPasswordPersistent() const override;

private:
    QPointer<PlayerPowerWindow> m_power;
};

// Places the options panel from the skin values (it rests collapsed).
void installOptionsPanel(PlayerOptionBrowser* panel, const SkinPlacement& placement, int width);
