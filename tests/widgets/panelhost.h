#pragma once

#include "button.h"
#include "hoverwidget.h"
#include "label.h"
#include "playerpanelhost.h"
#include "windowhostdouble.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QWidget>

#include <memory>

// The playback controller as the panel sees it: records what reached its slots.
class PressRecorder : public QObject
{
    Q_OBJECT
public:
    QList<int> pressed; // element ids of the buttons that sent on_btn_pressed()
    QList<int> volumes;

public slots:
    void on_btn_pressed()
    {
        if (auto* button = qobject_cast<Button*>(sender()))
            pressed.append(button->id());
    }
    void OnVolumeChanged(int value) { volumes.append(value); }
};

// The loudspeaker sink and the controller's time signal.
class SignalSource : public QObject
{
    Q_OBJECT
signals:
    void SpectrumChanged(int, int, int, int, int, int, int, int, int, int);
    void TimeChanged(int position, int duration);
};

// Include "moc_panelhost.cpp" in the test source that uses this header.

// A plain host: a main window widget, the recording controller, the signal sources, a content
// area and a hover panel factory that records its calls.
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

    QObject* playerControl() const override { return &control; }
    QObject* audioOutput() const override { return &source; }
    QObject* timeSource() const override { return &source; }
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
    mutable PressRecorder control;
    mutable SignalSource source;
    QList<int> detailIds;
    QList<QPair<int, int>> hoverRequests;
    // The window port over the same widgets.
    WindowHostDouble window;
};
