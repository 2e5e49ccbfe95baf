#include "screenhost.h"

#include "log.h"

#include <atomic>

namespace
{
std::atomic<ScreenHost*> s_host{nullptr};
} // namespace

ScreenHost::~ScreenHost() = default;

ScreenHost* ScreenHost::instance()
{
    return s_host.load();
}

void ScreenHost::setInstance(ScreenHost* host)
{
    s_host.store(host);
}

void ScreenHost::message(QObject* parent, const QString& title, const QString& text, int kind)
{
    if (ScreenHost* host = instance())
        host->showMessage(parent, title, text, kind);
    else
        Log::instance()->writeToFile(title + ": " + text);
}

void ScreenHost::question(const QString& title, const QString& text, const QList<Answer>& answers,
                          const std::function<void(int)>& done)
{
    if (ScreenHost* host = instance())
        host->ask(title, text, answers, done);
    else if (done)
        done(0);
}

void ScreenHost::repaint()
{
    if (ScreenHost* host = instance())
        host->repaintList();
}
