// Desktop steps: the web panel shows its page inside the main window.
#include "desktoptest.h"

#include <QtTest>

namespace
{
// The top left of the web panel's page in the default window, relative to its top left: the
// page's heading is there.
constexpr QRect kPanelPageTop(12, 336, 300, 80);
// Pixels darker than the skin's panel, as the heading's letters are.
constexpr int kTextGray = 90;
constexpr int kTextPixels = 40;

int darkPixels(const QImage& shot, const QRect& area)
{
    int count = 0;
    const QRect inside = area & shot.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += qGray(shot.pixel(x, y)) < kTextGray ? 1 : 0;
    return count;
}
} // namespace

void DesktopTest::webPanelShowsItsPage()
{
    Findings findings;
    // A fresh home opens the panel; its page loads once the window is on the screen.
    const QRect page = onScreen(kPanelPageTop);
    const bool shown =
        waitUntil([&] { return darkPixels(m_x.grab(), page) >= kTextPixels; }, 30000, 300);
    shoot("web-panel-page");
    findings.check(shown, QStringLiteral("%1: the web panel shows no page (no text in %2)")
                              .arg(m_shots.lastName(), rectText(page)));
    checkWindows(findings);
    checkNoBlackArea(findings, m_main.geometry, "the window with the web panel's page");
    QL_VERIFY_FINDINGS(findings, m_shots);
}
