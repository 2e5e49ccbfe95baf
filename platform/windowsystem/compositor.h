#pragma once

// Whether a compositing manager runs on the display the program uses. Only then may a window
// be translucent; without one, translucent pixels come out black and shapes need a window
// mask instead.
namespace Compositor
{
// On X11: the selection _NET_WM_CM_S<screen> has an owner. False on platforms without such a
// manager (offscreen) and before the application object exists.
bool isRunning();
} // namespace Compositor
