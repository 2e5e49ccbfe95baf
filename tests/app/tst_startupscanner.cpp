/*
 * Starts the player with the scanner mode in its ini text and checks how that start differs from
 * the normal one. The single test function makes the program, waits for the main panel's grip,
 * closes the splash by hand and follows the scan through its labels and the log.
 */
#include "testenv.h"

#include "apppaths.h"
#include "fakewebservice.h"
#include "label.h"
#include "player.h"
#include "playerprogram.h"
#include "playerview.h"
#include "qlsizegrip.h"
#include "startupfirstrun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The start in stream-scanner mode: no web panel, the grip on the main panel, the scan
// started after its delay and no recordings-folder maintenance.
class TestStartupScanner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        const QString folder = TestEnvironment::makeProgramFolder(
            "scanplayer",
            "def_skin=quillmereSkin\nmodus=STREAMSCANNER\n" + m_service.serviceIni(5000));
        AppPaths::setProgramFolder(folder);
        QVERIFY(QDir().mkpath(folder + "skins"));
        QVERIFY(QFile::copy(QStringLiteral(QL_SKIN_DIR) + "/quillmereSkin.so",
                            folder + "skins/quillmereSkin.so"));
        copyFirstRunFiles();
        // Set before any window exists, so the start below uses these delays.
        Player::setStartupDelays({50, 300});
    }

    void scannerModeScansInsteadOfMaintaining()
    {
        // Opened before the program is made, so the last check covers the log of the whole start.
        LogCapture log;
        m_program = std::make_unique<PlayerProgram>();
        Player* player = m_program->window();
        QVERIFY(player->init());
        QTRY_VERIFY_WITH_TIMEOUT(player->sizeGrip(), 5000);
        QVERIFY(!player->browserPanel());
        QVERIFY(player->sizeGrip());
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(player->sizeGrip()->parentWidget(), static_cast<QWidget*>(player->playerView()));

        QSignalSpy finished(player, &Player::startupFinished);
        // Called directly instead of waiting for the splash to end; the spy is connected first so
        // that it catches the finish.
        player->splash_closed();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        // The scan reports on its three lines once it has started.
        QList<Label*> lines;
        for (Label* label : player->findChildren<Label*>(Qt::FindDirectChildrenOnly)) {
            // The labels are recognised by their place, x 100 and width 600, among the window's
            // direct children. Another label with that geometry would break the count of three.
            if (label->x() == 100 && label->width() == 600)
                lines.append(label);
        }
        QCOMPARE(lines.size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(lines.at(1)->text().startsWith("erzeuge tester-Instanzen"), 10000);
        QVERIFY(!log.contains("FS maintenance started"));
    }

private:
    // Declared before the program and so destroyed after it, which keeps the service there while
    // the player shuts down.
    FakeWebService m_service;
    std::unique_ptr<PlayerProgram> m_program;
};

QL_TEST_WIDGETS_MAIN(TestStartupScanner)
#include "tst_startupscanner.moc"
