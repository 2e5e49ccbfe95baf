// The main window's web panel, tray agent and encoder check.
#include "player.h"

#include "agent.h"
#include "browserdummy.h"
#include "lamecheck.h"
#include "playercontrol.h"

BrowserDummy* Player::createBrowserPanel()
{
    if (GetModus() == QLatin1String("STREAMSCANNER"))
        return nullptr;
    auto* panel = new BrowserDummy(this);
    connect(panel, &BrowserDummy::MaskChanged, this, &Player::OnChildMaskChanged);
    connect(panel, &BrowserDummy::externCall, this, &Player::externCallRequested);
    connect(PlayerControl::instance(), &PlayerControl::PlaybackStarted, panel,
            &BrowserDummy::ReloadWebsite);
    setBrowserPanel(panel);
    return panel;
}

BrowserDummy* Player::webPanel() const
{
    return qobject_cast<BrowserDummy*>(browserPanel());
}

bool Player::checkLameEncDll()
{
    return LameCheck::checkLameEncDll();
}

void Player::showTrayIcon()
{
    if (!m_trayAgent) {
        m_trayAgent = new QuillmereAgent(this);
        connect(m_trayAgent, &QuillmereAgent::restoreRequested, this, &Player::restoreWindow);
        // The window's own close asks about running recordings and ends the program.
        connect(m_trayAgent, &QuillmereAgent::quitRequested, this, &QWidget::close);
    }
    m_trayAgent->showIcon();
}
