/*
 * Checks the uploads, forms and reports a cInternet client sends, above all that usage statistics
 * leave the database only after the service has confirmed them. The statistics tests fill the
 * three usage tables, start an upload and then compare the rows left, the completion code and the
 * pending flag. TestHost holds that flag, which clients share: SendPlayInfo() sets it while an
 * upload runs, and a set flag keeps a second one from starting. The other tests look at who
 * deletes the client and when, since forms leave that to their creator and reports do it
 * themselves.
 */
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "sessionhost.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace
{
// Binds the values by position. The check inside a helper leaves just the helper: after a failed
// statement the calling test is marked as failed but runs on.
void execSql(const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery query(Database::instance()->connection());
    query.prepare(sql);
    for (const QVariant& value : binds)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(sql));
}

// A statement that fails gives an empty list, the same as no rows. The checks on count(*) still
// notice it, because they expect a list with one number.
QList<int> intColumn(const QString& sql)
{
    QList<int> values;
    QSqlQuery query(Database::instance()->connection());
    if (query.exec(sql)) {
        while (query.next())
            values.append(query.value(0).toInt());
    }
    return values;
}

// The values of every <tag> element of a text, in order.
QList<int> tagValues(const QString& text, const QString& tag)
{
    QList<int> values;
    // Matches elements that hold digits and nothing else, so an empty or non-numeric one is
    // skipped. With the tag streamId, "<streamId>7</streamId>" gives 7.
    const QRegularExpression pattern(QString("<%1>(\\d+)</%1>").arg(tag));
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        values.append(it.next().captured(1).toInt());
    return values;
}

// The main window's statistics-pending flag as the tests see it.
class TestHost : public SessionHost
{
public:
    bool GetUseTimeActive() const override { return m_active; }
    void SetUseTimeActive(bool active) override
    {
        m_active = active;
        ++m_changes;
    }
    void startShutdownCountdown(std::function<void()>) override {}
    void closeMainWindow() override {}
    // Atomic because statisticsFromWorkerThread() has the client change it on the worker while the
    // test reads it from the main thread.
    std::atomic<bool> m_active{false};
    int m_changes = 0;
};
} // namespace

// Statistics upload, forms and fire-and-forget reports against the fake service.
class TestServiceReports : public QObject
{
    Q_OBJECT

    FakeWebService m_service;
    TestHost m_host;

    void clearStatistics()
    {
        execSql("delete from listen_time");
        execSql("delete from recording_time");
        execSql("delete from podcast_usage");
    }

    // Writes rows with the stream ids first to first + count - 1, so (1, 150) gives 1 to 150. The
    // ids are distinct to let a test tell which rows were sent and which stayed.
    void addListenRows(int first, int count)
    {
        for (int id = first; id < first + count; ++id)
            execSql("insert into listen_time (stream_id,von,bis,url,durationconnect) "
                    "values (?,'20240101100000','20240101110000',null,2)",
                    {id});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(5000));
        QVERIFY(Database::instance()->isOpen());
        QVERIFY(Database::instance()->setSysVal("PlayerId", "P-1", true));
        SessionHost::setInstance(&m_host);
    }

    // The host is a member of the test object, so the pointer to it is withdrawn before that
    // object goes.
    void cleanupTestCase() { SessionHost::setInstance(nullptr); }

    // A flag left set by an earlier test would stop the next upload before it sends anything, and
    // leftover rows would upset the counts.
    void init()
    {
        m_service.reset();
        m_host.m_active = false;
        clearStatistics();
    }

    // 150 stream rows: one upload carries 100 of them; the confirmation deletes exactly those,
    // and a row written while the upload was under way stays.
    void statisticsDeleteExactlyTheRowsSent()
    {
        addListenRows(1, 150);
        execSql("insert into recording_time (stream_id,von,bis) values (7,'a','b')");
        execSql("insert into podcast_usage (podcast_id) values (3)");
        FakeWebReply confirm = FakeWebService::serviceAnswer("<Resp>1</Resp>");
        // Holds the confirmation back for 300 ms, which leaves time to write new rows between the
        // request and its reply.
        confirm.delayMs = 300;
        m_service.queueServiceAnswer("PlayInfo", confirm);

        QPointer<cInternet> client = new cInternet;
        QSignalSpy complete(client.data(), &cInternet::RequestComplete);
        client->SendPlayInfo();
        // The flag is up as soon as the call returns, before the service has seen anything. A
        // second caller is thereby held off from the start.
        QVERIFY(m_host.GetUseTimeActive());
        // Once the request has arrived its content is fixed, so the rows written next cannot be
        // part of it.
        QTRY_COMPARE(m_service.serviceRequests().size(), 1);
        addListenRows(1000, 1); // written while the upload is under way
        // Same podcast as the row already sent. If the confirmation deleted by podcast id, this
        // one would go as well; the count of 1 at the end proves that it stays.
        execSql("insert into podcast_usage (podcast_id) values (3)");

        QTRY_COMPARE(complete.count(), 1);
        QCOMPARE(complete.first().first().toInt(), 13);
        QVERIFY(!m_host.GetUseTimeActive());
        const QString text = m_service.serviceRequests().first().text;
        QCOMPARE(text.count("<Sender>"), 100);
        // The recordings use streamId too. Cutting the text before them leaves out stream 7, which
        // would otherwise make 101 values.
        const QList<int> sent = tagValues(text.section("<recordings>", 0, 0), "streamId");
        QCOMPARE(sent.size(), 100);

        // Does not assume which 100 rows go first: whatever was not sent must be left. That is 50
        // of the 150 plus row 1000, in ascending order like the query.
        QList<int> expectedLeft;
        for (int id = 1; id <= 150; ++id) {
            if (!sent.contains(id))
                expectedLeft.append(id);
        }
        expectedLeft.append(1000);
        QCOMPARE(intColumn("select stream_id from listen_time order by stream_id"), expectedLeft);
        QCOMPARE(intColumn("select count(*) from recording_time"), QList<int>{0});
        QCOMPARE(intColumn("select count(*) from podcast_usage"), QList<int>{1});
        QTRY_VERIFY(client.isNull()); // the statistics client disposes of itself
    }

    // The channel player uploads from its own thread: the client, its reply and the deletion run
    // there, on that thread's database connection.
    void statisticsFromWorkerThread()
    {
        // Set up before the thread starts, so that warnings from the whole life of the worker are
        // there to be checked at the end.
        ThreadWarningGuard guard;
        addListenRows(1, 5);
        m_service.setServiceReply("PlayInfo", "<Resp>1</Resp>");
        QThread worker;
        worker.start();
        // Has no parent, because Qt refuses to move an object with a parent to another thread.
        // Once moved, it makes the call below run in the worker's event loop.
        auto* context = new QObject;
        context->moveToThread(&worker);
        QAtomicInt completions;
        QAtomicPointer<QThread> completedOn;
        QMetaObject::invokeMethod(context, [&completions, &completedOn] {
            // Created inside the call and not outside it, so that the client belongs to the worker
            // thread.
            auto* client = new cInternet;
            // Connected without a receiver object, so the function runs directly in the thread
            // that emits the signal. That is how the test learns where the completion happened.
            QObject::connect(client, &cInternet::RequestComplete, [&](int type) {
                completedOn.storeRelaxed(QThread::currentThread());
                // A wrong type adds 100, so the wait for exactly 1 cannot succeed by accident.
                completions.fetchAndAddRelaxed(type == 13 ? 1 : 100);
            });
            client->SendPlayInfo();
        });
        QTRY_COMPARE(completions.loadRelaxed(), 1);
        QCOMPARE(completedOn.loadRelaxed(), &worker);
        QCOMPARE(intColumn("select count(*) from listen_time"), QList<int>{0});
        QVERIFY(!m_host.GetUseTimeActive());
        context->deleteLater();
        worker.quit();
        // The thread must have ended before its QThread object goes out of scope; destroying a
        // running one aborts the program.
        QVERIFY(worker.wait(5000));
        QVERIFY2(ThreadWarningGuard::seen().isEmpty(),
                 qPrintable(ThreadWarningGuard::seen().join('\n')));
    }

    // A reply without the confirmation, an error status and a refused connection keep every
    // row and clear the pending flag so that a later upload can start.
    void statisticsKeptWithoutConfirmation_data()
    {
        // Here success() tells whether the exchange worked, not whether the service confirmed:
        // "refused" and "empty" count as successful although every row stays.
        QTest::addColumn<FakeWebReply>("answer");
        QTest::addColumn<bool>("success");
        QTest::newRow("refused") << FakeWebService::serviceAnswer("<Resp>0</Resp>") << true;
        QTest::newRow("empty") << FakeWebReply::ok(QByteArray()) << true;
        // The body would confirm, but the status says otherwise. The rows must stay, so the status
        // counts before the content.
        QTest::newRow("500") << FakeWebReply::withStatus(500, "<Resp>1</Resp>") << false;
        FakeWebReply reset = FakeWebService::serviceAnswer("<Resp>1</Resp>");
        reset.resetAfterBytes = 0;
        QTest::newRow("reset") << reset << false;
    }

    // The three rows must survive in each case, and the flag must be down again by the time the
    // completion is reported.
    void statisticsKeptWithoutConfirmation()
    {
        QFETCH(FakeWebReply, answer);
        QFETCH(bool, success);
        addListenRows(1, 3);
        m_service.setServiceAnswer("PlayInfo", answer);
        QPointer<cInternet> client = new cInternet;
        QSignalSpy complete(client.data(), &cInternet::RequestComplete);
        client->SendPlayInfo();
        QVERIFY(m_host.GetUseTimeActive());
        QTRY_COMPARE(complete.count(), 1);
        QVERIFY(!m_host.GetUseTimeActive());
        QCOMPARE(intColumn("select count(*) from listen_time"), QList<int>{3});
        QTest::qWait(20); // nothing happens: no second completion
        QCOMPARE(complete.count(), 1);
        // The client may have disposed of itself during the wait, and then there is nothing left
        // to ask.
        if (!client.isNull())
            QCOMPARE(client->success(), success);
        delete client.data();
    }

    // Deleting the client has to lower the flag, as no reply will come to do it. Otherwise later
    // uploads would stay blocked.
    void clientDeletedDuringUpload()
    {
        addListenRows(1, 2);
        m_service.setServiceAnswer("PlayInfo", FakeWebReply::hanging());
        auto* client = new cInternet;
        client->SendPlayInfo();
        // Waits until the upload is really under way; a deletion before that would test something
        // else.
        QTRY_COMPARE(m_service.serviceRequests().size(), 1);
        QVERIFY(m_host.GetUseTimeActive());
        delete client;
        QVERIFY(!m_host.GetUseTimeActive());
        QCOMPARE(intColumn("select count(*) from listen_time"), QList<int>{2});
    }

    void statisticsNotSent_data()
    {
        QTest::addColumn<bool>("podcastRowsOnly");
        QTest::newRow("only podcast use recorded") << true;
        QTest::newRow("an upload is pending") << false;
    }

    // The completion with 13 comes before SendPlayInfo() returns, so it is checked without
    // waiting. Podcast use by itself starts no upload, and neither does anything while another one
    // is pending.
    void statisticsNotSent()
    {
        QFETCH(bool, podcastRowsOnly);
        execSql("insert into podcast_usage (podcast_id) values (4)");
        if (!podcastRowsOnly) {
            addListenRows(1, 2);
            m_host.m_active = true;
        }
        QPointer<cInternet> client = new cInternet;
        QSignalSpy complete(client.data(), &cInternet::RequestComplete);
        client->SendPlayInfo();
        QCOMPARE(complete.count(), 1);
        QCOMPARE(complete.first().first().toInt(), 13);
        QTRY_VERIFY(client.isNull());
        // A client that finds the flag set must leave it set, because it belongs to the upload
        // still running.
        QCOMPARE(m_host.GetUseTimeActive(), !podcastRowsOnly);
        QTest::qWait(50); // nothing happens: no further request
        QVERIFY(m_service.serviceRequests().isEmpty());
    }

    // For forms an empty reply means not accepted, while the statistics upload reports the same
    // reply as a success.
    void formsTellWhetherAccepted_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        for (const QString root : {"NewsletterAbo", "Recommend"}) {
            QTest::newRow(qPrintable(root + " accepted"))
                << root << QByteArray("<?xml version=\"1.0\"?><R><Resp>1</Resp></R>") << true;
            QTest::newRow(qPrintable(root + " refused"))
                << root << QByteArray("<R><Resp>0</Resp></R>") << false;
            QTest::newRow(qPrintable(root + " empty")) << root << QByteArray() << false;
        }
    }

    // For a form success() carries the service's answer, so "Resp 0" makes it false even though
    // the exchange itself worked. Both forms complete with 14.
    void formsTellWhetherAccepted()
    {
        QFETCH(QString, root);
        QFETCH(QByteArray, reply);
        QFETCH(bool, accepted);
        m_service.setServiceAnswer(root, reply.isEmpty() ? FakeWebReply::ok(QByteArray())
                                                         : FakeWebService::serviceAnswer(reply));
        QPointer<cInternet> client = new cInternet;
        QSignalSpy complete(client.data(), &cInternet::RequestComplete);
        QSignalSpy progress(client.data(), &cInternet::DownloadingProgress);
        if (root == "NewsletterAbo")
            client->SendNewsletterAbo("a@b.example", 1, 1, 1, 1, 1, 1);
        else
            client->SendRecommend("a@b.example", "c@d.example", 0, 5, "hi", "");
        QTRY_COMPARE(complete.count(), 1);
        QCOMPARE(complete.first().first().toInt(), 14);
        QCOMPARE(client->success(), accepted);
        QCOMPARE(progress.count(), 1);
        // Progress counts the bytes received, that is the enciphered reply, whose size can differ
        // from that of the text.
        QCOMPARE(progress.first().first().toLongLong(),
                 qint64(FakeWebService::encipher(reply).size()));
        QTest::qWait(50);          // nothing happens: the client is not deleted
        QVERIFY(!client.isNull()); // the creator deletes a form's client
        delete client.data();
    }

    // A report disposes of itself 1000 ms after its completion, also after a failure.
    void reportsDisposeOfThemselves_data()
    {
        QTest::addColumn<FakeWebReply>("answer");
        QTest::addColumn<bool>("success");
        QTest::newRow("answered") << FakeWebReply::ok(QByteArray()) << true;
        QTest::newRow("error status") << FakeWebReply::withStatus(500) << false;
        FakeWebReply reset = FakeWebReply::ok("x");
        reset.resetAfterBytes = 0;
        QTest::newRow("reset") << reset << false;
    }

    void reportsDisposeOfThemselves()
    {
        QFETCH(FakeWebReply, answer);
        QFETCH(bool, success);
        m_service.setServiceAnswer("SendFavoriteEntry", answer);
        QPointer<cInternet> client = new cInternet;
        // Starts as the opposite of what is expected, so the comparison fails if the completion
        // never sets it.
        bool completedWith = !success;
        QElapsedTimer clock;
        // The clock starts inside the handler to measure from the completion and not from the
        // call. After a wrong type the check leaves the handler early, the clock stays invalid and
        // the wait below fails as well.
        connect(client.data(), &cInternet::RequestComplete, this, [&](int type) {
            QCOMPARE(type, 11);
            completedWith = client->success();
            clock.start();
        });
        client->SendFavoriteEntry(12, true);
        QTRY_VERIFY(clock.isValid());
        QCOMPARE(completedWith, success);
        QTest::qWait(700); // nothing happens: the client lives on for a while
        QVERIFY(!client.isNull());
        // The client must still be there after 700 ms and gone within 2000 ms more; the check
        // after it sets the lower bound of 1000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(client.isNull(), 2000);
        QVERIFY(clock.elapsed() >= 1000);
    }
};

QL_TEST_MAIN(TestServiceReports)
#include "tst_servicereports.moc"
