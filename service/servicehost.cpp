/*
 * Holds the registered host in an atomic pointer; a destroyed host clears it only if still
 * registered itself.
 */
#include "servicehost.h"

#include <atomic>

namespace
{
std::atomic<ServiceHost*> s_host{nullptr};
}

ServiceHost::~ServiceHost()
{
    ServiceHost* self = this;
    s_host.compare_exchange_strong(self, nullptr);
}

ServiceHost* ServiceHost::instance()
{
    return s_host.load();
}

void ServiceHost::setInstance(ServiceHost* host)
{
    s_host.store(host);
}
