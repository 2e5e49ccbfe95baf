/*
 * Builds the program's parts from the database up to the window and its ports, and takes them down
 * the other way round. Later parts are handed raw pointers to earlier ones, so a part may go only
 * after those built on it.
 */
#include "playerprogram.h"

#include "crecordingengine.h"
#include "database.h"
#include "dbcore.h"
#include "log.h"
#include "logcategories.h"
#include "player.h"
#include "playercontrol.h"
#include "power.h"
#include "recordingcontrol.h"
#include "shellports.h"

PlayerProgram::PlayerProgram() : m_core(DbCore::instance())
{
    // The other pointers stay null then: the accessors return null, and resetting them in the
    // destructor does nothing.
    if (!m_core->isOpen())
        return;
    m_database.reset(Database::instance());
    m_power = Power::create();
    Power::setInstance(m_power.get());
    m_schedule = std::make_unique<RecordingControl>();
    m_engine = std::make_unique<cRecordingEngine>();
    m_control = std::make_unique<PlayerControl>();
    // The engine takes the controller's instant recordings over; it outlives the controller.
    m_control->setRecordingHandOver(m_engine.get());
    m_window = std::make_unique<Player>(m_control.get(), m_engine.get());
    m_ports = std::make_unique<ShellPorts>(m_window.get(), m_engine.get());
}

PlayerProgram::~PlayerProgram()
{
    m_ports.reset();
    m_window.reset();
    m_control.reset();
    m_engine.reset();
    m_schedule.reset();
    m_power.reset(); // stays installed: no other layer is made while the program ends
    m_database.reset();
    m_core.reset();
    // The resets are written out above so that this line is logged after the last part has gone.
    qCDebug(lcApp).noquote() << QStringLiteral("Programmteile beendet");
}

bool PlayerProgram::isDatabaseOpen() const
{
    return m_core->isOpen();
}

QString PlayerProgram::databaseError() const
{
    return m_core->lastError();
}
