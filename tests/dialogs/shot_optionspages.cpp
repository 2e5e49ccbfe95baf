// Screenshots: the options panel slid out in a window of the default size, once per page.

#include "playeroptionbrowser.h"
#include "preferencewidget.h"
#include "settingsfixture.h"

#include <QApplication>
#include <QPainter>

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    QApplication app(argc, argv);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor("#4a5863"));
    window.setPalette(palette);
    if (!SettingsFixture::setUp(window))
        return 1;
    auto* panel = new PlayerOptionBrowser(&window);
    panel->setPlacement(780, 360, 96, 16, 16);
    panel->setCollapsed(false);
    const std::pair<int, const char*> pages[] = {
        {20, "equaliser"}, {23, "general"},  {24, "station"}, {25, "record"},
        {26, "podcasts"},  {27, "internet"}, {30, "contact"}, {33, "imprint"}};
    bool saved = true;
    for (const auto& [id, name] : pages) {
        panel->preferenceWidget()->showPage(id);
        QTest::qWait(100); // the page paints before the picture
        saved = saveScreenshot(window.grab().toImage(), QStringLiteral("options_") + name) && saved;
    }
    return saved ? 0 : 1;
}
