/*
 * Passes each static call on to the registered host and supplies the fallback when there is none.
 */
#include "screenhost.h"

#include "log.h"
#include "logcategories.h"

ScreenHost::~ScreenHost() = default;

void ScreenHost::message(QObject* parent, const QString& title, const QString& text, int kind)
{
    if (ScreenHost* host = instance())
        host->showMessage(parent, title, text, kind);
    else
        Log::instance()->writeToFile(lcCatalogue(), title + ": " + text);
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
