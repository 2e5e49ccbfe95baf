#pragma once

#include "button.h"
#include "hoverwidget.h"
#include "label.h"
#include "playerpanelhost.h"
#include "playerview.h"
#include "windowhostdouble.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QWidget>

#include <memory>

// What a panel sends its presenter: the element ids of its presses and its volume.
class PressRecorder : public QObject
{
    Q_OBJECT
public:
    void listen(PlayerView* view)
    {
        connect(view, &PlayerView::elementPressed, this, [this](int id) { pressed.append(id); });
        connect(view, &PlayerView::volumeChanged, this,
                [this](int value) { volumes.append(value); });
    }
    QList<int> pressed;
    QList<int> volumes;
};

// Include "moc_panelhost.cpp" in the test source that uses this header.

// A plain host: a main window widget, the recorder of a panel's presses, a content area and a
// hover panel factory that records its calls.
class PanelHost : public PlayerPanelHost
{
    Q_OBJECT
public:
    PanelHost()
    {
        PlayerPanelHost::setInstance(this);
        window.main = main.get();
        window.content = content.get();
    }
    ~PanelHost() override { PlayerPanelHost::setInstance(nullptr); }

    void setDetailId(int id) override { detailIds.append(id); }
    HoverWidget* createHoverWidget(int playType, int id, QWidget* parent) override
    {
        hoverRequests.append(qMakePair(playType, id));
        if (playType == 2)
            return nullptr;
        auto* panel = new HoverWidget(parent);
        // Rows of options as the station panel lays them out, 19 pixels apart.
        for (int row = 0; row < hoverRows; ++row)
            panel->addOptionIcon(new Label(panel), 29, 5 + 19 * row, QString(), 0, 0);
        return panel;
    }
    int hoverRows = 0;

    std::unique_ptr<QWidget> main = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> content = std::make_unique<QWidget>();
    PressRecorder control;
    QList<int> detailIds;
    QList<QPair<int, int>> hoverRequests;
    // The window port over the same widgets.
    WindowHostDouble window;
};
