// Entry of the player: one instance per user and player name; a later start hands its link to
// the running instance (or raises its window) and ends.

#include "apppaths.h"
#include "browserview.h"
#include "keytranslator.h"
#include "log.h"
#include "logcategories.h"
#include "player.h"
#include "playerprogram.h"
#include "proxystyle.h"
#include "sessionbus.h"
#include "singleinstance.h"
#include "startupfirstrun.h"
#include "startupsignals.h"
#include "texthelpers.h"
#include "tooltipwakeup.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

#include <unistd.h>

namespace
{
// The main window is several top-level windows placed at absolute positions, which native
// Wayland does not allow: run on X11 (XWayland under Wayland) unless a platform was chosen.
void chooseWindowSystem()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

// The web panel's engine refuses to start for root with its sandbox, which cannot work for
// root anyway; the panel would be missing.
void allowWebEngineForRoot()
{
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// Through shared memory every repaint first waits for the X server to have read the last one
// (a round trip that wakes the program twice); the playing window's repaints are small (the
// meter, the clock), so they go over the connection. A setting of the variable wins.
void repaintOverTheConnection()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

// The playing window wakes about twenty times a second (the level meter and its repaints), and
// Qt's own event loop costs less a wake-up than GLib's. GTK's dialogs, which Qt's GTK theme
// shows where it is installed, need GLib's loop; a setting of the variable wins.
void useQtEventLoop()
{
    if (qEnvironmentVariableIsSet("QT_NO_GLIB"))
        return;
    const QDir themes(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes");
    if (themes.entryList({QStringLiteral("*gtk*")}, QDir::Files).isEmpty())
        qputenv("QT_NO_GLIB", "1");
}

// Window-sized pictures get mappings of their own, so a freed one goes back to the system
// instead of leaving a hole in the heap; two arenas serve all threads, where one per thread
// would each keep their own free memory.
void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
}

constexpr char kStandardPlayerName[] = "quillmere-Player";
constexpr char kEarlierStandardName[] = "quillmere";

QIcon programIcon(const QString& folder)
{
    QIcon icon(folder + "512.png");
    for (const char* size : {"256", "128", "48", "32", "16"})
        icon.addFile(folder + size + ".png", QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}
} // namespace

int main(int argc, char* argv[])
{
    // A request to end ends the program cleanly from here on: until the event loop runs, the
    // start looks for one between its steps, before the next step writes anything; a start
    // that forwards to the running instance forwards and ends as always.
    TerminationSignals::catchFromNow();
    tuneAllocator();
    // Without a link the running instance brings its window to the front.
    const QString link = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString name = AppPaths::playerName();
    // A later start hands its link over before anything else: the session bus check below may
    // take seconds, and only a start that runs the program itself needs it.
    if (SingleInstance::isInstanceRunning(name)) {
        SingleInstance(name).sendMessage(link);
        return 0;
    }
    chooseWindowSystem();
    repaintOverTheConnection();
    useQtEventLoop();
    allowWebEngineForRoot();
    BrowserEngine::drawInSoftware();
    BrowserEngine::addEngineFlags();
    SessionBus::avoidAutolaunch();
    const QString silentBus = SessionBus::avoidSilentBus();
    if (TerminationSignals::endsTheStart())
        return 0;
    QApplication app(argc, argv);
    // Traces only when the ini's mode asks for them, as for the log file.
    Log::setDebugOutput(Log::isDebugMode(AppPaths::modus()));
    if (!silentBus.isEmpty())
        qCWarning(lcApp).noquote() << "session bus: " + silentBus + "; the program runs without it";
    QCoreApplication::setApplicationName(name);

    // Another start may have become the instance meanwhile.
    SingleInstance instance(name);
    if (instance.isRunning()) {
        instance.sendMessage(link);
        return 0;
    }
    if (TerminationSignals::endsTheStart())
        return 0;

    QCoreApplication::setOrganizationName("quillmere GmbH");
    QCoreApplication::setOrganizationDomain("quillmere.example");
    QCoreApplication::setApplicationVersion("3.0");
    QCoreApplication::setApplicationName(name);
    const QString folder = AppPaths::programFolder();
    QCoreApplication::addLibraryPath(QDir(folder).filePath("plugins"));
    QApplication::setStyle(new ProxyStyle(ProxyStyle::baseStyleName()));
    QApplication::setWindowIcon(programIcon(QDir::fromNativeSeparators(folder)));
    // Tool tips also for a pointer that came to rest with no move.
    TooltipWakeUp tooltipWakeUp;
    KeyTranslator translator;
    const bool translated = translator.loadFromProgramFolder(folder);
    if (translated)
        QCoreApplication::installTranslator(&translator);
    // The program speaks German; its dates do too, also without the translation file.
    setDisplayLanguage(translated && !translator.language().isEmpty() ? translator.language()
                                                                      : QStringLiteral("de_DE"));

    // The standard player once kept its data under the name "quillmere".
    const bool adopted = name == QLatin1String(kStandardPlayerName) &&
                         adoptEarlierDataFolder(AppPaths::baseFolder(), kEarlierStandardName, name);
    // Each copy is whole (made under a temporary name); the database is not open yet.
    copyFirstRunFiles();
    if (TerminationSignals::endsTheStart())
        return 0;
    // Every part of the program, made here in order and ended in reverse order when main returns.
    PlayerProgram program;
    if (!program.isDatabaseOpen()) {
        QTextStream(stderr) << "quillmere: " << program.databaseError() << Qt::endl;
        return 1;
    }
    if (adopted)
        qCDebug(lcApp).noquote() << QStringLiteral("Datenordner von \"") + kEarlierStandardName +
                                        "\" übernommen";
    qCDebug(lcApp).noquote() << "Plattform: " + QGuiApplication::platformName();

    Player* player = program.window();
    QObject::connect(&instance, &SingleInstance::messageReceived, player,
                     &Player::onInstanceMessage);
    if (!player->init())
        return 1;
    qCDebug(lcApp).noquote() << QString("argv ") + QString::fromLocal8Bit(argv[0]);
    qCDebug(lcApp).noquote() << "appPath " + folder;
    if (argc > 1)
        QTimer::singleShot(0, player, [player, link] { player->onInstanceMessage(link); });
    // From here a request to end, also one that came during the steps above, ends the program
    // in order at the event loop's first turn.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, player, [player](int number) {
        player->endWithoutAsking(QStringLiteral("Signal %1").arg(number));
    });

    const int result = QApplication::exec();
    qCDebug(lcApp).noquote() << "exit application";
    return result;
}
