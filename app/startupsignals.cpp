#include "startupsignals.h"

#include "log.h"
#include "logcategories.h"

#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The handler writes each signal's number here; the listening object reads it. Open for the
// rest of the process once made.
int s_pipe[2] = {-1, -1};
std::atomic<int> s_first{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onSignal(int number)
{
    // Only async-signal-safe calls here.
    int none = 0;
    s_first.compare_exchange_strong(none, number);
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
}

void traceEnd(int number)
{
    qCDebug(lcApp).noquote() << QString("Signal %1: Programm wird beendet").arg(number);
}

void setHandler(int number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}
} // namespace

void TerminationSignals::catchFromNow()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0) {
            s_pipe[0] = s_pipe[1] = -1; // the handler's write fails: requested() still tells
        } else {
            // A full socket drops the byte instead of blocking the handler.
            ::fcntl(s_pipe[1], F_SETFL, O_NONBLOCK);
        }
        setHandler(SIGTERM, onSignal);
        setHandler(SIGINT, onSignal);
    });
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    catchFromNow();
    if (s_pipe[0] < 0)
        return;
    // A byte written before now is read at the event loop's first turn.
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
}

bool TerminationSignals::requested()
{
    return s_first.load() != 0;
}

bool TerminationSignals::endsTheStart()
{
    if (!requested())
        return false;
    traceEnd(s_first.load());
    return true;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(s_pipe[0], &byte, 1) != 1)
        return;
    traceEnd(int(byte));
    emit received(int(byte));
}
