/*
 * Passes the session manager's question to a handler and turns its answer into release or cancel.
 */
#include "sessionend.h"

#include <QGuiApplication>
#include <QSessionManager>

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    // Direct, because the manager reference is only good during the signal and Qt acts on the
    // answer once the slots return.
    connect(app, &QGuiApplication::commitDataRequest, this, &SessionEnd::onCommitDataRequest,
            Qt::DirectConnection);
    connect(
        app, &QGuiApplication::saveStateRequest, this,
        [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); },
        Qt::DirectConnection);
}

bool SessionEnd::query()
{
    return !m_handler || m_handler();
}

void SessionEnd::onCommitDataRequest(QSessionManager& manager)
{
    // Without leave to interact the session ends whatever we say.
    if (!manager.allowsInteraction())
        return;
    if (query())
        manager.release();
    else
        manager.cancel();
}
