// Linked into every test program: a Qt warning of an object or timer used across threads fails
// the program at once, whichever test or thread caused it. The warning is printed first.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace
{
const char* const kCrossThreadWarnings[] = {
    "Cannot create children for a parent that is in a different thread",
    "Timers cannot be started from another thread",
    "Timers cannot be stopped from another thread",
    "Timers can only be used with threads started with QThread",
    "Cannot send events to objects owned by a different thread",
};

QtMessageHandler s_next = nullptr;

void failOnCrossThreadUse(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (s_next)
        s_next(type, context, text);
    for (const char* warning : kCrossThreadWarnings) {
        if (text.contains(QLatin1String(warning))) {
            std::fprintf(stderr, "FAIL!  : an object or timer was used across threads: %s\n",
                         text.toLocal8Bit().constData());
            std::fflush(stderr);
            std::abort();
        }
    }
}

void watchCrossThreadUse()
{
    s_next = qInstallMessageHandler(failOnCrossThreadUse);
}
} // namespace

Q_CONSTRUCTOR_FUNCTION(watchCrossThreadUse)
