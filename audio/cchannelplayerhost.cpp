#include "cchannelplayerhost.h"

#include <atomic>

namespace
{
// The registered host of one kind; a host that goes away unregisters itself.
template <class Host> std::atomic<Host*>& registered()
{
    static std::atomic<Host*> host{nullptr};
    return host;
}

template <class Host> void unregister(Host* self)
{
    registered<Host>().compare_exchange_strong(self, nullptr);
}
} // namespace

cChannelPlayerHost::~cChannelPlayerHost()
{
    unregister(this);
}

cChannelPlayerHost* cChannelPlayerHost::instance()
{
    return registered<cChannelPlayerHost>().load();
}

void cChannelPlayerHost::setInstance(cChannelPlayerHost* host)
{
    registered<cChannelPlayerHost>().store(host);
}

cRecordingRunHost::~cRecordingRunHost()
{
    unregister(this);
}

cRecordingRunHost* cRecordingRunHost::instance()
{
    return registered<cRecordingRunHost>().load();
}

void cRecordingRunHost::setInstance(cRecordingRunHost* host)
{
    registered<cRecordingRunHost>().store(host);
}
