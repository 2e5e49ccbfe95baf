#pragma once

#include "registeredhost.h"

#include <QObject>

class HoverWidget;
class QWidget;

// What the player panel and its floating pieces need of the layers above the widget kit: the
// playback controller and the browse screen's detail and hover panels (the window itself is
// WindowHost's). The main window registers one
// host at start-up; tests register their own. Every operation has a harmless default, so a
// host overrides only what it has.
class PlayerViewHost : public QObject, public RegisteredHost<PlayerViewHost>
{
    Q_OBJECT
public:
    explicit PlayerViewHost(QObject* parent = nullptr) : QObject(parent) {}

    // instance() and setInstance(): a host that is destroyed unregisters itself.

    // The playback controller: an object with the slots on_btn_pressed() (reads the element
    // id of the sending Button) and OnVolumeChanged(int). Null: buttons and volume stay
    // unconnected.
    virtual QObject* playerControl() const { return nullptr; }
    // The loudspeaker sink: an object with the signal SpectrumChanged(int x 10). The level
    // meter is connected to it queued; a slot setLevelsWanted(bool), where the sink has one,
    // hears whether the meter is on screen (called on the GUI thread).
    virtual QObject* audioOutput() const { return nullptr; }
    // The source of the playing position on the GUI thread: an object with the signal
    // TimeChanged(int position, int duration), emitted from the controller's queued time
    // handler. The time bar is connected to it queued.
    virtual QObject* timeSource() const { return nullptr; }

    // Hands an id to the detail view currently shown in the content area.
    virtual void setDetailId(int /*id*/) {}
    // The option hover panel of the playing item, by play type (0 station, 1 broadcast,
    // 3 podcast, 4 station without record); null for a type without a panel.
    virtual HoverWidget* createHoverWidget(int /*playType*/, int /*id*/, QWidget* /*parent*/)
    {
        return nullptr;
    }
};
