#pragma once

#include "registeredhost.h"

#include <functional>

// What the program's session (the main window) offers the catalogue, service and audio layers:
// the statistics-pending flag, the shutdown countdown and the end of the session after a
// suspend. The shell registers its implementation at start-up; without one the client keeps no
// statistics-pending state, no countdown (so no power-off) runs and nothing closes. A destroyed
// host unregisters itself; the registered one must outlive every client.
class SessionHost : public RegisteredHost<SessionHost>
{
public:
    virtual ~SessionHost() = default;

    // The statistics-pending flag (the main window's use-time-active flag): set while a
    // statistics upload is under way. Called on the thread of the uploading client, so an
    // implementation must be safe to call from any thread.
    virtual bool GetUseTimeActive() const = 0;
    virtual void SetUseTimeActive(bool active) = 0;

    // Opens the shutdown countdown; when it runs out without being cancelled, whenElapsed runs
    // (on the thread of the application object).
    virtual void startShutdownCountdown(std::function<void()> whenElapsed) = 0;
    // Closes the main window, ending the session.
    virtual void closeMainWindow() = 0;
};
