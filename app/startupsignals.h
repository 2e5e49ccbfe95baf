#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a signal on the GUI thread, so that a request to end (from the
// session, a service manager or a terminal) ends the program in order. One object at a time;
// the default handling returns when it is destroyed. Work on other threads asks requested()
// to stop at once, without waiting for the GUI thread, which may be busy.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether a request to end has arrived (from any thread, at any time).
    static bool requested();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
