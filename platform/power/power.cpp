/*
 * Chooses and keeps the power layer of the process: instance() returns the current one or makes
 * one from the environment, and setInstance() replaces it. The pointer clears itself when the
 * layer is destroyed; the flag then tells an installed layer that went away from one never
 * installed.
 */
#include "power.h"

#include "logindpower.h"
#include "memorypower.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QThread>

namespace
{
QMutex s_lock; // guards the two below
QPointer<Power> s_power;
bool s_installed = false;
} // namespace

Power::Power(QObject* parent) : QObject(parent) {}

Power::~Power() = default;

std::unique_ptr<Power> Power::create(QObject* parent)
{
    if (qEnvironmentVariable("QUILLMERE_POWER") == QLatin1String("memory"))
        return std::make_unique<MemoryPower>(parent);
    return std::make_unique<LogindPower>(parent);
}

Power* Power::instance()
{
    QMutexLocker locker(&s_lock);
    if (s_power)
        return s_power;
    if (s_installed)
        return nullptr; // an installed layer went away; installing none chooses again
    // Its timers and its parent belong to the application object's thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    // The application object, as parent, now deletes the layer, so the unique_ptr must let go of
    // it.
    s_power = create(app).release();
    return s_power;
}

void Power::setInstance(Power* power)
{
    QMutexLocker locker(&s_lock);
    s_power = power;
    s_installed = power != nullptr;
}

bool Power::isNearAlarm(const QDateTime& alarm, const QDateTime& resume)
{
    if (!alarm.isValid() || !resume.isValid())
        return false;
    // Negative when the machine woke early. With the window of 120 s, an alarm at 20:00:00 accepts
    // 19:58:00 to 20:02:00.
    const qint64 late = alarm.secsTo(resume);
    return late >= -kAutomaticResumeWindowSecs && late <= kAutomaticResumeWindowSecs;
}
