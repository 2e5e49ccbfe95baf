#include "transfer.h"

Transfer::Transfer(QObject* parent) : QObject(parent) {}

Transfer::~Transfer() = default;

std::unique_ptr<Transfer> Transfer::create()
{
    TransferHost* host = TransferHost::instance();
    return host ? host->createTransfer() : nullptr;
}
