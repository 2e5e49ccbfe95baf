/*
 * Runs work on a new thread and passes its bool to done once that thread has finished.
 */
#include "backgroundrun.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

void BackgroundRun::start(QObject* context, std::function<bool()> work,
                          std::function<void(bool)> done)
{
    // Shared by both lambdas, because start() returns before either has run.
    auto result = std::make_shared<bool>(false);
    QThread* thread = QThread::create([work = std::move(work), result] { *result = work(); });
    QObject::connect(thread, &QThread::finished, context, [result, done = std::move(done)] {
        if (done)
            done(*result);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Waiting here keeps the work from outliving the application object.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, thread, [thread] { thread->wait(); });
    thread->start();
}
