/*
 * Gives the test process a private home through environment variables, and records log messages by
 * replacing Qt's message handler. The two recorders keep their state at file level: a list under
 * its own mutex, and the handler found at construction, to which messages are passed on. Recorders
 * of different kinds can be nested if destroyed in reverse order, because each destructor
 * reinstalls the handler its constructor found. At most one of each kind may live at a time, since
 * a second would store its own handler as the next one and call itself without end.
 */
#include "testenv.h"

#include "apppaths.h"

#include <QDir>
#include <QFile>
#include <QMutex>

namespace
{
std::unique_ptr<QTemporaryDir> s_root;

QMutex s_warningLock;
QStringList s_warnings;
QtMessageHandler s_previousHandler = nullptr;

QMutex s_captureLock;
QStringList s_captured;
QtMessageHandler s_captureChain = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker locker(&s_captureLock);
        s_captured.append(message);
    }
    // The lock is released before this call, so a handler further down the chain can log again
    // without a deadlock.
    if (s_captureChain)
        s_captureChain(type, context, message);
}

void guardHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt numbers info messages above fatal ones, so this comparison drops debug messages alone;
    // the text decides the rest.
    if (type >= QtWarningMsg &&
        (message.contains("does not belong to the calling thread") ||
         message.contains("Cannot create children for a parent that is in a different thread") ||
         message.contains("Timers cannot be started from another thread") ||
         message.contains("is still in use, all queries will cease to work"))) {
        QMutexLocker locker(&s_warningLock);
        s_warnings.append(message);
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}
} // namespace

void TestEnvironment::setUp()
{
    // A second call would delete the earlier folder, along with program folders made in it.
    s_root = std::make_unique<QTemporaryDir>();
    const QString base = s_root->path();
    const QByteArray home = QFile::encodeName(base + "/home");
    QDir().mkpath(base + "/home");
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + "/runtime"));
    QDir().mkpath(base + "/runtime");
    // Qt expects the runtime folder to be accessible to its owner alone and warns otherwise.
    QFile::setPermissions(base + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QUILLMERE_AUDIO_DEVICE"))
        qputenv("QUILLMERE_AUDIO_DEVICE", "null");
    // Never suspend or power off the machine that runs the tests.
    qputenv("QUILLMERE_POWER", "memory");
    // Never read or write the listener's desktop keyring.
    qputenv("QUILLMERE_KEYRING", "memory");
    qunsetenv("QUILLMERE_LOGIND_BUS");
    // Never hold the end of the listener's desktop session.
    qputenv("QUILLMERE_SESSION_BUS", "disabled:");
    // Has to follow the creation of s_root, because makeProgramFolder() builds its path from
    // root().
    AppPaths::setProgramFolder(makeProgramFolder("testplayer"));
}

QString TestEnvironment::root()
{
    return s_root ? s_root->path() : QString();
}

QString TestEnvironment::makeProgramFolder(const QString& playerName, const QString& extraIni)
{
    static int counter = 0;
    // The counter gives each call its own folder, /program1/ first; the trailing slash lets file
    // names be appended directly.
    const QString folder = root() + QString("/program%1/").arg(++counter);
    QDir().mkpath(folder);
    QFile ini(folder + "quillmere.ini");
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write("[player]\nname=" + playerName.toUtf8() + "\n");
        // Follows the name line, so keys without a section header of their own belong to [player].
        ini.write(extraIni.toUtf8());
    }
    return folder;
}

ThreadWarningGuard::ThreadWarningGuard()
{
    QMutexLocker locker(&s_warningLock);
    s_warnings.clear();
    s_previousHandler = qInstallMessageHandler(guardHandler);
}

ThreadWarningGuard::~ThreadWarningGuard()
{
    qInstallMessageHandler(s_previousHandler);
}

QStringList ThreadWarningGuard::seen()
{
    QMutexLocker locker(&s_warningLock);
    return s_warnings;
}

LogCapture::LogCapture()
{
    QMutexLocker locker(&s_captureLock);
    s_captured.clear();
    s_captureChain = qInstallMessageHandler(captureHandler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(s_captureChain);
}

QStringList LogCapture::lines() const
{
    QMutexLocker locker(&s_captureLock);
    return s_captured;
}
