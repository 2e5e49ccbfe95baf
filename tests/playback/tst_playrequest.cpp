/*
 * Checks the state machine of PlayRequest by sending each of six events from each of five states,
 * 30 cases in all. kTable holds the state and return value expected for each pair. For each case,
 * transitions() brings a fresh request to the starting state with reach(), sends the event through
 * take() and compares both results with the table.
 */
#include "playrequest.h"

#include <QtTest>

#include <array>

namespace
{
using R = PlayRequest;

enum Event { Start, Change, End, DeviceLost, DeviceBack, DeviceFailed };

// The state reached and what the call returned (false for the calls that return nothing).
struct Step {
    R::State next;
    bool result;
};

// The place in steps is the number of the starting state, so the order must match R::State. In the
// "end" row, place 2 (WaitsForDevice) expects Idle and true, because the end also ends a wait.
struct Row {
    const char* name;
    Event event;
    // The step from Idle, Runs, WaitsForDevice, ChangesWhileAway, NoDevice.
    std::array<Step, 5> steps;
};

// clang-format off
const Row kTable[] = {
    //                                 Idle                    Runs                        WaitsForDevice                ChangesWhileAway              NoDevice
    {"start",         Start,        {{{R::Runs, false},      {R::Runs, false},           {R::WaitsForDevice, false},   {R::WaitsForDevice, false},   {R::Runs, false}}}},
    {"change",        Change,       {{{R::Idle, false},      {R::Idle, false},           {R::ChangesWhileAway, false}, {R::ChangesWhileAway, false}, {R::NoDevice, false}}}},
    {"end",           End,          {{{R::Idle, false},      {R::Idle, false},           {R::Idle, true},              {R::Idle, true},              {R::NoDevice, false}}}},
    {"device lost",   DeviceLost,   {{{R::Idle, false},      {R::WaitsForDevice, true},  {R::WaitsForDevice, false},   {R::ChangesWhileAway, false}, {R::NoDevice, false}}}},
    {"device back",   DeviceBack,   {{{R::Idle, false},      {R::Runs, false},           {R::Runs, true},              {R::Idle, true},              {R::NoDevice, false}}}},
    {"device failed", DeviceFailed, {{{R::NoDevice, false},  {R::NoDevice, false},       {R::NoDevice, false},         {R::NoDevice, false},         {R::NoDevice, false}}}},
};
// clang-format on

// A request in state, reached as the controller reaches it.
R reach(R::State state)
{
    R request;
    if (state == R::Idle)
        return request;
    // The ifs add up: ChangesWhileAway takes start(), deviceLost() and change(), in that order. An
    // earlier change() would lead from Runs to Idle, where deviceLost() has no effect.
    request.start();
    if (state == R::NoDevice)
        request.deviceFailed();
    if (state == R::WaitsForDevice || state == R::ChangesWhileAway)
        request.deviceLost();
    if (state == R::ChangesWhileAway)
        request.change();
    return request;
}

// Gives all six calls one signature, so that a single comparison in transitions() serves every
// row.
bool take(R& request, Event event)
{
    switch (event) {
    case Start:
        request.start();
        return false;
    case Change:
        request.change();
        return false;
    case End:
        return request.end();
    case DeviceLost:
        return request.deviceLost();
    case DeviceBack:
        return request.deviceBack();
    case DeviceFailed:
        request.deviceFailed();
        return false;
    }
    return false;
}
} // namespace

class TestPlayRequest : public QObject
{
    Q_OBJECT
private slots:
    // Every call from every state: where it leads, and whether it tells of a wait that begins
    // (device lost) or ends (device back, end).
    void transitions_data()
    {
        // The enums travel as plain ints and are cast back in transitions().
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("result");
        const char* const states[] = {"idle", "runs", "waits", "changes while away", "no device"};
        for (const Row& row : kTable)
            for (int from = 0; from < 5; ++from)
                QTest::addRow("%s from %s", row.name, states[from])
                    << from << int(row.event) << int(row.steps[from].next)
                    << row.steps[from].result;
    }
    void transitions()
    {
        QFETCH(int, from);
        QFETCH(int, event);
        QFETCH(int, next);
        QFETCH(bool, result);
        R request = reach(R::State(from));
        // Confirms the starting state first, so that a fault in reach() is not taken for one in
        // the event under test.
        QCOMPARE(int(request.state()), from);
        QCOMPARE(take(request, Event(event)), result);
        QCOMPARE(int(request.state()), next);
    }
};

QTEST_APPLESS_MAIN(TestPlayRequest)
#include "tst_playrequest.moc"
