#include "transfer.h"

#include <QMutex>
#include <QMutexLocker>

namespace
{
QMutex s_factoryLock;
Transfer::Factory s_factory;
} // namespace

Transfer::Transfer(QObject* parent) : QObject(parent) {}

Transfer::~Transfer() = default;

std::unique_ptr<Transfer> Transfer::create()
{
    Factory factory;
    {
        QMutexLocker locker(&s_factoryLock);
        factory = s_factory;
    }
    return factory ? factory() : nullptr;
}

void Transfer::setFactory(const Factory& factory)
{
    QMutexLocker locker(&s_factoryLock);
    s_factory = factory;
}
