#include "icecast.h"
#include "mp3fixtureprobe.h"
#include "recordingrunfixture.h"

using namespace LivePlayTest;
using namespace RecordingRunTest;

// End to end: a scheduled recording of a stream that Debian's icecast2 serves, with the
// program's own timers, players and recorders, into an MP3 and a WAV file.
class TestRecordingRunIcecast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(Fixture::openDatabase());
        QVERIFY(QFile::copy(Mp3Fixture::libraryPath(),
                            AppPaths::programFolder() + cLameMP3::libraryFileName()));
        Database::instance()->setSysVal("AUFNAHME_ORDNER", m_dir.path(), false);
        preloadMediaLibrary();
        if (!m_icecast.available())
            QSKIP(qPrintable(m_icecast.unavailableReason()));
        const QString tone = m_dir.filePath("source/Tone.mp3");
        QDir().mkpath(QFileInfo(tone).path());
        QFile file(tone);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(toneMp3(60.0)); // longer than the test: the source never starts it again
        file.close();
        QVERIFY2(m_icecast.start({tone}), qPrintable(m_icecast.errorString()));
        addChannel(650, {m_icecast.streamUrl()});
        watchThreadWarnings();
    }

    void recordsScheduledBroadcast_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("container");
        QTest::newRow("MP3") << 0 << "mp3";
        QTest::newRow("WAV") << 1 << "wav";
    }

    void recordsScheduledBroadcast()
    {
        QFETCH(int, format);
        QFETCH(QString, container);
        Rig rig;
        // Begins with the next second but one and lasts ten seconds; the schedule's own
        // tick starts and stops it. The recording begins once the stream plays.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime start = now.addSecs(2).addMSecs(-now.time().msec());
        cSendung* sendung = plan(650, start, 10, {0, 0, format, 0});
        const int id = sendung->getId();
        const double recorded = awaitScheduledRecording(sendung).recorded();
        QVERIFY(!QTest::currentTestFailed());
        // The server sends what its queue holds ahead of real time (its burst and its source
        // client's lead, which vary from run to run), and its source lags on a busy machine:
        // nothing of the recorded time is missing. The exact pace is checked against the
        // test's own server.
        verifyRecording(id, recorded, container, 2.5, 30.0);
        QVERIFY(!QTest::currentTestFailed());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.engine.isRecording(id), 10000);
        QVERIFY2(ThreadWarningGuard::seen().isEmpty(),
                 qPrintable(ThreadWarningGuard::seen().join('\n')));
    }

private:
    QTemporaryDir m_dir;
    IcecastServer m_icecast;
};

QL_TEST_MAIN(TestRecordingRunIcecast)
#include "tst_recordingrun_icecast.moc"
