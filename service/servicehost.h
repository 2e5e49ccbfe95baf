#pragma once

#include "registeredhost.h"

// What the service client needs of the main window. The shell registers its implementation at
// start-up; until then the client keeps no statistics-pending state.
class ServiceHost : public RegisteredHost<ServiceHost>
{
public:
    virtual ~ServiceHost() = default;

    // The statistics-pending flag (the main window's use-time-active flag): set while a
    // statistics upload is under way. Called on the thread of the uploading client, so an
    // implementation must be safe to call from any thread.
    virtual bool GetUseTimeActive() const = 0;
    virtual void SetUseTimeActive(bool active) = 0;

    // instance() and setInstance(): the registered host must outlive every client.
};
