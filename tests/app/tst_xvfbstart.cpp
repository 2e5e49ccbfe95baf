#include "testenv.h"

#include "fakewebservice.h"
#include "startfixture.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace
{
QByteArray procFile(const QString& pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid, QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "pid (name) state ppid ...": the name may hold spaces, the fields after it do not.
QList<QByteArray> statFields(const QString& pid)
{
    const QByteArray stat = procFile(pid, "stat");
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ');
}

// The command lines of the processes below `root` by process id (the web engine's helpers write
// theirs as one spaced text).
QHash<QString, QByteArray> descendants(qint64 root)
{
    QHash<QString, QString> parents;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.front().isDigit())
            parents.insert(pid, QString::fromLatin1(statFields(pid).value(1)));
    }
    QStringList tree{QString::number(root)};
    QHash<QString, QByteArray> result;
    for (int i = 0; i < tree.size(); ++i) {
        for (auto [pid, parent] : parents.asKeyValueRange()) {
            if (parent == tree.at(i)) {
                tree.append(pid);
                result.insert(pid, procFile(pid, "cmdline").replace('\0', ' '));
            }
        }
    }
    return result;
}

// Whether the process is gone (or ended and waits only to be reaped).
bool ended(const QString& pid)
{
    const QList<QByteArray> fields = statFields(pid);
    return fields.size() < 2 || fields.first() == "Z";
}
} // namespace

// The built program on a real X server (Xvfb): it chooses the xcb platform itself, shows its
// main window within the start-up time and ends cleanly when asked to, its web engine's helper
// processes with it.
class TestXvfbStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_xvfb = QStandardPaths::findExecutable("Xvfb");
        if (m_xvfb.isEmpty())
            QSKIP("Xvfb is not installed (scripts/install-deps installs it)");
        QVERIFY(m_service.start());
        // Xvfb picks a free display and writes its number to the given descriptor (stdout).
        m_server.start(m_xvfb,
                       {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QVERIFY(m_server.waitForStarted(10000));
        QByteArray display;
        QTRY_VERIFY_WITH_TIMEOUT((display += m_server.readAllStandardOutput()).contains('\n'),
                                 10000);
        m_display = ":" + QString::fromLatin1(display.trimmed());
    }

    void cleanupTestCase()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            m_server.waitForFinished(5000);
        }
    }

    // A fresh home opens the web panel: its page is drawn by the web engine's helper processes,
    // which end with the program. Without the sandbox (the program runs as root) the renderer is
    // started without the zygote processes; it runs V8 in its lite mode.
    void theWindowIsMappedAndTheProgramEndsOnRequest()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "xvfbplayer", m_service.serviceIni());
        QProcessEnvironment env = StartedProgram::environment(root.path());
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QTWEBENGINE_CHROMIUM_FLAGS");
        env.insert("DISPLAY", m_display);
        StartedProgram program(folder + "quillmere", env);
        // Both start-up stages take 3 s; the catalogue check answers at once.
        QVERIFY2(program.waitForOutput("Hauptfenster angezeigt", 20000),
                 qPrintable(program.output()));
        QVERIFY2(program.output().contains("Plattform: xcb"), qPrintable(program.output()));

        const qint64 pid = program.process().processId();
        const auto hasRenderer = [&] {
            const QHash<QString, QByteArray> helpers = descendants(pid);
            return std::any_of(helpers.cbegin(), helpers.cend(), [](const QByteArray& line) {
                return line.contains("--type=renderer");
            });
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasRenderer(), 30000);
        const QHash<QString, QByteArray> helpers = descendants(pid);
        const QByteArray lines = QList<QByteArray>(helpers.cbegin(), helpers.cend()).join('\n');
        QVERIFY2(lines.contains("--lite-mode"), lines.constData());
        if (::geteuid() == 0)
            QVERIFY2(!lines.contains("--type=zygote"), lines.constData());

        QCOMPARE(program.terminate(20000), 0);
        QVERIFY(program.output().contains("exit application"));
        for (const QString& helper : helpers.keys())
            QTRY_VERIFY2_WITH_TIMEOUT(ended(helper), qPrintable(helpers.value(helper)), 10000);
    }

private:
    FakeWebService m_service;
    QString m_xvfb;
    QProcess m_server;
    QString m_display;
};

QL_TEST_MAIN(TestXvfbStart)
#include "tst_xvfbstart.moc"
