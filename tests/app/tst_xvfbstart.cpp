#include "testenv.h"

#include "fakewebservice.h"
#include "startfixture.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The built program on a real X server (Xvfb): it chooses the xcb platform itself, shows its
// main window within the start-up time and ends cleanly when asked to.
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

    void theWindowIsMappedAndTheProgramEndsOnRequest()
    {
        QTemporaryDir root;
        const QString folder =
            StartedProgram::makeProgramFolder(root.path(), "xvfbplayer", m_service.serviceIni());
        QProcessEnvironment env = StartedProgram::environment(root.path());
        env.remove("QT_QPA_PLATFORM");
        env.remove("WAYLAND_DISPLAY");
        env.insert("DISPLAY", m_display);
        StartedProgram program(folder + "quillmere", env);
        // Both start-up stages take 3 s; the catalogue check answers at once.
        QVERIFY2(program.waitForOutput("Hauptfenster angezeigt", 20000),
                 qPrintable(program.output()));
        QVERIFY2(program.output().contains("Plattform: xcb"), qPrintable(program.output()));
        QCOMPARE(program.terminate(20000), 0);
        QVERIFY(program.output().contains("exit application"));
    }

private:
    FakeWebService m_service;
    QString m_xvfb;
    QProcess m_server;
    QString m_display;
};

QL_TEST_MAIN(TestXvfbStart)
#include "tst_xvfbstart.moc"
