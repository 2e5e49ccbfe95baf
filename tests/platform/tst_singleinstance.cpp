/*
 * Exercises SingleInstance over real local sockets: which start gets to listen, where its socket
 * file lies, how messages reach it and what it does with bad input. The receiving instance lives
 * in the test's thread and needs its event loop, so messages go out through sendFromThread, which
 * keeps that loop turning; the other helpers make a dead socket file and hand-built frames. Test
 * functions use ids of their own, which keeps their sockets apart. Two tests need files owned by
 * another user and run only as root.
 */
#include "singleinstance.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>

namespace
{
// Sends from a thread of its own so that the receiving instance keeps its event loop.
bool sendFromThread(const QString& id, const QString& message, int timeoutMs)
{
    std::atomic<bool> sent{false};
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // The sender is made inside the thread that uses it, because Qt objects and sockets belong
        // to the thread that creates them.
        SingleInstance sender(id);
        sent = sender.sendMessage(message, timeoutMs);
    }));
    thread->start();
    // Waiting in slices of 10 ms lets the receiver in the calling thread accept, read and answer
    // in between. One long wait would block the very loop the sender is waiting for.
    while (!thread->wait(QDeadlineTimer(10)))
        QCoreApplication::processEvents();
    // One more round delivers what was queued after the last pass, so callers can check their
    // signal spies right away.
    QCoreApplication::processEvents();
    return sent;
}

// Leaves a socket file that nobody listens on, as a killed instance does.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
    // bind() alone creates the file. As listen() is never called, connecting is refused, and
    // close() leaves the file in place.
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    // A path too long for sun_path was cut above, so the file lies under another name and this
    // check reports the failure.
    return bound && QFileInfo::exists(path);
}

// Four bytes of big-endian length, then the text. The length is given separately so that it can
// disagree with the text: frame(100, "only a part") announces 100 bytes and carries 11.
QByteArray frame(quint32 length, const QByteArray& text)
{
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(length, bytes.data());
    return bytes + text;
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void theFirstStartRunsAndLaterStartsSeeIt()
    {
        SingleInstance first("player-a");
        QVERIFY(!first.isRunning());
        QVERIFY(first.isListening());
        QVERIFY(!first.isRunning()); // asking again changes nothing

        // The first instance lives until the test ends, which makes this one a later start.
        SingleInstance second("player-a");
        QVERIFY(second.isRunning());
        QVERIFY(!second.isListening());
        QVERIFY(SingleInstance::isInstanceRunning("player-a"));

        // Another id (the timer program's) is an instance of its own.
        SingleInstance other("player-aTimer");
        QVERIFY(!other.isRunning());
        // One id is the beginning of the other, so comparing names by prefix would mix them up.
        QVERIFY(SingleInstance::serverName("player-a") !=
                SingleInstance::serverName("player-aTimer"));
    }

    void simultaneousStartsMakeOneInstance()
    {
        constexpr int kStarts = 4;
        std::atomic<int> listening{0};
        std::atomic<int> decided{0};
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < kStarts; ++i) {
            threads.emplace_back(QThread::create([&] {
                SingleInstance start("race");
                if (!start.isRunning())
                    ++listening;
                ++decided;
                // Each thread keeps its instance alive until all four have decided. If one ended
                // early its name would be free again, and a later thread could rightly listen too,
                // making the count 2.
                while (decided < kStarts)
                    QThread::msleep(5);
            }));
            threads.back()->start();
        }
        for (auto& thread : threads)
            QVERIFY(thread->wait(20000));
        QCOMPARE(listening.load(), 1);
    }

    void theSocketIsTheUsersAlone()
    {
        SingleInstance instance("private");
        QVERIFY(!instance.isRunning());
        const QFileInfo socket(SingleInstance::serverName("private"));
        QCOMPARE(socket.absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        QVERIFY(socket.fileName().contains(QString::number(::getuid())));
        QVERIFY(socket.exists());
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // The owner's bits are masked out, so only access for group or others makes this fail:
        // mode 0700 passes, 0755 does not.
        QCOMPARE(socket.permissions() & others, QFile::Permissions());
    }

    void withoutARuntimeFolderTheSocketGoesToAPrivateOne()
    {
        if (::getuid() != 0)
            QSKIP("needs root to make folders of another user");
        QTemporaryDir base;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmp = qgetenv("TMPDIR");
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        // Restores the variables even when a failed check returns early. Being declared after
        // base, it runs before that folder is deleted, so later tests do not inherit paths into
        // it.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("TMPDIR", tmp);
            qputenv("XDG_CACHE_HOME", cache);
        });
        // A runtime folder of another user is unusable; so is the shared temp folder itself.
        QVERIFY(QDir().mkpath(base.path() + "/foreign-runtime"));
        QVERIFY(::chown(QFile::encodeName(base.path() + "/foreign-runtime"), 65534, 65534) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base.path() + "/foreign-runtime"));
        QVERIFY(QDir().mkpath(base.path() + "/tmp"));
        QVERIFY(::chmod(QFile::encodeName(base.path() + "/tmp"), 01777) == 0);
        qputenv("TMPDIR", QFile::encodeName(base.path() + "/tmp"));
        // Qt's own stand-in in the temp folder was taken by another user first as well.
        const QString standIn =
            base.path() + "/tmp/runtime-" + QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name);
        QVERIFY(QDir().mkpath(standIn));
        QVERIFY(::chown(QFile::encodeName(standIn), 65534, 65534) == 0);
        // Makes sure Qt has no runtime folder left to offer; otherwise the fallback would not be
        // tested.
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).isEmpty());

        const QString folder = base.path() + QString("/tmp/quillmere-%1").arg(::getuid());
        const QFileInfo socket(SingleInstance::serverName("fallback"));
        QCOMPARE(socket.absolutePath(), folder);
        struct stat info {
        };
        // No instance exists yet, so asking for the server name must already have made the folder.
        QVERIFY(::stat(QFile::encodeName(folder).constData(), &info) == 0);
        // st_mode also holds the file type; the mask leaves just the permissions.
        QCOMPARE(info.st_mode & 0777, mode_t(0700));
        SingleInstance instance("fallback");
        QVERIFY(!instance.isRunning());
        QVERIFY(instance.isListening());
        QVERIFY(sendFromThread("fallback", "hello", 5000));

        // Another user made that folder first: it is not used. The socket goes to the cache
        // folder, which a fresh home does not have yet.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chown(QFile::encodeName(folder), 65534, 65534) == 0);
        qputenv("XDG_CACHE_HOME", QFile::encodeName(base.path() + "/home/.cache"));
        const QString cacheFolder = base.path() + "/home/.cache/quillmere-sockets";
        const QFileInfo elsewhere(SingleInstance::serverName("squatted"));
        QCOMPARE(elsewhere.absolutePath(), cacheFolder);
        // The parents made on the way count as well: all three levels must be private, not just
        // the last.
        for (const QString& made :
             {base.path() + "/home", base.path() + "/home/.cache", cacheFolder}) {
            QVERIFY2(::stat(QFile::encodeName(made).constData(), &info) == 0, qPrintable(made));
            QCOMPARE(info.st_mode & 0777, mode_t(0700));
        }
        SingleInstance squatted("squatted");
        QVERIFY(!squatted.isRunning());
        QVERIFY(squatted.isListening());
        QVERIFY(sendFromThread("squatted", "hello", 5000));
    }

    void aSocketOfAnotherUserIsNeverUsed()
    {
        if (::getuid() != 0)
            QSKIP("needs root to give a socket to another user");
        // Another local user listens under our name first.
        const QString path = SingleInstance::serverName("foreign");
        QLocalServer foreign;
        QVERIFY(foreign.listen(path));
        // The listener stays alive in this process and only the file changes its owner, so a
        // connection made by mistake would really arrive and be seen below.
        QVERIFY(::chown(QFile::encodeName(path), 65534, 65534) == 0);

        QVERIFY(!SingleInstance::isInstanceRunning("foreign"));
        SingleInstance instance("foreign");
        QVERIFY(!instance.isRunning()); // this start goes on instead of exiting
        QVERIFY(!instance.isListening());
        QVERIFY(!instance.sendMessage("qlradio:|podcast|http://user:pw@x.test/", 500));
        // The wait also runs the event loop, without which the listener would not notice a
        // connection and the next check would prove nothing.
        QTest::qWait(100);                         // nothing happens: no late connection
        QVERIFY(!foreign.hasPendingConnections()); // it received nothing
        QVERIFY(QFileInfo::exists(path));          // and its socket was not replaced
    }

    void messagesArriveWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("link") << "qlradio://play/channel/4711";
        // Characters of several bytes each show whether the length is counted in bytes or in
        // characters.
        QTest::newRow("utf-8") << QString::fromUtf8("qlradio://search/Grüße aus Köln – ♫");
        // An empty message is still a message and must be signalled, unlike a connection that
        // sends no data at all.
        QTest::newRow("empty") << QString();
        QTest::newRow("large") << QString(200000, QChar('x'));
    }

    void messagesArriveWhole()
    {
        QFETCH(QString, message);
        SingleInstance instance("messages");
        QVERIFY(!instance.isRunning());
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        QVERIFY(sendFromThread("messages", message, 5000));
        // No wait is needed: sendFromThread has already run this thread's events.
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), message);
    }

    void sendingFailsWhenNoInstanceAnswers()
    {
        SingleInstance sender("nobody");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!sender.sendMessage("qlradio://play", 5000));
        // Ending well before the 5000 ms allowed shows that a missing listener is noticed without
        // waiting out the timeout.
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(!SingleInstance::isInstanceRunning("nobody"));
    }

    void sendingFailsWithoutAcknowledgement()
    {
        // A listener on the name that reads but never answers.
        QLocalServer silent;
        QVERIFY(silent.listen(SingleInstance::serverName("silent")));
        SingleInstance sender("silent");
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!sendFromThread("silent", "qlradio://play", 300));
        // Failing sooner would mean the send broke off for another reason than the missing answer.
        // The 50 ms below the timeout leave room for coarse timers.
        QVERIFY(clock.elapsed() >= 250);
    }

    void aStaleSocketIsTakenOver()
    {
        const QString path = SingleInstance::serverName("crashed");
        QVERIFY(leaveStaleSocket(path));
        SingleInstance instance("crashed");
        // The file alone must not count as a running instance, or no start after a crash would
        // ever listen.
        QVERIFY(!instance.isRunning());
        QVERIFY(instance.isListening());
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        QVERIFY(sendFromThread("crashed", "after the crash", 5000));
        QCOMPARE(received.count(), 1);
    }

    void badFramesAreDroppedAndTheInstanceServesOn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The announced length is one above the limit, so it must be refused on the header alone.
        QTest::newRow("oversized length") << frame(SingleInstance::kMaxMessageBytes + 1, "x");
        QTest::newRow("truncated message") << frame(100, "only a part");
        // The explicit size is needed because the text would otherwise end at its first null byte.
        // Two bytes are half a header.
        QTest::newRow("short header") << QByteArray("\0\0", 2);
        QTest::newRow("probe without data") << QByteArray();
    }

    void badFramesAreDroppedAndTheInstanceServesOn()
    {
        QFETCH(QByteArray, bytes);
        SingleInstance instance("frames");
        QVERIFY(!instance.isRunning());
        QSignalSpy received(&instance, &SingleInstance::messageReceived);
        {
            QLocalSocket raw;
            raw.connectToServer(SingleInstance::serverName("frames"));
            // The system completes the connection in the listen queue, so this succeeds before the
            // instance in the same thread has accepted it.
            QVERIFY(raw.waitForConnected(2000));
            raw.write(bytes);
            // With nothing to write the wait returns false, so the row without data passes by the
            // second condition.
            QVERIFY(raw.waitForBytesWritten(2000) || bytes.isEmpty());
            QTest::qWait(50); // the broken frame arrives before the socket closes
        }
        QTest::qWait(50); // nothing happens: no message comes of it
        QCOMPARE(received.count(), 0);
        // A proper message after the broken one must arrive alone and whole, with no leftover
        // bytes in front of it.
        QVERIFY(sendFromThread("frames", "still here", 5000));
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).toString(), QString("still here"));
    }

    void theNameIsFreedWhenTheInstanceEnds()
    {
        {
            SingleInstance instance("ending");
            QVERIFY(!instance.isRunning());
        }
        // Asked before the next instance is made, which would otherwise be the one found.
        QVERIFY(!SingleInstance::isInstanceRunning("ending"));
        SingleInstance next("ending");
        QVERIFY(!next.isRunning());
    }
};

QL_TEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
