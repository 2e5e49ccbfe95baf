#pragma once

#include "optionshost.h"

#include <QPointer>

class Player;
class PlayerOptionBrowser;
struct SkinPlacement;

// The shell's side of the settings pages: the MP3 encoder check, the autostart entry and the
// proxy password's keyring go through the main window.
class ShellOptionsPort : public OptionsHost
{
    Q_OBJECT
public:
    explicit ShellOptionsPort(Player* window);
    ~ShellOptionsPort() override;

    bool checkLameEncDll() override;
    bool isAutostart() const override;
    bool setAutostart(bool on) override;
    void storeProxyPassword(const QString& password) override;
    bool proxyPasswordPersistent() const override;

private:
    QPointer<Player> m_window;
};

// Places the options panel from the skin values (it rests collapsed).
void installOptionsPanel(Player* window, PlayerOptionBrowser* panel, const SkinPlacement& placement,
                         int width);
