#include "apppaths.h"
#include "singleinstance.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>

namespace
{
const QString kPlayer = QStringLiteral("progplayer");
const QString kTimerId = kPlayer + "Timer";
} // namespace

// The built program "quillmereTimer", run from a program folder of the test's own: a single
// instance per user that forwards a later start's argument.
class TestTimerProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_folder = TestEnvironment::makeProgramFolder(kPlayer);
        m_program = m_folder + "quillmereTimer";
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/quillmereTimer", m_program));
    }

    void aSecondStartWithoutArgumentsSendsNothing()
    {
        SingleInstance running(kTimerId);
        QVERIFY(!running.isRunning());
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        QCOMPARE(run({}), 0);
        QTest::qWait(100); // nothing happens: no message
        QCOMPARE(received.count(), 0);
    }

    void aStartWithAnArgumentForwardsIt_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::newRow("shutdown") << "-shutdown";
        QTest::newRow("quit") << "QUIT";
    }

    void aStartWithAnArgumentForwardsIt()
    {
        QFETCH(QString, argument);
        SingleInstance running(kTimerId);
        QVERIFY(!running.isRunning());
        QSignalSpy received(&running, &SingleInstance::messageReceived);
        QCOMPARE(run({argument, "ignored"}), 0);
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), argument);
    }

    void aStartWithAnArgumentAndNoInstanceEnds()
    {
        QCOMPARE(run({"-shutdown"}), 0);
        QVERIFY(!SingleInstance::isInstanceRunning(kTimerId));
    }

    // Resident until told to quit; the player's database, not there yet, is left alone.
    void runsUntilQuit()
    {
        QProcess timer;
        timer.start(m_program, {});
        QVERIFY(timer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(SingleInstance::isInstanceRunning(kTimerId), 10000);
        // Only this user may send it messages.
        QVERIFY(QFileInfo::exists(SingleInstance::serverName(kTimerId)));
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(SingleInstance::serverName(kTimerId)) & others,
                 QFile::Permissions());
        QVERIFY(SingleInstance(kTimerId).sendMessage("Quit"));
        QVERIFY(timer.waitForFinished(10000));
        QCOMPARE(timer.exitStatus(), QProcess::NormalExit);
        QCOMPARE(timer.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(AppPaths::baseFolder() + "/" + kPlayer + "/ql_db.db"));
        QVERIFY(!SingleInstance::isInstanceRunning(kTimerId));
    }

private:
    // Runs the program to its end while this thread's events go on; its exit code.
    int run(const QStringList& arguments)
    {
        QProcess process;
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(m_program, arguments);
        if (!process.waitForStarted())
            return -1;
        if (!finished.wait(10000) && finished.isEmpty())
            return -2;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
    }

    QString m_folder;
    QString m_program;
};

QL_TEST_MAIN(TestTimerProgram)
#include "tst_timerprogram.moc"
