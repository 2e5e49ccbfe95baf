#include "power.h"

#include "logindpower.h"
#include "memorypower.h"

#include <QCoreApplication>
#include <QPointer>

namespace
{
QPointer<Power> s_power;
bool s_installed = false;
} // namespace

Power::Power(QObject* parent) : QObject(parent) {}

Power::~Power() = default;

Power* Power::instance()
{
    if (s_power)
        return s_power;
    if (s_installed)
        return nullptr; // an installed layer went away; installing none chooses again
    QObject* owner = QCoreApplication::instance();
    if (qEnvironmentVariable("QUILLMERE_POWER") == QLatin1String("memory"))
        s_power = new MemoryPower(owner);
    else
        s_power = new LogindPower(owner);
    return s_power;
}

void Power::setInstance(Power* power)
{
    s_power = power;
    s_installed = power != nullptr;
}

bool Power::isNearAlarm(const QDateTime& alarm, const QDateTime& resume)
{
    if (!alarm.isValid() || !resume.isValid())
        return false;
    const qint64 late = alarm.secsTo(resume);
    return late >= -kAutomaticResumeWindowSecs && late <= kAutomaticResumeWindowSecs;
}
