/*
 * Holds the registered host in one atomic pointer, null until one is set.
 */
#include "recordinghost.h"

#include <atomic>

namespace
{
std::atomic<RecordingHost*> s_host{nullptr};
} // namespace

RecordingHost* RecordingHost::instance()
{
    return s_host.load();
}

void RecordingHost::setInstance(RecordingHost* host)
{
    s_host.store(host);
}
