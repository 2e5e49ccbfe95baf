// Closing the main window while a scheduled recording runs: the question, and on "yes" (or an
// end of the session, without the question) the recording's orderly end before the program quits,
// however long its file takes to close.

#include "playerfixture.h"

#include "../catalogue/catalogfixture.h"
#include "clamemp3.h"
#include "database.h"
#include "dbcore.h"
#include "icyserver.h"
#include "label.h"
#include "mp3fixture.h"
#include "mp3fixtureprobe.h"
#include "player.h"
#include "playerpopup.h"
#include "playerprogram.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "sendung.h"
#include "testenv.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace
{
const int kChannel = 31;

int storedStatus(int id)
{
    return Fixture::value("select status from pdb_sendungen where id=?", {id}).toInt();
}

QStringList recordedFiles(int id)
{
    QStringList paths;
    for (const QVariant& path : Fixture::column(
             "select dateiname from rel_sendungen_dateien where sendungen_id=? order by index_nr",
             {id}))
        paths.append(path.toString());
    return paths;
}

QStringList storedGeometry()
{
    QStringList values;
    for (const char* key : {"PlayerMainWindowWidth", "PlayerMainWindowHeight",
                            "PlayerMainWindowPosX", "PlayerMainWindowPosY"})
        values.append(DbCore::instance()->getSysVal(QString::fromLatin1(key), true));
    return values;
}

qint64 recordedBytes(int id)
{
    const QStringList files = recordedFiles(id);
    return files.isEmpty() ? 0 : QFileInfo(files.first()).size();
}
} // namespace

class TestPlayerClose : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    IcyServer m_server;
    std::unique_ptr<PlayerProgram> m_program;
    Player* m_window = nullptr;
    int m_broadcast = 0;

    // Closes the window as the user does and answers the question with the given id. The
    // question's title, or empty when none came.
    QString closeAnswering(int answer)
    {
        m_window->close();
        PlayerPopup* question = m_window->closeQuestion();
        if (!question || question->kind() != 4 || question->answers().size() != 2)
            return QString();
        const QString title = question->titleLabel()->text();
        for (Label* label : question->answers())
            if (label->id == answer)
                emit label->clicked();
        return title;
    }

    // A recording planned from now for ten minutes (WAV, or MP3 with format 0), running; its id.
    int startRecording(const QString& name, int format = 1)
    {
        const QString start =
            QDateTime::currentDateTime().addSecs(1).toString("yyyy-MM-ddTHH:mm:ss");
        const int id = Fixture::sendung(kChannel, start, 600, cSendung::Planned, name);
        Fixture::exec("insert into pdb_recording_settings (sendungen_id,runterfahren,"
                      "anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,"
                      "schneiden) values (?,0,0,0,?,4,0)",
                      {id, format});
        cSendung* sendung = Database::instance()->getSendung(id);
        sendung->RefreshSettings();
        sendung->StartTimer();
        return id;
    }

    // Waits until the recording holds more than two seconds of audio from its noted start (by
    // default of WAV audio: 44.1 kHz, 16 bit, stereo).
    bool recordedTwoSeconds(int id, qint64 twoSeconds = 2 * 176400 + 44)
    {
        if (!QTest::qWaitFor([&] { return recordedBytes(id) > twoSeconds; }, 15000))
            return false;
        // The recording's start is noted too.
        const cSendung* sendung = Database::instance()->getSendung(id);
        return QTest::qWaitFor(
            [&] {
                return sendung->getActualStart().isValid() &&
                       sendung->getActualStart().secsTo(RecordingClock::now()) >= 2;
            },
            15000);
    }

    // Nothing records any more once the program quits, and the row and its file are complete.
    void verifyFinished(int id, const QString& container = QStringLiteral("wav"))
    {
        QCOMPARE(storedStatus(id), int(cSendung::Recorded));
        QVERIFY(RecordingControl::instance()->stopList().isEmpty());

        const QStringList files = recordedFiles(id);
        QCOMPARE(files.size(), 1);
        const Mp3Probe probe = Mp3Probe::probe(files.first());
        QVERIFY2(probe.ok, qPrintable(probe.error));
        QCOMPARE(probe.format, container);
        QCOMPARE(probe.decodeErrors, 0);
        // The header holds the data size written: the file is complete.
        QVERIFY(probe.duration >= 2.0);
        const double seconds = double(probe.decodedFrames) / probe.sampleRate;
        QVERIFY(qAbs(probe.duration - seconds) < 0.1);
        // The row holds the file's length, not the planned one.
        const int dauer =
            Fixture::value("select dauer from pdb_sendungen where id=?", {id}).toInt();
        QVERIFY2(qAbs(dauer - seconds) <= 1.0,
                 qPrintable(QString("%1 s stored for %2 s in the file").arg(dauer).arg(seconds)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        PlayerFixture::prepare();
        m_program = std::make_unique<PlayerProgram>();
        m_window = m_program->window();
        PlayerFixture::buildPanels(m_window);
        m_window->move(40, 30);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        DbCore::instance()->setSysVal("AUFNAHME_ORDNER", m_dir.path(), false);

        const QByteArray tone = Mp3Fixture::toneBytes(m_dir.filePath("tone.mp3"), 4.0);
        QVERIFY2(!tone.isEmpty(), qPrintable(Mp3Fixture::errorString()));
        m_server.setRoute("/live", IcyServer::liveRoute(tone, 64 * 1024));
        Fixture::station(kChannel, "Station");
        Fixture::channel(kChannel, kChannel, "Channel");
        Fixture::stream(kChannel * 10, kChannel, m_server.url("/live"), 3, 100);

        m_broadcast = startRecording("Abendkonzert");
        QTRY_COMPARE_WITH_TIMEOUT(storedStatus(m_broadcast), int(cSendung::Recording), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(recordedBytes(m_broadcast) > 64000, 15000);
    }

    void answerNoKeepsEverything()
    {
        QSignalSpy closing(m_window, &Player::closingApp);
        const QStringList geometryBefore = storedGeometry();
        QCOMPARE(closeAnswering(0), QStringLiteral("TEXT_POPUP_CLOSE_TITEL"));
        QVERIFY(m_window->isVisible());
        QCOMPARE(closing.count(), 0);
        QCOMPARE(storedGeometry(), geometryBefore);
        QCOMPARE(storedStatus(m_broadcast), int(cSendung::Recording));
        const qint64 size = recordedBytes(m_broadcast);
        QTRY_VERIFY_WITH_TIMEOUT(recordedBytes(m_broadcast) > size, 15000);
    }

    // With two recordings running the question says how many, not that one runs.
    void theQuestionCountsTheRecordings()
    {
        const int other = Fixture::sendung(kChannel, "2024-05-05T10:00:00", 600,
                                           cSendung::Recording, "Zweite Aufnahme");
        const auto ended = qScopeGuard([other] {
            Fixture::exec("update pdb_sendungen set status=? where id=?",
                          {int(cSendung::Recorded), other});
        });
        m_window->close();
        PlayerPopup* question = m_window->closeQuestion();
        QVERIFY(question);
        QCOMPARE(question->textLabel()->text(), QStringLiteral("TEXT_POPUP_CLOSE_TEXT_MORE"));
        for (Label* label : question->answers())
            if (label->id == 0)
                emit label->clicked();
        QTRY_VERIFY(!m_window->closeQuestion());
        QVERIFY(m_window->isVisible());
        QCOMPARE(storedStatus(m_broadcast), int(cSendung::Recording));
    }

    void answerYesFinishesTheRecordingAndQuits()
    {
        QVERIFY(recordedTwoSeconds(m_broadcast));
        QSignalSpy closing(m_window, &Player::closingApp);
        QSignalSpy quitting(m_window, &Player::quitting);
        QCOMPARE(closeAnswering(1), QStringLiteral("TEXT_POPUP_CLOSE_TITEL"));
        QCOMPARE(closing.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(quitting.count(), 1, 15000);
        verifyFinished(m_broadcast);

        const auto stored = [](const char* key) {
            return DbCore::instance()->getSysVal(QString::fromLatin1(key), true).toInt();
        };
        QCOMPARE(stored("PlayerMainWindowWidth"), m_window->width());
        QCOMPARE(stored("PlayerMainWindowHeight"), m_window->height());
        QCOMPARE(stored("PlayerMainWindowPosX"), m_window->x());
        QCOMPARE(stored("PlayerMainWindowPosY"), m_window->y());
        // The window is not closed by the event; the program ends through quit().
        QVERIFY(m_window->isVisible());
    }

    // The platform's quit (the session manager ends the session) while the question is open:
    // the question goes unanswered and the recording ends in order.
    void sessionQuitEndsWithoutAsking()
    {
        const int id = startRecording("Nachtkonzert");
        QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recording), 20000);
        QVERIFY(recordedTwoSeconds(id));
        m_window->close();
        QVERIFY(m_window->closeQuestion());

        QSignalSpy closing(m_window, &Player::closingApp);
        QSignalSpy quitting(m_window, &Player::quitting);
        QEvent quit(QEvent::Quit);
        QSpontaneKeyEvent::setSpontaneous(&quit);
        QVERIFY(qApp->notify(qApp, &quit));
        QVERIFY(!m_window->closeQuestion());
        QCOMPARE(closing.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(quitting.count(), 1, 15000);
        verifyFinished(id);
    }

    // An MP3 recording whose file takes five seconds to close (the encoder library beside the
    // program writes the file's end slowly): quitting with "Ja" waits for it, and its file and
    // row are whole.
    void aRecordingClosingSlowlyIsStoredWholeAtQuit()
    {
        const QString encoder = AppPaths::programFolder() + cLameMP3::libraryFileName();
        QFile::remove(encoder);
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + "/lame_enc_slow/" +
                                cLameMP3::libraryFileName(),
                            encoder));
        const int id = startRecording("Spätkonzert", 0);
        QTRY_COMPARE_WITH_TIMEOUT(storedStatus(id), int(cSendung::Recording), 20000);
        // 128 kbit/s, behind the "Info" frame that leads the file
        QVERIFY(recordedTwoSeconds(id, 2 * 16000 + 1024));

        QSignalSpy quitting(m_window, &Player::quitting);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(closeAnswering(1), QStringLiteral("TEXT_POPUP_CLOSE_TITEL"));
        QTRY_COMPARE_WITH_TIMEOUT(quitting.count(), 1, 30000);
        QVERIFY2(clock.elapsed() >= 5000, qPrintable(QString::number(clock.elapsed())));
        verifyFinished(id, QStringLiteral("mp3"));
    }
};

QL_TEST_WIDGETS_MAIN(TestPlayerClose)
#include "tst_playerclose.moc"
