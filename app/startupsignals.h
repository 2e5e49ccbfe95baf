#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a signal on the GUI thread, so that a request to end (from the
// session, a service manager or a terminal) ends the program in order. Once caught, the signals
// stay caught for the rest of the process: a signal before any object listens only marks the
// request, and the next object made reports it as soon as its thread's event loop runs; one
// while the program ends changes nothing. One listening object at a time. Work on other threads,
// and the start before its event loop runs, ask requested() to stop at once, without waiting for
// the GUI thread, which may be busy.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Catches the signals from now on; the program's first step. Safe to call again.
    static void catchFromNow();

    // Listens, and catches the signals from now on unless they were caught before.
    explicit TerminationSignals(QObject* parent = nullptr);

    // Whether a request to end has arrived (from any thread, at any time).
    static bool requested();
    // The start before its event loop runs: whether a request to end has arrived, traced when
    // it has.
    static bool endsTheStart();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
