#pragma once

#include "playeroptionbrowser.h"
#include "playerview.h"
#include "qlsizegrip.h"

#include <QPointer>
#include <QWidget>

// The panels the main window is made of: the player view, the options panel, the content area,
// the web panel and the size grip. The window replaces them as its skin is built; its helpers
// (surface, keys, start) read them here rather than through the window. Each is null until made
// and once deleted.
class WindowParts
{
public:
    PlayerView* playerView() const { return m_playerView; }
    PlayerOptionBrowser* optionBrowser() const { return m_optionBrowser; }
    QWidget* contentArea() const { return m_contentArea; }
    QWidget* browserPanel() const { return m_browserPanel; }
    qlSizeGrip* sizeGrip() const { return m_sizeGrip; }

    void setPlayerView(PlayerView* view) { m_playerView = view; }
    void setOptionBrowser(PlayerOptionBrowser* browser) { m_optionBrowser = browser; }
    void setContentArea(QWidget* area) { m_contentArea = area; }
    void setBrowserPanel(QWidget* panel) { m_browserPanel = panel; }
    void setSizeGrip(qlSizeGrip* grip) { m_sizeGrip = grip; }

private:
    QPointer<PlayerView> m_playerView;
    QPointer<PlayerOptionBrowser> m_optionBrowser;
    QPointer<QWidget> m_contentArea;
    QPointer<QWidget> m_browserPanel;
    QPointer<qlSizeGrip> m_sizeGrip;
};
