/*
 * Checks the transitions of PlayState: which state an event leads to and which actions come with
 * it. kTable lists the expected step for an event, a kind of source and each of the five states;
 * transitionTable() looks up its row by number, expands the kind with sourcesOf() and calls
 * S::transition() for each pair of source and state. pauseAndResumeLive() instead keeps one
 * PlayState and sends it a run of events through apply(), where each step starts from the state
 * the last one left.
 */
#include "playstate.h"

#include <QtTest>

#include <array>

namespace
{
using S = PlayState;
// What the transition knows of the source: a live channel with or without a time-shift file,
// or a recording, episode or local file; "any" rows hold for all three.
enum Kind { Channel, ChannelNoShift, File, Any };

// The place in steps is the number of the starting state, so the order must follow S::State. At
// place 1 (Playing), the "pause, file" row expects Paused with PausePlayer, while the channel rows
// expect Paused with RecordTimeShift.
struct Row {
    const char* name;
    S::Event event;
    Kind kind;
    // The step from Stopped, Playing, Paused, TimeShiftPlaying, TimeShiftPaused.
    std::array<S::Step, 5> steps;
};

const S::Actions kNone = S::NoAction;
// Expected of a stop from Paused and both time-shift states; from Stopped and Playing the table
// wants StopPlayer alone.
const S::Actions kStopRelease = S::StopPlayer | S::ReleaseTimeShift;

// clang-format off
const Row kTable[] = {
    //                                          Stopped                        Playing                            Paused                                 TimeShiftPlaying                 TimeShiftPaused
    {"play, channel",        S::Play,         Channel,       {{{S::Stopped, S::StartAnew}, {S::Playing, kNone},     {S::TimeShiftPlaying, S::PlayTimeShiftFile}, {S::TimeShiftPlaying, kNone}, {S::TimeShiftPlaying, S::ResumePlayer}}}},
    {"play, no shift file",  S::Play,         ChannelNoShift,{{{S::Stopped, S::StartAnew}, {S::Playing, kNone},     {S::Stopped, S::StartAnew},            {S::TimeShiftPlaying, kNone},     {S::TimeShiftPlaying, S::ResumePlayer}}}},
    {"play, file",           S::Play,         File,          {{{S::Stopped, S::StartAnew}, {S::Playing, kNone},     {S::Playing, S::ResumePlayer},         {S::TimeShiftPlaying, kNone},     {S::TimeShiftPlaying, S::ResumePlayer}}}},
    {"play button, channel", S::PlayPressed,  Channel,       {{{S::Stopped, S::Restart},   {S::Stopped, S::Restart}, {S::Stopped, S::Restart},            {S::Stopped, S::Restart},         {S::Stopped, S::Restart}}}},
    {"play button, file",    S::PlayPressed,  File,          {{{S::Stopped, S::Restart},   {S::Stopped, S::Restart}, {S::Playing, S::ResumePlayer},       {S::Stopped, S::Restart},         {S::Stopped, S::Restart}}}},
    {"skip",                 S::Skip,         Any,           {{{S::Stopped, S::Restart},   {S::Stopped, S::Restart}, {S::Stopped, S::Restart},            {S::Stopped, S::Restart},         {S::Stopped, S::Restart}}}},
    {"pause, channel",       S::PausePressed, Channel,       {{{S::Paused, S::RecordTimeShift}, {S::Paused, S::RecordTimeShift}, {S::TimeShiftPlaying, S::PlayTimeShiftFile}, {S::TimeShiftPaused, S::PausePlayer}, {S::TimeShiftPlaying, S::ResumePlayer}}}},
    {"pause, no shift file", S::PausePressed, ChannelNoShift,{{{S::Paused, S::RecordTimeShift}, {S::Paused, S::RecordTimeShift}, {S::Stopped, S::StartAnew},        {S::TimeShiftPaused, S::PausePlayer}, {S::TimeShiftPlaying, S::ResumePlayer}}}},
    {"pause, file",          S::PausePressed, File,          {{{S::Paused, S::PausePlayer}, {S::Paused, S::PausePlayer}, {S::Playing, S::ResumePlayer},   {S::Paused, S::PausePlayer},      {S::Paused, S::PausePlayer}}}},
    {"stop",                 S::Stop,         Any,           {{{S::Stopped, S::StopPlayer}, {S::Stopped, S::StopPlayer}, {S::Stopped, kStopRelease},      {S::Stopped, kStopRelease},       {S::Stopped, kStopRelease}}}},
    {"started",              S::Started,      Any,           {{{S::Playing, kNone},       {S::Playing, kNone},     {S::Paused, kNone},                    {S::TimeShiftPlaying, kNone},     {S::TimeShiftPaused, kNone}}}},
    {"failed",               S::Failed,       Any,           {{{S::Stopped, kNone},       {S::Stopped, kNone},     {S::Paused, kNone},                    {S::TimeShiftPlaying, kNone},     {S::TimeShiftPaused, kNone}}}},
    {"ended",                S::Ended,        Any,           {{{S::Stopped, kNone},       {S::Stopped, kNone},     {S::Stopped, kNone},                   {S::Stopped, kNone},              {S::Stopped, kNone}}}},
};
// clang-format on

QList<S::Source> sourcesOf(Kind kind)
{
    // The first value tells a channel from a file, the second whether there is a time-shift file.
    const S::Source channel{true, true};
    const S::Source noShift{true, false};
    const S::Source file{false, false};
    switch (kind) {
    case Channel:
        return {channel};
    case ChannelNoShift:
        return {noShift};
    case File:
        return {file};
    case Any:
        // Any leaves the switch to reach the list of all three, so the "stop" row is checked 3 * 5
        // = 15 times, the "play, file" row 5 times.
        break;
    }
    return {channel, noShift, file};
}
} // namespace

class TestPlayState : public QObject
{
    Q_OBJECT
private slots:
    void transitionTable_data();
    void transitionTable();
    void pauseAndResumeLive();
};

void TestPlayState::transitionTable_data()
{
    // Only the row's number goes through the test data, so Row needs no registration as a meta
    // type.
    QTest::addColumn<int>("row");
    for (int row = 0; row < int(std::size(kTable)); ++row)
        QTest::newRow(kTable[row].name) << row;
}

void TestPlayState::transitionTable()
{
    QFETCH(int, row);
    const Row& expected = kTable[row];
    for (const S::Source& source : sourcesOf(expected.kind)) {
        // Counts through the states by number, which needs Stopped to be 0 and TimeShiftPaused to
        // be 4, the last place in steps.
        for (int state = S::Stopped; state <= S::TimeShiftPaused; ++state) {
            const S::Step step = S::transition(S::State(state), expected.event, source);
            const S::Step& want = expected.steps[size_t(state)];
            // One data row covers several states, so the message has to say where it failed;
            // QVERIFY2 ends the row at the first mismatch.
            const QByteArray where = QByteArray("from state ") + QByteArray::number(state) +
                                     (source.channel ? " (channel)" : " (file)");
            QVERIFY2(step.next == want.next, where.constData());
            QVERIFY2(step.actions == want.actions, where.constData());
        }
    }
}

// A live channel through apply(): paused into the time-shift file, played from it, paused and
// resumed there, stopped with the file released.
void TestPlayState::pauseAndResumeLive()
{
    // The same live channel before and after its time-shift file exists.
    const S::Source channel{true, false};
    const S::Source shifted{true, true};
    PlayState play;
    // Play only asks for the start: the state stays Stopped until the Started event arrives.
    QCOMPARE(play.apply(S::Play, channel), S::Actions(S::StartAnew));
    QCOMPARE(play.state(), S::Stopped);
    QCOMPARE(play.apply(S::Started, channel), kNone);
    QCOMPARE(play.state(), S::Playing);
    QCOMPARE(play.apply(S::PausePressed, channel), S::Actions(S::RecordTimeShift));
    QCOMPARE(play.state(), S::Paused);
    // From here the source has its file. With channel instead, the table has Play from Paused go
    // to Stopped and start anew.
    QCOMPARE(play.apply(S::Play, shifted), S::Actions(S::PlayTimeShiftFile));
    // Also shows that Play led to TimeShiftPlaying: for a channel with a file, the table gives
    // PausePlayer from no other state.
    QCOMPARE(play.apply(S::PausePressed, shifted), S::Actions(S::PausePlayer));
    QCOMPARE(play.state(), S::TimeShiftPaused);
    QCOMPARE(play.apply(S::PausePressed, shifted), S::Actions(S::ResumePlayer));
    QCOMPARE(play.state(), S::TimeShiftPlaying);
    QCOMPARE(play.apply(S::Stop, shifted), kStopRelease);
    QCOMPARE(play.state(), S::Stopped);
}

QTEST_APPLESS_MAIN(TestPlayState)
#include "tst_playstate.moc"
