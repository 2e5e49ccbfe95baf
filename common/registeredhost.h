#pragma once

#include <atomic>

// The one registered implementation of a host interface: a lower layer declares the interface
// (class Host : public RegisteredHost<Host>), an upper layer registers its implementation. A
// host that is destroyed while registered unregisters itself.
template <class Host> class RegisteredHost
{
public:
    // The registered host, or null.
    static Host* instance() { return static_cast<Host*>(slot().load()); }
    static void setInstance(Host* host) { slot().store(host); }

protected:
    RegisteredHost() = default;
    ~RegisteredHost()
    {
        RegisteredHost* self = this;
        slot().compare_exchange_strong(self, nullptr);
    }
    RegisteredHost(const RegisteredHost&) = delete;
    RegisteredHost& operator=(const RegisteredHost&) = delete;

private:
    static std::atomic<RegisteredHost*>& slot()
    {
        static std::atomic<RegisteredHost*> host{nullptr};
        return host;
    }
};
