#pragma once

// How soon a player's controls are heard: the volume set to a quarter, a boost above unity, mute
// and Stop, from the moment the control is given until the sink's monitor gets the new level or
// silence.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace BenchLatency
{
enum class Control { Quarter, Restore, Boost, Mute, Unmute, Stop };

// A player whose controls are measured: started anew each round, playing the stream; its
// controls given as its listener or its remote control gives them.
class Contender
{
public:
    virtual ~Contender() = default;
    virtual QString name() const = 0;
    // Whether its volume goes above unity (Control::Boost), with Control::Restore back to it.
    virtual bool boosts() const { return false; }
    // Starts the player; false, with the reason, when it did not start or its control is out
    // of reach.
    virtual bool start(QString* problem) = 0;
    // Gives a control and returns once it is given; false, with the reason, when it could not.
    virtual bool issue(Control control, QString* problem) = 0;
    // Whether the player took every control given since its start (its answers are read here,
    // after the measurements, so that waiting for them delays none).
    virtual bool accepted(QString* problem) = 0;
    virtual void end() = 0;
};

// The program clicked through XTest on its main window's controls, as laid out by the skin.
std::unique_ptr<Contender> program(const QString& name, const QString& command,
                                   const QProcessEnvironment& env, const QString& skinFile);
// mpv playing address through ALSA's default device, given its controls over its JSON socket.
std::unique_ptr<Contender> mpv(const QString& command, const QString& address,
                               const QString& socketPath);
// Goodvibes playing address, given its controls over its session bus interface (the one
// goodvibes-client uses).
std::unique_ptr<Contender> goodvibes(const QString& command, const QString& address,
                                     const QProcessEnvironment& env);

// Measures every contender once a round, one after the other, at the monitor of sink (with
// soundEnv reaching the sound server); prints the figures of each. 0 when every contender was
// measured in some round.
int measure(std::vector<std::unique_ptr<Contender>>& contenders, int rounds, const QString& sink,
            const QProcessEnvironment& soundEnv);
} // namespace BenchLatency
