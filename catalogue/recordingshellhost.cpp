/*
 * Holds the one registered host in an atomic pointer, so that it can be set and read from
 * different threads.
 */
#include "recordingshellhost.h"

#include <atomic>

namespace
{
std::atomic<RecordingShellHost*> s_host{nullptr};
} // namespace

RecordingShellHost::~RecordingShellHost()
{
    RecordingShellHost* self = this;
    // Clears the pointer only while it still names this object; a host registered later stays.
    s_host.compare_exchange_strong(self, nullptr);
}

RecordingShellHost* RecordingShellHost::instance()
{
    return s_host.load();
}

void RecordingShellHost::setInstance(RecordingShellHost* host)
{
    s_host.store(host);
}
