#pragma once

#include "registeredhost.h"

#include <QString>

#include <functional>

// What the recording run needs of the main window: the shutdown countdown and closing the
// window after a suspend. The main window registers itself at start-up; without it no countdown
// (so no power-off) runs.
// A destroyed host unregisters itself.
class RecordingShellHost : public RegisteredHost<RecordingShellHost>
{
public:
    virtual ~RecordingShellHost() = default;

    // Opens the shutdown countdown; when it runs out without being cancelled, whenElapsed runs
    // (on the thread of the application object).
    virtual void startShutdownCountdown(std::function<void()> whenElapsed) = 0;
    virtual void closeMainWindow() = 0;
};
