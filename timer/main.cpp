// The wake-up timer program: resident beside the player, it starts the player in time for a
// planned recording, wakes the machine for it and asks before the session ends while one is due.

#include "myapplication.h"

#include <QtGlobal>

int main(int argc, char* argv[])
{
    // The session manager's question before the session ends reaches X11 clients only: run on
    // X11 (XWayland under Wayland) unless a platform was chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    myapplication app(argc, argv);
    return app.run();
}
