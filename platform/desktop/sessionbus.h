#pragma once

// Without a session bus, the D-Bus libraries start one of their own on first use (a
// "dbus-launch" daemon for the X display) that keeps running after the program ended. Call
// before the application object exists: with no session bus address set, the address becomes
// the user's standard bus socket when there is one, else one that cannot connect, so that a
// library asking for the session bus finds none instead of starting one.
namespace SessionBus
{
void avoidAutolaunch();
} // namespace SessionBus
