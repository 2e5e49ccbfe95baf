/*
 * Passes each static call on to the registered host, looked up anew every time, so a host may come
 * or go between calls. Without a host, texts go to the debug log, and withdrawing or repainting
 * does nothing.
 */
#include "noticehost.h"

#include "log.h"
#include "logcategories.h"

NoticeHost::~NoticeHost() = default;

void NoticeHost::notice(QObject* parent, const QString& title, const QString& text, int kind)
{
    if (NoticeHost* host = instance())
        host->showNotice(parent, OverContent, title, text, kind);
    else
        qCDebug(lcCatalogue).noquote() << title + ": " + text;
}

void NoticeHost::windowNotice(const QString& title, const QString& text, int kind)
{
    if (NoticeHost* host = instance())
        host->showNotice(nullptr, OverWindow, title, text, kind);
    else
        qCDebug(lcCatalogue).noquote() << title + ": " + text;
}

void NoticeHost::message(const QString& title, const QString& text)
{
    if (NoticeHost* host = instance())
        host->showMessage(title, text);
    else
        qCDebug(lcCatalogue).noquote() << title + ": " + text;
}

void NoticeHost::withdrawMessages(const QString& title)
{
    if (NoticeHost* host = instance())
        host->closeMessages(title);
}

void NoticeHost::question(Place place, const QString& title, const QString& text,
                          const QList<Answer>& answers, const std::function<void(int)>& done)
{
    // Without a host, done runs before this call returns, so callers must have their state ready
    // beforehand. An empty done is skipped, since calling an empty std::function throws.
    if (NoticeHost* host = instance())
        host->ask(place, title, text, answers, done);
    else if (done)
        done(0);
}

void NoticeHost::repaint()
{
    if (NoticeHost* host = instance())
        host->repaintList();
}
