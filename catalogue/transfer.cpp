/*
 * Creates transfers through the registered service host, which supplies the concrete class.
 */
#include "transfer.h"

#include "servicetraffichost.h"

Transfer::Transfer(QObject* parent) : QObject(parent) {}

Transfer::~Transfer() = default;

std::unique_ptr<Transfer> Transfer::create()
{
    ServiceTrafficHost* host = ServiceTrafficHost::instance();
    return host ? host->createTransfer() : nullptr;
}
