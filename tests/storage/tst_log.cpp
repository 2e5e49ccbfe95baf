/*
 * Tests the program's log through its single instance: what reaches the debug output, what reaches
 * the file in the home folder, and the separate list of entries given as XML. Most tests remove
 * the file, call enableFileLog, write some lines and read the file back from disk. The instance,
 * its file and the trace switch are shared by all tests, so the first test needs its place before
 * the first enableFileLog, and later ones put back what they change.
 */
#include "dbcore.h"
#include "log.h"
#include "logcategories.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

class TestLog : public QObject
{
    Q_OBJECT

    QString logPath() const { return QDir::homePath() + "/quillmere.log"; }

    // The texts of the log file's lines, without their times.
    QStringList fileTexts() const
    {
        // A file that can't be opened gives an empty list. A line without a valid time is not
        // dropped but gives an empty text, so a comparison with the expected list still notices
        // it.
        QFile file(logPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d (.*)$");
        // The log ends its lines with CR LF, so the split leaves an empty piece after the last
        // one, which is skipped.
        for (const QString& text :
             QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts))
            texts.append(line.match(text).captured(1));
        return texts;
    }

private Q_SLOTS:
    void offWritesNoFile()
    {
        // 3 is returned even though no file is written, so the code alone doesn't prove that a
        // line is on disk. This holds while enableFileLog has not been called yet.
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), "not in a file"), 3);
        QVERIFY(!QFile::exists(logPath()));
    }

    // Traces of every folder are off unless the ini's mode is the debug mode; warnings always
    // come through.
    void debugOutputFollowsTheMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("traces");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("scanner") << "STREAMSCANNER" << false;
        // The mode counts in all capitals or all small letters, but not in a mixture of them.
        QTest::newRow("mixed case is no debug mode") << "Debug" << false;
        QTest::newRow("DEBUG") << "DEBUG" << true;
        QTest::newRow("debug") << "debug" << true;
    }
    void debugOutputFollowsTheMode()
    {
        QFETCH(QString, mode);
        QFETCH(bool, traces);
        Log::setDebugOutput(Log::isDebugMode(mode));
        {
            // The capture lives in a block of its own, so it ends before the traces are switched
            // on again.
            LogCapture capture;
            Log::instance()->writeToFile(lcStorage(), "DB Updating Sender 0%");
            qCDebug(lcAudio) << "a trace of another folder";
            qWarning("a warning");
            qCWarning(lcAudio) << "a warning of another folder";
            QCOMPARE(capture.contains("DB Updating Sender 0%"), traces);
            QCOMPARE(capture.contains("a trace of another folder"), traces);
            QVERIFY(capture.contains("a warning"));
            QVERIFY(capture.contains("a warning of another folder"));
        }
        // The switch is global. Later tests need it on: categoryLinesReachTheFile looks for a
        // qCDebug line in the file.
        Log::setDebugOutput(true);
    }

    void linesAreAppended()
    {
        Log::instance()->enableFileLog();
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), "erste Zeile"), 3);
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), QString::fromUtf8("zweite Zeile ü")), 3);
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Two lines with a line feed each give three pieces, the last one empty. The split leaves
        // the CR at the end of each line, which is why the pattern below ends in \r.
        const QList<QByteArray> lines = content.split('\n');
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines.last().isEmpty());
        const QRegularExpression line("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d (.*)\r$");
        QCOMPARE(line.match(QString::fromUtf8(lines[0])).captured(1), QString("erste Zeile"));
        QCOMPARE(line.match(QString::fromUtf8(lines[1])).captured(1),
                 QString::fromUtf8("zweite Zeile ü"));

        // With true as the last argument the file starts afresh: the two earlier lines must be
        // gone.
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), "neu", true), 3);
        QVERIFY(file.seek(0));
        // Opened again by its name, so that the new content is read whether the log emptied the
        // file or replaced it.
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith(" neu\r\n"));
        // The date is only there for its length: 19 characters of time, a space, "neu" and CR LF
        // make 25 bytes, so nothing but this one line is in the file.
        QCOMPARE(file.size(), qint64(QByteArray("2026-01-01T00:00:00 neu\r\n").size()));
    }

    // Lines written straight to a folder's category reach the file too; other libraries' do not.
    void categoryLinesReachTheFile()
    {
        // Lines of earlier tests have to go, as the line feeds are counted at the end.
        QFile::remove(logPath());
        Log::instance()->enableFileLog();
        qCDebug(lcAudio) << "a trace of the audio folder";
        qCWarning(lcApp) << "a warning of the shell";
        const QLoggingCategory foreign("qt.foreign");
        qCWarning(foreign) << "a line of another library";
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // A trace follows the space after the time directly, while a warning has its level in
        // front of the text.
        QVERIFY(content.contains(" a trace of the audio folder\r\n"));
        QVERIFY(content.contains(" warning: a warning of the shell\r\n"));
        QVERIFY(!content.contains("another library"));
        // Two line feeds for three messages: the foreign one left no line at all, not even an
        // empty one.
        QCOMPARE(content.count('\n'), 2);
    }

    // Only its owner reads the log: a new file, and one made readable for others before.
    void fileIsOwnerOnly()
    {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        // First the log creates the file itself, then it finds one that group and others can read
        // and has to narrow its permissions.
        for (const bool existing : {false, true}) {
            QFile::remove(logPath());
            if (existing) {
                QFile old(logPath());
                QVERIFY(old.open(QIODevice::WriteOnly));
                QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ReadOther));
            }
            Log::instance()->enableFileLog();
            QCOMPARE(Log::instance()->writeToFile(lcStorage(), "eine Zeile"), 3);
            const QFileDevice::Permissions mode = QFile::permissions(logPath());
            QVERIFY2(!(mode & others), qPrintable(QString::number(int(mode), 16)));
            // The owner's bits are checked too, as a file without any permissions would pass the
            // check above.
            QVERIFY(mode & QFileDevice::ReadOwner && mode & QFileDevice::WriteOwner);
        }
    }

    void failuresGiveTheirCodes()
    {
        // The log file's name is taken by a folder that cannot be removed.
        QFile::remove(logPath());
        // The folder inside makes the name impossible to clear, since a folder that is not empty
        // can't be removed by a plain delete. Starting afresh then gives 0, and appending to
        // something that is no file gives 1.
        QVERIFY(QDir().mkpath(logPath() + "/inside"));
        Log::instance()->enableFileLog();
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), "x", true), 0);
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), "x"), 1);
        // The name has to be free again for the writes below and for later tests.
        QVERIFY(QDir(logPath()).removeRecursively());

        // A home folder below a regular file cannot hold the log.
        const QByteArray savedHome = qgetenv("HOME");
        QFile plain(QDir::homePath() + "/plainfile");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // HOME is wrong only while enableFileLog runs. The next write still fails after HOME is
        // back, so the log keeps what it found when it was enabled and does not look up the home
        // folder for each line.
        qputenv("HOME", savedHome + "/plainfile/home");
        Log::instance()->enableFileLog();
        qputenv("HOME", savedHome);
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), "y"), 1);
        // Enabling again is enough to recover: the log takes the proper home folder and the same
        // line is written.
        Log::instance()->enableFileLog();
        QCOMPARE(Log::instance()->writeToFile(lcStorage(), "y"), 3);
    }

    // A flood of one line is written once and counted; the count comes before the next other
    // line, or when asked for (at the end of the application object).
    void floodOfOneLineIsFolded()
    {
        QFile::remove(logPath());
        Log::instance()->enableFileLog();
        // The first of the 1000 calls writes the line, the other 999 are only counted.
        for (int i = 0; i < 1000; ++i)
            Log::instance()->appendLine("title: Endlos");
        Log::instance()->appendLine("another line");
        Log::instance()->writeRepeatCount(); // nothing left to count
        Log::instance()->appendLine("once more");
        // The second "once more" is still held back as a count here. Without the call below it
        // would not be in the file yet.
        Log::instance()->appendLine("once more");
        Log::instance()->writeRepeatCount();
        QCOMPARE(fileTexts(),
                 (QStringList{"title: Endlos", "last line repeated 999 times", "another line",
                              "once more", "last line repeated 1 times"}));

        // A line that could not be written is tried again, not counted.
        QVERIFY(QFile::remove(logPath()));
        QVERIFY(QDir().mkpath(logPath()));
        // A line that failed must not be remembered as the last one written. Otherwise the third
        // call would merely raise the count, and the text would never reach the file.
        QCOMPARE(Log::instance()->appendLine("lost"), 1);
        QCOMPARE(Log::instance()->appendLine("lost"), 1);
        QVERIFY(QDir().rmdir(logPath()));
        QCOMPARE(Log::instance()->appendLine("lost"), 3);
        QCOMPARE(fileTexts(), QStringList{"lost"});
    }

    // Past its limit the file becomes the older one and a new one starts: the newest lines
    // stay, and the two files hold no more than about twice the limit, whatever is written.
    void fileStaysBounded()
    {
        QFile::remove(logPath());
        // The older file goes too, so that both sizes below come from this test alone.
        QFile::remove(logPath() + ".1");
        Log::instance()->enableFileLog();
        const QString filler(256 * 1024, QLatin1Char('x'));
        // About three times the limit in lines of 256 KiB, which forces the change to a new file.
        const int lines = int(3 * Log::kFileLimit / filler.size());
        // Each line begins with its own number. Equal lines would be folded into a count and the
        // file would hardly grow.
        for (int i = 0; i < lines; ++i)
            QCOMPARE(Log::instance()->appendLine(QString::number(i) + filler), 3);
        // The 64 bytes leave room for the time, the space, the number and the CR LF around the
        // filler.
        const qint64 lineBytes = filler.size() + 64;
        const QFileInfo newer(logPath());
        const QFileInfo older(logPath() + ".1");
        QVERIFY(older.exists());
        // One line more than the limit is allowed, because the line that crosses it is written
        // whole.
        QVERIFY2(newer.size() <= Log::kFileLimit + lineBytes,
                 qPrintable(QString::number(newer.size())));
        QVERIFY2(older.size() <= Log::kFileLimit + lineBytes,
                 qPrintable(QString::number(older.size())));
        // The file is not set aside before it has reached the limit.
        QVERIFY(older.size() >= Log::kFileLimit);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(!(older.permissions() & others));
        QVERIFY(!(newer.permissions() & others));
        QFile file(logPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The newest line is in the current file. The space in front keeps the end of a longer
        // number from matching, as " 5xxx" is not found in " 15xxx".
        QVERIFY(file.readAll().contains(" " + QByteArray::number(lines - 1) + "xxx"));
        QVERIFY(QFile::remove(logPath() + ".1"));
    }

    void entriesAsXml()
    {
        Log* log = Log::instance();
        // The entries belong to the shared instance, so those of earlier code are dropped first.
        log->clearEntries();
        QCOMPARE(log->getEntriesXml(), QString());
        log->addEntry("ChannelDetailView - Play <5> & more");
        const QString xml = log->getEntriesXml();
        const QRegularExpression item("^<item><time>([^<]+)</time><text>(.*)</text></item>$");
        const QRegularExpressionMatch match = item.match(xml);
        QVERIFY2(match.hasMatch(), qPrintable(xml));
        // The markup characters of the text are escaped, so an entry can't break the XML around
        // it.
        QCOMPARE(match.captured(2), QString("ChannelDetailView - Play &lt;5&gt; &amp; more"));

        // Two entries in the same second are both kept, also from another thread.
        QThread* worker = QThread::create([log] {
            log->addEntry("a");
            log->addEntry("b");
        });
        worker->start();
        // The list is read only after the thread has ended, when both its entries are in.
        worker->wait();
        delete worker;
        // One entry from above and two from the thread. Equal times must not make one replace
        // another.
        QCOMPARE(log->getEntriesXml().count("<item>"), 3);
        log->clearEntries();
        QCOMPARE(log->getEntriesXml(), QString());
    }
};

QL_TEST_MAIN(TestLog)
#include "tst_log.moc"
