/*
 * Keeps the one registered host in a function-local guarded pointer, created on first use, so a
 * destroyed host reads back as null.
 */
#include "popuphost.h"

#include <QPointer>

namespace
{
QPointer<PopupHost>& registered()
{
    static QPointer<PopupHost> host;
    return host;
}
} // namespace

PopupHost::PopupHost(QObject* parent) : QObject(parent) {}

PopupHost::~PopupHost()
{
    if (registered() == this)
        registered() = nullptr;
}

PopupHost* PopupHost::instance()
{
    return registered();
}

void PopupHost::setInstance(PopupHost* host)
{
    registered() = host;
}
