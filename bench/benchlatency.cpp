/*
 * Times how long players take to act on their controls, judged by the sound that reaches the sink.
 * measure() keeps one Ear on the sink's monitor for the whole run and takes the contenders in
 * turn, round by round. measureRound() starts a player, waits for its tone, then gives each
 * control through Ear::delay(), which compares the level before with the level after. Answers from
 * the player are read only after the last control, so they cost no measured time. A control that
 * fails drops the player for the rest of the run; one that is merely not heard costs a single
 * figure.
 */
#include "benchlatency.h"

#include "benchfigures.h"
#include "desktopsession.h"
#include "sinkrecorder.h"
#include "skinplaces.h"
#include "xdisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>

namespace BenchLatency
{
namespace
{
// The stream's tone: a sine of amplitude 0.5, so its RMS is 0.354 of full scale.
constexpr double kSourceRms = 0.5 / 1.41421356;
// The sink plays once its level is within 18 dB of the tone's (a player's default volume may
// be below full).
constexpr double kPlayingRms = kSourceRms / 8;
// A new level is reached within 1.5 dB of the level the sink settles at.
constexpr double kNewLevelMargin = 1.19;
// A volume change is heard when the level settles at least 3 dB below the level before.
constexpr double kChangedShare = 0.7;
// Silence: 40 dB below the level before the control.
constexpr double kSilentShare = 0.01;
// The level before a control is taken over this long, just ahead of it.
constexpr int kBeforeMs = 300;
// Must stay above kSettledMs: the settled level is taken from what lies between them, here the
// last 300 ms of the recording. A slower change counts as not heard.
constexpr int kAfterMs = 1000;
// The level the sink settles at after a control: from this long after it.
constexpr int kSettledMs = 700;

// A player run as a process of its own.
class PlayerProcess : public Contender
{
public:
    // Gives the player its SIGTERM and time to quit; QProcess's own destructor would kill it
    // outright.
    ~PlayerProcess() override { stop(); }
    void end() override { stop(); }

protected:
    bool launch(const QString& command, const QStringList& arguments,
                const QProcessEnvironment& env, QString* problem)
    {
        m_process.setProcessEnvironment(env);
        // With the channels merged, stderr follows stdout into the null device, so no player
        // output gathers in pipes that nobody reads.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(command, arguments);
        if (m_process.waitForStarted(10000))
            return true;
        *problem = m_process.errorString();
        return false;
    }
    bool running() const { return m_process.state() == QProcess::Running; }
    quint32 pid() const { return quint32(m_process.processId()); }

private:
    void stop()
    {
        // Makes a second call harmless, as when the destructor follows end(). It also guards the
        // signal below: the process id is 0 once the process is gone, and kill() with 0 signals
        // the benchmark's own process group.
        if (m_process.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_process.processId()), SIGTERM);
        // Up to 20 s to quit by itself, then a forced kill and up to 5 s more for it to be gone,
        // so the next player does not start beside it.
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess m_process;
};

// Button ids of the default skin.
constexpr int kStopButton = 2;
constexpr int kMuteButton = 145;
// The main window is at least this wide (the splash and popups are smaller or popup kinds).
constexpr int kMainWindowWidth = 390;

// Has no control channel to the program: it works out screen positions from the skin's layout and
// the window's current place, and clicks there.
class ProgramContender final : public PlayerProcess
{
public:
    ProgramContender(const QString& name, const QString& command, const QProcessEnvironment& env,
                     const QString& skinFile)
        : m_name(name), m_command(command), m_env(env)
    {
        // A constructor cannot return the failure, so it is kept here and reported by start().
        m_skinLoaded = m_skin.load(skinFile);
    }

    QString name() const override { return m_name; }
    bool boosts() const override { return true; }

    bool start(QString* problem) override
    {
        if (!m_skinLoaded) {
            *problem = m_skin.errorString();
            return false;
        }
        if (!m_x.isOpen()) {
            *problem = QStringLiteral("no X server in DISPLAY");
            return false;
        }
        if (!launch(m_command, {}, m_env, problem))
            return false;
        // The wait also ends when the process exits, so that a crash does not cost the full
        // minute; running() is therefore asked once more afterwards.
        if (waitUntil([this] { return !running() || findWindow(); }, 60000, 200) && running())
            return true;
        *problem = QStringLiteral("no main window was shown within 60 s");
        return false;
    }

    bool issue(Control control, QString* problem) override
    {
        // Looked up anew for each control, because every click position below is reckoned from
        // m_window and the window may have moved since the last one.
        if (!findWindow()) {
            *problem = QStringLiteral("its main window is gone");
            return false;
        }
        const QRect volume = m_skin.volume().translated(m_window.topLeft());
        const auto button = [&](int id) {
            return m_skin.button(id).translated(m_window.topLeft()).center();
        };
        QPoint place;
        // The slider places multiply before they divide, to keep integer division from losing the
        // share. With a slider starting at x = 100 and 200 wide, Quarter clicks at 150, Restore at
        // 240 and Boost at 298.
        switch (control) {
        case Control::Quarter:
            place = QPoint(volume.left() + volume.width() / 4, volume.center().y());
            break;
        case Control::Restore: // the slider's place at a new home's volume: unity
            place = QPoint(volume.left() + volume.width() * 7 / 10, volume.center().y());
            break;
        case Control::Boost: // near the top of the boost, +6 dB at the end
            place = QPoint(volume.left() + volume.width() * 99 / 100, volume.center().y());
            break;
        // One button serves both, so what a click does depends on the state the click before it
        // left. The two must be given in turn, as measureRound() does.
        case Control::Mute:
        case Control::Unmute:
            place = button(kMuteButton);
            break;
        case Control::Stop:
            place = button(kStopButton);
            break;
        }
        // From elsewhere; the click itself goes through XTest from here and returns once it is
        // sent (xdotool would sleep 100 ms after it before returning).
        if (Xdotool::moveTo(m_window.bottomRight() + QPoint(20, 20)) && m_x.click(place))
            return true;
        *problem = QStringLiteral("the click could not be sent (xdotool, or XTest)");
        return false;
    }

    // A click has no answer: the sink tells what it did.
    bool accepted(QString*) override { return true; }

private:
    // The program's largest shown window that is no popup, when it is the main window.
    bool findWindow()
    {
        // Starts with an area of 0, so the first real window replaces it. If there is none, the
        // width stays 0 and the search fails.
        QRect largest;
        for (const TopWindow& window : m_x.viewableWindowsOf(pid())) {
            const QRect& area = window.geometry;
            if (!window.isPopupKind() &&
                area.width() * area.height() > largest.width() * largest.height())
                largest = area;
        }
        // Set even when the window is too narrow to be the main one; it is meant for use only
        // after a true result.
        m_window = largest;
        return largest.width() >= kMainWindowWidth;
    }

    QString m_name;
    QString m_command;
    QProcessEnvironment m_env;
    SkinPlaces m_skin;
    bool m_skinLoaded = false;
    XDisplay m_x;
    QRect m_window;
};

// Speaks to mpv in lines of JSON. Each command gets the next number as its id, and accepted()
// compares the count of answers with the count sent.
class MpvContender final : public PlayerProcess
{
public:
    MpvContender(const QString& command, const QString& address, const QString& socketPath)
        : m_command(command), m_address(address), m_socketPath(socketPath)
    {
    }

    QString name() const override { return QStringLiteral("mpv"); }

    bool start(QString* problem) override
    {
        // The object is used again each round, so the connection and counts of the last process
        // are dropped. The socket file has to go as well: its existence is what the wait below
        // takes as the sign that the new mpv is ready.
        m_socket.abort();
        m_sent = 0;
        m_answered = 0;
        m_refused.clear();
        QFile::remove(m_socketPath);
        // No user configuration can shift the volume or the output. With --idle=yes mpv keeps
        // running after Stop, so its socket is still there when accepted() reads the answers.
        const QStringList arguments{"--no-config",
                                    "--really-quiet",
                                    "--no-video",
                                    "--idle=yes",
                                    "--ao=alsa",
                                    "--audio-device=alsa/default",
                                    "--input-ipc-server=" + m_socketPath,
                                    m_address};
        if (!launch(m_command, arguments, QProcessEnvironment::systemEnvironment(), problem))
            return false;
        if (waitUntil([this] { return !running() || QFile::exists(m_socketPath); }, 20000, 50)) {
            m_socket.connectToServer(m_socketPath);
            if (m_socket.waitForConnected(5000))
                return true;
        }
        *problem = QStringLiteral("its control socket did not open");
        return false;
    }

    bool issue(Control control, QString* problem) override
    {
        QJsonArray command;
        switch (control) {
        case Control::Quarter:
        case Control::Restore:
        case Control::Boost:
            // Anything but Quarter sets 100, mpv's default volume. boosts() stays false for this
            // player, so measureRound() does not give it Boost.
            command = {"set_property", "volume", control == Control::Quarter ? 25 : 100};
            break;
        case Control::Mute:
        case Control::Unmute:
            command = {"set_property", "mute", control == Control::Mute};
            break;
        case Control::Stop:
            command = {"stop"};
            break;
        }
        // The first command of a round goes out as
        // {"command":["set_property","volume",25],"request_id":1}. The newline ends a command for
        // mpv, and the compact form has none inside.
        const QJsonObject request{{"command", command}, {"request_id", ++m_sent}};
        const QByteArray line = QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
        // write() alone may only fill the buffer. flush() sends the line now, which matters
        // because Ear::delay() starts counting when issue() returns.
        if (m_socket.write(line) == line.size() && m_socket.flush())
            return true;
        *problem = QStringLiteral("its control socket took no command: ") + m_socket.errorString();
        return false;
    }

    bool accepted(QString* problem) override
    {
        // Answers carry their request's id; events between them are passed over.
        waitUntil(
            [this] {
                // Takes whole lines only; an answer that has arrived in part stays in the buffer
                // for the next poll.
                while (m_socket.canReadLine()) {
                    const QJsonObject answer =
                        QJsonDocument::fromJson(m_socket.readLine()).object();
                    if (!answer.contains("request_id"))
                        continue;
                    ++m_answered;
                    if (answer.value("error").toString() != "success")
                        m_refused = answer.value("error").toString();
                }
                // A lost connection ends the wait early, since no more answers can come.
                return m_answered >= m_sent || m_socket.state() != QLocalSocket::ConnectedState;
            },
            5000, 20);
        if (m_answered < m_sent)
            *problem =
                QStringLiteral("%1 of %2 commands unanswered").arg(m_sent - m_answered).arg(m_sent);
        else if (!m_refused.isEmpty())
            *problem = QStringLiteral("a command was refused: ") + m_refused;
        // Both are needed: a missing answer and a refusal each mean that the measured sound may
        // not belong to the control.
        return m_answered >= m_sent && m_refused.isEmpty();
    }

private:
    QString m_command;
    QString m_address;
    QString m_socketPath;
    QLocalSocket m_socket;
    int m_sent = 0;
    int m_answered = 0;
    QString m_refused;
};

constexpr char kGoodvibesService[] = "io.gitlab.Goodvibes";
constexpr char kGoodvibesPath[] = "/io/gitlab/Goodvibes";
constexpr char kGoodvibesPlayer[] = "io.gitlab.Goodvibes.Player";

class GoodvibesContender final : public PlayerProcess
{
public:
    GoodvibesContender(const QString& command, const QString& address,
                       const QProcessEnvironment& env)
        : m_command(command), m_address(address), m_env(env)
    {
    }

    QString name() const override { return QStringLiteral("Goodvibes"); }

    bool start(QString* problem) override
    {
        // Forgets the calls of the round before, so accepted() judges this run only.
        m_calls.clear();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            *problem = QStringLiteral("no session bus");
            return false;
        }
        if (!launch(m_command, {m_address}, m_env, problem))
            return false;
        if (!waitUntil(
                [&] {
                    return !running() ||
                           bus.interface()->isServiceRegistered(kGoodvibesService).value();
                },
                20000, 50) ||
            !running()) {
            *problem = QStringLiteral("it did not take its name on the session bus");
            return false;
        }
        // The volume it starts at, to go back to; its player's interface comes a while after
        // its name.
        QDBusMessage get = QDBusMessage::createMethodCall(kGoodvibesService, kGoodvibesPath,
                                                          "org.freedesktop.DBus.Properties", "Get");
        get << QString(kGoodvibesPlayer) << QStringLiteral("Volume");
        QDBusMessage answer;
        // Until the player's interface is there the call returns an error, so it is repeated until
        // a proper reply comes, the process exits or 20 s have passed.
        const bool read = waitUntil(
            [&] {
                answer = bus.call(get, QDBus::Block, 5000);
                return answer.type() == QDBusMessage::ReplyMessage || !running();
            },
            20000, 100);
        if (!read || answer.type() != QDBusMessage::ReplyMessage) {
            *problem = QStringLiteral("its volume could not be read: ") + answer.errorMessage();
            return false;
        }
        // The property comes wrapped in a D-Bus variant, hence the two steps to reach the number.
        // value(0) yields an invalid QVariant instead of failing if the reply has no argument,
        // which then reads as 0.
        m_startVolume = answer.arguments().value(0).value<QDBusVariant>().variant().toUInt();
        return true;
    }

    bool issue(Control control, QString*) override
    {
        QDBusMessage message;
        switch (control) {
        case Control::Quarter:
        case Control::Restore:
        case Control::Boost:
            // Quarter is a fixed 25, while Restore returns to the volume read in start(), so that
            // every later press begins from the same level.
            message = setProperty("Volume", control == Control::Quarter ? 25u : m_startVolume);
            break;
        case Control::Mute:
        case Control::Unmute:
            message = setProperty("Mute", control == Control::Mute);
            break;
        case Control::Stop:
            message = QDBusMessage::createMethodCall(kGoodvibesService, kGoodvibesPath,
                                                     kGoodvibesPlayer, "Stop");
            break;
        }
        // Does not wait for the reply, which would delay the start of the timing. The pending call
        // is kept instead, so a refusal shows only in accepted().
        m_calls.append(QDBusConnection::sessionBus().asyncCall(message));
        return true;
    }

    bool accepted(QString* problem) override
    {
        // Waits for each reply in the order given and stops at the first error.
        for (QDBusPendingCall& call : m_calls) {
            call.waitForFinished();
            if (call.isError()) {
                *problem = call.error().message();
                return false;
            }
        }
        return true;
    }

private:
    static QDBusMessage setProperty(const char* property, const QVariant& value)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            kGoodvibesService, kGoodvibesPath, "org.freedesktop.DBus.Properties", "Set");
        // Set takes an interface, a property name and a variant. Without the QDBusVariant wrapper
        // the value would travel as its bare type and not match that signature.
        message << QString(kGoodvibesPlayer) << QString(property)
                << QVariant::fromValue(QDBusVariant(value));
        return message;
    }

    QString m_command;
    QString m_address;
    QProcessEnvironment m_env;
    uint m_startVolume = 100;
    QList<QDBusPendingCall> m_calls;
};

// What a control should do to the sink.
enum class Outcome { NewLevel, Louder, Silence };

// Times controls at the sink: from the moment a control is given to the first 10 ms window from
// which the sink stays at the new level or silent (a window that only dips, where the looped
// tone joins, does not count).
class Ear
{
public:
    Ear(const QProcessEnvironment& soundEnv, const QString& sink) : m_sink(soundEnv, sink, m_clock)
    {
        // Every time in this class is in ms on this one clock, so control times and recorded sound
        // can be compared directly.
        m_clock.start();
    }

    bool started() { return m_sink.started(); }

    // The sink's level over the next ms.
    double level(int ms)
    {
        m_sink.drain();
        // Read after the drain, so the level covers only sound from this call on, not what was
        // recorded earlier.
        const qint64 from = m_clock.elapsed();
        m_sink.record(ms);
        return m_sink.rmsOver(from, m_clock.elapsed() + 1);
    }

    bool waitForSound(int timeoutMs)
    {
        // Each try itself records 300 ms. The limit is 0.354 / 8, about 0.044 of full scale.
        return waitUntil([this] { return level(300) > kPlayingRms; }, timeoutMs, 20);
    }

    // Ms from the control to the outcome heard; -1, with the reason, when it was not heard.
    qint64 delay(Contender& contender, Control control, Outcome outcome, QString* problem,
                 bool* controlFailed)
    {
        // Taken before every control, as the outcome is judged against it: a control given while
        // the sink is silent has nothing to fall from.
        const double before = level(kBeforeMs);
        if (!contender.issue(control, problem)) {
            *controlFailed = true;
            return -1;
        }
        // Time zero is when issue() returns, so moving the pointer or writing the command is not
        // counted.
        const qint64 given = m_clock.elapsed();
        m_sink.record(kAfterMs);
        const double after = m_sink.rmsOver(given + kSettledMs, m_clock.elapsed() + 1);
        // Stays -1 when the settled level shows no real change. Volume from 0.35 to 0.09: 0.09 is
        // below 0.35 * 0.7 = 0.245, so the change counts, and it is heard from where the level
        // stays at or below 0.09 * 1.19 = 0.107. Back up to 0.35, it has to stay at or above 0.35
        // / 1.19 = 0.294. Silence after 0.35 means below 0.0035; with a level before of exactly 0
        // no window can pass.
        qint64 heard = -1;
        if (outcome == Outcome::Silence)
            heard =
                m_sink.holdsFrom(given, [&](double rms) { return rms < before * kSilentShare; });
        else if (outcome == Outcome::NewLevel && after < before * kChangedShare)
            heard =
                m_sink.holdsFrom(given, [&](double rms) { return rms <= after * kNewLevelMargin; });
        else if (outcome == Outcome::Louder && after * kChangedShare > before)
            heard =
                m_sink.holdsFrom(given, [&](double rms) { return rms >= after / kNewLevelMargin; });
        // holdsFrom() is taken to answer on the shared clock, so the time of the control is
        // subtracted.
        if (heard >= 0)
            return heard - given;
        *problem =
            QStringLiteral("not heard within %1 ms (level before %2, after %3 of full scale)")
                .arg(kAfterMs)
                .arg(before, 0, 'f', 4)
                .arg(after, 0, 'f', 4);
        return -1;
    }

private:
    // Has to be declared before m_sink: members are built in this order, and the recorder's
    // constructor is given the clock.
    QElapsedTimer m_clock;
    SinkRecorder m_sink;
};

// Delays in ms, gathered over all rounds. Presses that were not heard are left out, so the lists
// can differ in length.
struct Figures {
    QList<double> volume; // to a quarter and back
    QList<double> boost;  // above unity and back
    QList<double> mute;
    QList<double> unmute;
    QList<double> stop;
    bool skipped = false;
};

// The volume and mute presses of a round, each way.
constexpr int kPressesPerRound = 2;

// One round of a player: started, playing, kPressesPerRound times the volume to a quarter and
// back and mute and back, then Stop. False, with the reason, when a figure is missing;
// controlFailed when a control could not be given or was refused.
bool measureRound(Contender& contender, Ear& ear, Figures& figures, QString* problem,
                  bool* controlFailed)
{
    // A player that does not start or makes no sound fails this round only: controlFailed stays
    // false, and measure() tries it again in the next.
    if (!contender.start(problem))
        return false;
    if (!ear.waitForSound(30000)) {
        *problem = QStringLiteral("the sink got no sound within 30 s");
        return false;
    }
    ear.level(1000); // past the start
    const auto given = [&](Control control) {
        if (contender.issue(control, problem))
            return true;
        *controlFailed = true;
        return false;
    };
    // Keeps the first reason of the round only, with the name of the control in front; a miss
    // returns -1 and the round goes on.
    const auto measured = [&](Control control, Outcome outcome, const QString& what) {
        QString why;
        const qint64 delay = ear.delay(contender, control, outcome, &why, controlFailed);
        if (delay < 0 && problem->isEmpty())
            *problem = what + ": " + why;
        return delay;
    };
    // Held apart from figures until accepted() has agreed, so that a round with a refused command
    // adds nothing.
    QList<qint64> volume;
    QList<qint64> boost;
    QList<qint64> mute;
    QList<qint64> unmute;
    // Each control starts from the state the one before left, so the order matters: Quarter needs
    // the full level that Restore brings back, and Unmute needs Mute. Two presses give four volume
    // figures, two each for mute and unmute, and four for boost where there is one.
    for (int press = 0; press < kPressesPerRound && !*controlFailed; ++press) {
        volume << measured(Control::Quarter, Outcome::NewLevel, "volume to a quarter");
        if (*controlFailed)
            break;
        volume << measured(Control::Restore, Outcome::Louder, "volume back");
        if (*controlFailed)
            break;
        if (contender.boosts()) {
            // The level is not used; this is a pause during which the sink goes on being recorded.
            ear.level(500);
            boost << measured(Control::Boost, Outcome::Louder, "boost");
            if (*controlFailed)
                break;
            boost << measured(Control::Restore, Outcome::NewLevel, "boost back to unity");
            if (*controlFailed)
                break;
        }
        ear.level(500);
        mute << measured(Control::Mute, Outcome::Silence, "mute");
        if (*controlFailed)
            break;
        unmute << measured(Control::Unmute, Outcome::Louder, "unmute");
        if (*controlFailed)
            break;
        ear.level(500);
    }
    if (*controlFailed)
        return false;
    // Stop should begin from a sounding tone. The result is not checked: Stop is given either way
    // and judged by the level measured just before it.
    ear.waitForSound(5000);
    const qint64 stop = measured(Control::Stop, Outcome::Silence, "Stop");
    if (*controlFailed)
        return false;
    if (!contender.accepted(problem)) {
        *controlFailed = true;
        return false;
    }
    bool all = stop >= 0;
    // Takes over the delays that were heard. A single miss makes the round incomplete without
    // losing the rest: 40 and -1 add 40 and turn the result false.
    const auto keep = [&all](const QList<qint64>& delays, QList<double>& into) {
        for (qint64 delay : delays) {
            if (delay >= 0)
                into << double(delay);
            all = all && delay >= 0;
        }
    };
    keep(volume, figures.volume);
    keep(boost, figures.boost);
    keep(mute, figures.mute);
    keep(unmute, figures.unmute);
    keep({stop}, figures.stop);
    return all;
}

// The figure that 9 of 10 presses meet: the 90th percentile (nearest rank).
double ninthOfTen(QList<double> values)
{
    // Ten values give rank 9, the second largest. Up to nine values the rank is the last, so the
    // figure equals the maximum: for four, 3.6 is rounded up to 4. An empty list gives 0.
    std::sort(values.begin(), values.end());
    const int rank = int(std::ceil(values.size() * 0.9));
    return values.value(qMax(0, rank - 1));
}

void printFigures(const char* label, const QList<double>& values)
{
    // An empty list would otherwise print as zeros, which would read as instant controls.
    if (values.isEmpty()) {
        std::printf("  %-40s not heard in any round\n", label);
        return;
    }
    // For an even count the median is the upper of the two middle values. The column widths match
    // the heading that measure() prints.
    const BenchFigures::Spread s = BenchFigures::spreadOf(values);
    std::printf("  %-40s %6.0f %6.0f %6.0f %6.0f ms  (%lld presses)\n", label, s.min, s.median,
                ninthOfTen(values), s.max, qint64(values.size()));
}
} // namespace

// The caller owns the contender and sees only its interface. The skin is read at once, but no
// process runs until start().
std::unique_ptr<Contender> program(const QString& name, const QString& command,
                                   const QProcessEnvironment& env, const QString& skinFile)
{
    return std::make_unique<ProgramContender>(name, command, env, skinFile);
}

// Takes no environment, unlike the other two: mpv is started with the benchmark's own.
std::unique_ptr<Contender> mpv(const QString& command, const QString& address,
                               const QString& socketPath)
{
    return std::make_unique<MpvContender>(command, address, socketPath);
}

std::unique_ptr<Contender> goodvibes(const QString& command, const QString& address,
                                     const QProcessEnvironment& env)
{
    return std::make_unique<GoodvibesContender>(command, address, env);
}

int measure(std::vector<std::unique_ptr<Contender>>& contenders, int rounds, const QString& sink,
            const QProcessEnvironment& soundEnv)
{
    // One recorder and one clock serve all players and rounds. If it does not start, no player is
    // launched.
    Ear ear(soundEnv, sink);
    if (!ear.started()) {
        std::printf("parec did not start: the sink \"%s\" cannot be heard\n", qPrintable(sink));
        return 1;
    }
    std::vector<Figures> figures(contenders.size());
    for (int round = 1; round <= rounds; ++round) {
        // Every player has its turn before the next round begins, so a change in the machine's
        // load during the run does not fall on one player alone.
        for (size_t i = 0; i < contenders.size(); ++i) {
            Contender& contender = *contenders[i];
            if (figures[i].skipped)
                continue;
            QString problem;
            bool controlFailed = false;
            const bool measured =
                measureRound(contender, ear, figures[i], &problem, &controlFailed);
            // Called however the round went, and before the next player starts: two players
            // sounding at the same sink would spoil each other's levels.
            contender.end();
            // A control that cannot be given would fail again, so the player is dropped, but
            // figures from its earlier rounds are kept and printed.
            if (controlFailed) {
                figures[i].skipped = true;
                std::printf("  round %d: %s: its control failed (%s); skipped\n", round,
                            qPrintable(contender.name()), qPrintable(problem));
            } else if (!measured) {
                std::printf("  round %d: %s: %s\n", round, qPrintable(contender.name()),
                            qPrintable(problem));
            }
        }
        // Shows the messages after each round even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    std::printf("  %-40s %6s %6s %6s %6s\n", "", "min", "median", "9 of 10", "max");
    bool allMeasured = true;
    for (size_t i = 0; i < contenders.size(); ++i) {
        const Figures& f = figures[i];
        std::printf("%s%s\n", qPrintable(contenders[i]->name()),
                    f.skipped ? " (its control failed: skipped from then on)" : "");
        printFigures("volume (to a quarter and back) heard", f.volume);
        if (contenders[i]->boosts())
            printFigures("boost (unity to +6 dB and back) heard", f.boost);
        printFigures("mute heard", f.mute);
        printFigures("unmute heard", f.unmute);
        printFigures("Stop silent", f.stop);
        // One heard press of any kind but boost is enough for a player to count as measured, even
        // if it was skipped later. With no rounds every list is empty and the result is 1.
        allMeasured = allMeasured && !(f.volume.isEmpty() && f.mute.isEmpty() &&
                                       f.unmute.isEmpty() && f.stop.isEmpty());
    }
    return allMeasured ? 0 : 1;
}
} // namespace BenchLatency
