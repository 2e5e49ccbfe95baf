#pragma once

#include <QString>

#include <memory>

class Database;
class DbCore;
class Player;
class PlayerControl;
class Power;
class RecordingControl;
class ShellPorts;
class cRecordingEngine;

// The program's parts, each made once by this owner in the order they build on each other, on
// the thread of the application object and before any worker thread runs: the database (the
// file's core and the record cache), the power layer and the recording schedule (their timers
// live on this thread; the start's maintenance thread only asks them through queued calls),
// the recording engine, the playback controller, the main window and the ports through which
// the lower layers call up into the shell (they forward to the window). They end in reverse
// order: the ports first, so that no lower layer calls up into a window that goes; the window,
// whose panels store what they keep (the volume) and whose threads end; the controller, whose
// players end (an instant recording still stores its end through the engine); the engine,
// which joins the recording players' threads; the schedule and the power layer; the database
// last, as every part above writes to it while it ends.
class PlayerProgram
{
public:
    PlayerProgram();
    ~PlayerProgram();
    PlayerProgram(const PlayerProgram&) = delete;
    PlayerProgram& operator=(const PlayerProgram&) = delete;

    // False when the database file cannot be opened (the reason in databaseError()); nothing
    // else is made then.
    bool isDatabaseOpen() const;
    QString databaseError() const;

    // Null when the database could not be opened.
    Player* window() const { return m_window.get(); }
    PlayerControl* playerControl() const { return m_control.get(); }
    cRecordingEngine* recordingEngine() const { return m_engine.get(); }

private:
    std::unique_ptr<DbCore> m_core;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<Power> m_power;
    std::unique_ptr<RecordingControl> m_schedule;
    std::unique_ptr<cRecordingEngine> m_engine;
    std::unique_ptr<PlayerControl> m_control;
    std::unique_ptr<Player> m_window;
    std::unique_ptr<ShellPorts> m_ports;
};
