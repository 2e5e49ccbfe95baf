#include "logindpower.h"
#include "logindstandin.h"
#include "quillmeretimer.h"
#include "sessionend.h"
#include "singleinstance.h"
#include "testenv.h"
#include "timerfixture.h"
#include "timerguard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>

using namespace TimerFixture;

namespace
{
// Lies far outside the offsets used in the rows, where negative numbers already mean a recording
// that has begun.
constexpr int kNoRecording = INT_MIN;

// Watches for the guard's question while the guard's nested loop runs and answers No when told
// to (otherwise the guard's own delay answers Yes).
class Answerer : public QObject
{
public:
    // Must be built before the query that may block, since afterwards nothing else in the test
    // could reach the box.
    Answerer(TimerGuard& guard, bool sayNo) : m_guard(guard), m_sayNo(sayNo)
    {
        m_watch.setInterval(10);
        connect(&m_watch, &QTimer::timeout, this, [this] {
            QMessageBox* box = m_guard.questionBox();
            if (!box || !box->isVisible())
                return;
            // The watch fires every 10 ms while the box stays open; the flag makes one appearance
            // count as one question.
            if (!m_seen) {
                ++m_asked;
                m_title = box->windowTitle();
            }
            m_seen = true;
            if (m_sayNo)
                box->button(QMessageBox::No)->click();
        });
        // A separate connection, because the first handler returns early when there is no box.
        // Clearing the flag here lets a later question be counted anew.
        connect(&m_watch, &QTimer::timeout, this, [this] {
            if (!m_guard.questionBox())
                m_seen = false;
        });
        m_watch.start();
    }
    int asked() const { return m_asked; }
    QString title() const { return m_title; }

private:
    TimerGuard& m_guard;
    bool m_sayNo;
    bool m_seen = false;
    int m_asked = 0;
    QString m_title;
    QTimer m_watch;
};
} // namespace

// The guard of the timer program: the wake alarm before sleep (through the logind stand-in) and
// the question before the session ends.
class TestTimerGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbCore::instance()->isOpen());
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
        // The address exists only once the bus has started, and TestEnvironment::setUp() has unset
        // this variable before.
        qputenv("QUILLMERE_LOGIND_BUS", m_bus.address().toLatin1());
        QVERIFY(m_dir.isValid());
        qputenv("QUILLMERE_RTC_WAKEALARM", QFile::encodeName(alarmFile()));
    }

    void init() { clearRecordings(); }

    void standbyArmsTheWakeAlarm_data()
    {
        QTest::addColumn<int>("startSecs");
        QTest::addColumn<int>("wakeSecs");
        // The alarm is expected 360 s ahead of the recording: 7200 - 360 = 6840 s from now.
        QTest::newRow("2 h before") << 7200 << 7200 - 360;
        // Here 120 - 360 lies in the past, so the alarm is expected 30 s from now instead; the
        // same goes for a recording already begun.
        QTest::newRow("2 min before") << 120 << 30;
        QTest::newRow("begun") << -60 << 30;
        QTest::newRow("no recording") << kNoRecording << 0;
    }

    void standbyArmsTheWakeAlarm()
    {
        QFETCH(int, startSecs);
        QFETCH(int, wakeSecs);
        LogindStandIn logind(m_bus.address());
        QVERIFY(logind.isServing());
        // The rows share one alarm file, so a leftover could pass for this row's result or spoil
        // the row that expects none.
        QFile::remove(alarmFile());
        if (startSecs != kNoRecording)
            addRecording(startSecs);
        const auto timer = polledTimer();
        LogindPower power;
        TimerGuard guard(timer.get(), "testplayer");
        guard.attach(&power, nullptr);
        // The lock has to be seen held before sleep is announced, otherwise the later wait for
        // zero could succeed before the guard had done anything.
        QTRY_COMPARE(logind.heldLocks("sleep", "delay"), 1);

        const QDateTime now = QDateTime::currentDateTime();
        logind.prepareForSleep(true);
        // The delay lock goes once the alarm is armed.
        QTRY_COMPARE(logind.heldLocks("sleep", "delay"), 0);
        if (startSecs == kNoRecording) {
            QVERIFY(!QFile::exists(alarmFile()));
            return;
        }
        QFile file(alarmFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Trimming removes the final newline, which would otherwise make the last element empty.
        // The last line is taken as the alarm in force.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        const qint64 alarm = lines.last().toLongLong();
        const qint64 expected = now.addSecs(wakeSecs).toSecsSinceEpoch();
        // Allows for the time between taking now and arming the alarm, and for rounding to whole
        // seconds.
        QVERIFY2(qAbs(alarm - expected) <= 3, lines.last().constData());
    }

    void sessionEndAsksWhileARecordingIsDue_data()
    {
        QTest::addColumn<int>("startSecs");
        QTest::addColumn<bool>("playerRuns");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("sayNo");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("allowed");
        // With nobody answering, the guard's delay answers Yes, so the session may end although
        // the question was asked.
        QTest::newRow("11 h, no answer") << 11 * 3600 << false << false << false << true << true;
        QTest::newRow("11 h, no") << 11 * 3600 << false << false << true << true << false;
        QTest::newRow("begun, no") << -600 << false << false << true << true << false;
        // Together with the 11 h rows this brackets the limit for asking. Rows that expect no
        // question still say No, so a question asked by mistake would also change the result.
        QTest::newRow("13 h") << 13 * 3600 << false << false << true << false << true;
        QTest::newRow("player runs") << 3600 << true << false << true << false << true;
        QTest::newRow("shutdown announced") << 3600 << false << true << true << false << true;
        QTest::newRow("no recording") << kNoRecording << false << false << true << false << true;
    }

    void sessionEndAsksWhileARecordingIsDue()
    {
        QFETCH(int, startSecs);
        QFETCH(bool, playerRuns);
        QFETCH(bool, announced);
        QFETCH(bool, sayNo);
        QFETCH(bool, asks);
        QFETCH(bool, allowed);
        if (startSecs != kNoRecording)
            addRecording(startSecs, 3600);
        SingleInstance player("testplayer");
        // The instance is built in every row, but isRunning() is called just where the player
        // should count as running. It has to stay alive until the query is done.
        if (playerRuns)
            QVERIFY(!player.isRunning());
        const auto timer = polledTimer();
        if (announced)
            timer->OnExternCall("-shutdown");
        SessionEnd sessionEnd;
        TimerGuard guard(timer.get(), "testplayer");
        // Short enough to keep the unanswered row quick, yet many times the Answerer's 10 ms
        // interval, so a No arrives first.
        guard.setAnswerDelayMs(200);
        guard.attach(nullptr, &sessionEnd);

        Answerer answerer(guard, sayNo);
        QCOMPARE(sessionEnd.query(), allowed);
        QCOMPARE(answerer.asked(), asks ? 1 : 0);
        QVERIFY(!guard.questionBox());
        if (asks)
            QCOMPARE(answerer.title(), QString("testplayer-Timer: TEXT_POPUP_SHUTDOWN1_TITEL"));
    }

    // The session asks each program in turn: queries close together get one answer.
    void aSecondQueryReusesTheAnswer()
    {
        addRecording(3600);
        const auto timer = polledTimer();
        TimerGuard guard(timer.get(), "testplayer");
        Answerer answerer(guard, true);
        QVERIFY(!guard.allowSessionEnd());
        // Falls inside the repeat window: the refusal is repeated while the count of questions
        // stays at 1.
        QVERIFY(!guard.allowSessionEnd());
        QCOMPARE(answerer.asked(), 1);
        // Once the window has passed, the next query asks again.
        QTest::qWait(TimerGuard::kRepeatWindowMs + 100); // the window passes
        QVERIFY(!guard.allowSessionEnd());
        QCOMPARE(answerer.asked(), 2);
    }

    // The player's announcement excuses the next session end only.
    void anAnnouncementExcusesOneSessionEnd()
    {
        addRecording(3600);
        const auto timer = polledTimer();
        TimerGuard guard(timer.get(), "testplayer");
        Answerer answerer(guard, true);
        timer->OnExternCall("-shutdown");
        QVERIFY(guard.allowSessionEnd());
        // The query above has used up the announcement.
        QVERIFY(!timer->isShutdownAnnounced());
        QTest::qWait(TimerGuard::kRepeatWindowMs + 100); // the window passes
        // With the window past, the earlier permission cannot be reused, so this refusal shows
        // that the announcement no longer counts.
        QVERIFY(!guard.allowSessionEnd());
        QCOMPARE(answerer.asked(), 1);
    }

private:
    // A timer that has polled the database once.
    static std::unique_ptr<QuillmereTimer> polledTimer()
    {
        auto timer = std::make_unique<QuillmereTimer>("testplayer");
        // QVERIFY returns without a value and cannot be used in a function that returns one, so a
        // failure ends the program here.
        if (!timer->start())
            qFatal("the timer cannot read the test's database");
        // Polls directly instead of waiting for the interval, so the recording is known when the
        // guard is built.
        timer->slotCheckForStart();
        return timer;
    }

    QString alarmFile() const { return m_dir.filePath("wakealarm"); }

    PrivateBus m_bus;
    QTemporaryDir m_dir;
};

// The question is a message box, which needs a QApplication.
QL_TEST_WIDGETS_MAIN(TestTimerGuard)
#include "tst_timerguard.moc"
