#pragma once

// Without a session bus, the D-Bus libraries start one of their own on first use (a
// "dbus-launch" daemon for the X display) that keeps running after the program ended. Call
// before the application object exists: with no session bus address set, the address becomes
// the user's standard bus socket when there is one, else one that cannot connect, so that a
// library asking for the session bus finds none instead of starting one.
#include <QString>

namespace SessionBus
{
void avoidAutolaunch();

// A session bus whose daemon does not answer (stopped, or a socket that accepts and never
// speaks) holds every library that connects to it on the window's thread for ever: Qt's
// accessibility bridge and the keyring library among them. Call before the application object
// exists: the daemon is asked once, for at most kAnswerMs, and one that does not answer is
// replaced by an address that cannot connect. Returns why it was replaced, else empty.
constexpr int kAnswerMs = 3000;
QString avoidSilentBus();
} // namespace SessionBus
