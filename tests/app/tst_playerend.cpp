// Every end of the program while a live channel is paused leaves no time-shift file behind:
// the window closed, a termination signal, the end of the desktop session.

#include "playerfixture.h"

#include "../catalogue/catalogfixture.h"
#include "clamemp3.h"
#include "folders.h"
#include "icyserver.h"
#include "mp3fixture.h"
#include "player.h"
#include "playercontrol.h"
#include "playerprogram.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace
{
// Runs one real player program against a local stream server and ends it three ways in turn. The
// setup builds the window and stores one station, channel and stream, all derived from this number
// (the stream's id is 410). Each data row then plays the channel, pauses it, waits for the
// time-shift file to hold data, triggers its end and checks the folder. The rows share one window,
// so each plays again after the previous row's quitting signal.
const int kChannel = 41;

QStringList timeShiftFiles()
{
    // Matches by name pattern, so a leftover from an earlier row fails the check too.
    return QDir(Folders::getPath(2)).entryList({"playfile_*"}, QDir::Files);
}
} // namespace

class TestPlayerEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    IcyServer m_server;
    // Declared after the server and the folder, so it is destroyed before them.
    std::unique_ptr<PlayerProgram> m_program;
    Player* m_window = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        PlayerFixture::prepare();
        // QFile::copy does not overwrite: a library already at the target fails the setup here.
        QVERIFY(QFile::copy(Mp3Fixture::libraryPath(),
                            AppPaths::programFolder() + cLameMP3::libraryFileName()));
        m_program = std::make_unique<PlayerProgram>();
        m_window = m_program->window();
        PlayerFixture::buildPanels(m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));

        const QByteArray tone = Mp3Fixture::toneBytes(m_dir.filePath("tone.mp3"), 4.0);
        QVERIFY2(!tone.isEmpty(), qPrintable(Mp3Fixture::errorString()));
        m_server.setRoute("/live", IcyServer::liveRoute(tone, 32 * 1024));
        Fixture::station(kChannel, "Station");
        Fixture::channel(kChannel, kChannel, "Channel");
        Fixture::stream(kChannel * 10, kChannel, m_server.url("/live"), 2, 128);
    }

    void theTimeShiftFileGoesWithTheProgram_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("window closed") << "close";
        QTest::newRow("termination signal") << "signal";
        QTest::newRow("session end") << "session";
    }
    void theTimeShiftFileGoesWithTheProgram()
    {
        QFETCH(QString, end);
        PlayerControl* control = m_window->playerControl();
        QSignalSpy times(control, &PlayerControl::TimeChanged);
        control->playChannel(kChannel);
        // Waits for a reported time of at least 1, so the pause meets a channel that is really
        // playing.
        QTRY_VERIFY_WITH_TIMEOUT(!times.isEmpty() && times.last().first().toInt() >= 1, 20000);
        control->on_btn_pressed(PlayerControl::PauseControl);
        QCOMPARE(control->getPlaytyp(), int(PlayerControl::Paused));
        const QString file = control->timeShiftFile();
        QVERIFY(!file.isEmpty());
        // Without data in the file first, an empty folder at the end would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(file).size() > 0, 15000);

        // Created before the end is triggered, so a signal emitted during that call is counted
        // too.
        QSignalSpy quitting(m_window, &Player::quitting);
        if (end == QLatin1String("close")) {
            m_window->close();
        } else if (end == QLatin1String("signal")) {
            // Calls the window's method directly; no signal is raised in the process.
            m_window->endWithoutAsking(QStringLiteral("Signal 15"));
        } else {
            QEvent quit(QEvent::Quit);
            // An event built by hand is not spontaneous; this marks it as coming from the
            // platform.
            QSpontaneKeyEvent::setSpontaneous(&quit);
            QVERIFY(qApp->notify(qApp, &quit));
        }
        QTRY_COMPARE_WITH_TIMEOUT(quitting.count(), 1, 15000);
        QVERIFY2(timeShiftFiles().isEmpty(), qPrintable(timeShiftFiles().join(' ')));
        // Nothing writes it again once its recorder has ended.
        QTest::qWait(500);
        QVERIFY2(timeShiftFiles().isEmpty(), qPrintable(timeShiftFiles().join(' ')));
    }
};

QL_TEST_WIDGETS_MAIN(TestPlayerEnd)
#include "tst_playerend.moc"
