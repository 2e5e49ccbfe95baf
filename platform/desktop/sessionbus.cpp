/*
 * Settles DBUS_SESSION_BUS_ADDRESS for the whole process. avoidAutolaunch fills in an address only
 * when none is set, while avoidSilentBus tests the address it finds and replaces it when no answer
 * comes.
 */
#include "sessionbus.h"

#include "busopener.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

void SessionBus::avoidAutolaunch()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QByteArray socket = runtime + "/bus";
        struct stat info {
        };
        // A plain file or another user's socket is not taken. With /run/user/1000 the address
        // becomes unix:path=/run/user/1000/bus.
        if (::stat(socket.constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
            info.st_uid == ::getuid()) {
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + socket);
            return;
        }
    }
    // An address of no known transport: connecting fails at once, nothing is started.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

QString SessionBus::avoidSilentBus()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    QString error;
    if (BusOpener::answers(address, kAnswerMs, &error))
        return QString();
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return error;
}
