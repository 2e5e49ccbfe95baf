#pragma once

#include <functional>

class QObject;

// Work that must not hold up the thread that starts it. It runs on a thread of its own (so it
// gets a database connection of its own); then done runs with its result on context's thread,
// through that thread's event loop, unless context has gone by then. Whatever the work uses
// must stay alive until it has run (capture it by value or shared pointer). Threads still
// running when the application's event loop ends are waited for.
namespace BackgroundRun
{
void start(QObject* context, std::function<bool()> work, std::function<void(bool)> done);
} // namespace BackgroundRun
