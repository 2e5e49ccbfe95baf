#pragma once

// The built program started as a process of its own: a copy of it in a temporary program
// folder with the default skin and an ini pointing at the test's fake web service, run with a
// temporary home, its own runtime folder and the null audio device. Include after testenv.h.

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

#include <csignal>

class StartedProgram
{
public:
    // A program folder under root: the program with its web and media libraries, the default skin
    // (unless withSkin is false) and quillmere.ini with the player name and the extra ini text.
    // The program comes from the build folder `built`, this test's own unless given.
    static QString makeProgramFolder(const QString& root, const QString& playerName,
                                     const QString& extraIni, bool withSkin = true,
                                     QString built = QString())
    {
        const QString folder = root + "/program/";
        if (built.isEmpty())
            built = QCoreApplication::applicationDirPath();
        QDir().mkpath(folder + "skins");
        QFile::copy(built + "/quillmere", folder + "quillmere");
        // The web engine's library, loaded when the first web view is made.
        QFile::copy(built + "/libquillmere_web.so", folder + "libquillmere_web.so");
        // The media reader's library, loaded when the first source is opened.
        QFile::copy(built + "/libquillmere_media.so", folder + "libquillmere_media.so");
        if (withSkin)
            QFile::copy(built + "/skins/quillmereSkin.so", folder + "skins/quillmereSkin.so");
        QFile ini(folder + "quillmere.ini");
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[player]\nname=" + playerName.toUtf8() + "\ndef_skin=quillmereSkin\n" +
                      extraIni.toUtf8());
        return folder;
    }

    // The environment of a program run with its home under root.
    static QProcessEnvironment environment(const QString& root)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = root + "/home";
        QDir().mkpath(home);
        QDir().mkpath(root + "/runtime");
        QFile::setPermissions(root + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        env.insert("XDG_CONFIG_HOME", home + "/.config");
        env.insert("XDG_CACHE_HOME", home + "/.cache");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUILLMERE_AUDIO_DEVICE", "null");
        env.insert("QUILLMERE_POWER", "memory");
        env.remove("QUILLMERE_LOGIND_BUS");
        // The tests follow the program through its trace lines, which are off outside debug
        // mode (FFmpeg's own tracing and the focus trace stay off, as by default).
        env.insert("QT_LOGGING_RULES", "default.debug=true;quillmere.*.debug=true;"
                                       "quillmere.mediareader.ffmpeg.debug=false;"
                                       "quillmere.widgets.popupfocus.debug=false");
        return env;
    }

    StartedProgram(const QString& program, const QProcessEnvironment& env,
                   const QStringList& arguments = {})
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, arguments);
    }

    ~StartedProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess& process() { return m_process; }

    // Everything the program wrote so far.
    QString output()
    {
        m_output += QString::fromLocal8Bit(m_process.readAll());
        return m_output;
    }

    // Waits until the output holds text; false when the program ended or the time ran out.
    bool waitForOutput(const QString& text, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!output().contains(text)) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return output().contains(text);
            m_process.waitForReadyRead(100);
            QCoreApplication::processEvents();
        }
        return true;
    }

    // Ends the program with the request to end a session sends; its exit code, or -1 when it
    // did not end by itself in time.
    int terminate(int timeoutMs)
    {
        // A program that has ended has no id: kill(0) would end this test's own group.
        if (m_process.state() != QProcess::NotRunning && m_process.processId() > 0)
            ::kill(pid_t(m_process.processId()), SIGTERM);
        return waitForExit(timeoutMs);
    }

    int waitForExit(int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (m_process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            m_process.waitForFinished(100);
            QCoreApplication::processEvents();
        }
        output();
        if (m_process.state() != QProcess::NotRunning)
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QString m_output;
};
