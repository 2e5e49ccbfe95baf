/*
 * Makes readers through a replaceable factory guarded by a mutex, or a DeferredReader when none is
 * set.
 */
#include "mediareader.h"

#include "medialibrary.h"

#include <mutex>

namespace
{
std::mutex s_factoryLock;
MediaReader::Factory s_factory;
} // namespace

std::unique_ptr<MediaReader> MediaReader::create()
{
    Factory factory;
    {
        // Copied so that the factory runs unlocked and may itself call setFactory().
        std::lock_guard<std::mutex> locker(s_factoryLock);
        factory = s_factory;
    }
    if (factory)
        return factory();
    return std::make_unique<DeferredReader>();
}

void MediaReader::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> locker(s_factoryLock);
    s_factory = std::move(factory);
}
