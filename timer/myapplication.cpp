/*
 * Decides what a start becomes: with an argument it hands that to a running instance and ends,
 * without one it ends if an instance runs, and otherwise it stays resident. The resident instance
 * passes incoming messages to the timer and keeps its event loop going until the timer is
 * quitting.
 */
#include "myapplication.h"

#include "apppaths.h"
#include "power.h"
#include "quillmeretimer.h"
#include "sessionend.h"
#include "singleinstance.h"
#include "timerguard.h"

#include <QMessageBox>

namespace
{
constexpr int kForwardTimeoutMs = 5000;
} // namespace

myapplication::myapplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Otherwise closing a message box, the last window, could end the program.
    setQuitOnLastWindowClosed(false);
}

bool myapplication::forward(const QString& id, const QString& argument)
{
    if (!SingleInstance::isInstanceRunning(id))
        return false;
    SingleInstance(id).sendMessage(argument, kForwardTimeoutMs);
    return true;
}

int myapplication::run()
{
    const QString playerName = AppPaths::playerName();
    const QString id = playerName + "Timer";
    setApplicationName(id);

    // A start with an argument only forwards it; without an instance it does nothing.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (!arguments.isEmpty()) {
        forward(id, arguments.first());
        return 0;
    }
    SingleInstance instance(id);
    if (instance.isRunning())
        return 0;

    setOrganizationName("quillmere GmbH");
    addLibraryPath(AppPaths::programFolder() + "plugins");
    if (m_translator.loadFromProgramFolder(AppPaths::programFolder()))
        installTranslator(&m_translator);

    QuillmereTimer timer(playerName);
    m_timer = &timer;
    connect(&instance, &SingleInstance::messageReceived, &timer, &QuillmereTimer::OnExternCall);
    // Queued, so quit() runs from the event loop after OnExternCall() has returned.
    connect(&timer, &QuillmereTimer::quitRequested, this, &QCoreApplication::quit,
            Qt::QueuedConnection);
    if (!timer.start()) {
        QMessageBox::information(nullptr, "quillmereTimer", timer.errorString());
        m_timer = nullptr;
        return 1;
    }

    SessionEnd sessionEnd;
    // Declared after the timer and sessionEnd, so it is destroyed before both.
    TimerGuard guard(&timer, playerName);
    guard.attach(Power::instance(), &sessionEnd);

    int result = 0;
    // A quit from elsewhere also ends exec(); the loop then enters it again unless a "quit"
    // message has set isQuitting().
    do
        result = exec();
    while (!timer.isQuitting());
    m_timer = nullptr;
    return result;
}
