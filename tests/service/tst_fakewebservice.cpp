/*
 * Posts request documents through a real client to a fake web service in the same process and
 * checks which scripted answer comes back. One service instance runs for the whole test class, and
 * its scripts are reset before each test. Each test sets up replies first, then sends documents
 * through answerTo(), which waits for completion, deciphers the data and strips the padding.
 */
#include "cinternet.h"
#include "database.h"
#include "fakewebservice.h"
#include "requestdocument.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

// The fake web service's choice of scripted answers, which later request kinds rely on.
class TestFakeWebService : public QObject
{
    Q_OBJECT

    FakeWebService m_service;

    // Posts a document and returns the deciphered answer without its padding.
    QByteArray answerTo(const QString& document)
    {
        cInternet client;
        QSignalSpy complete(&client, &cInternet::RequestComplete);
        client.PostRequest(document);
        // The macro returns without a value on failure, which a function returning QByteArray
        // can't do, so it sits in a lambda. After a timeout answerTo() still runs on, with the
        // failure already recorded.
        [&] { QTRY_COMPARE(complete.count(), 1); }();
        QByteArray plain = FakeWebService::decipher(client.getData());
        while (plain.endsWith('\0'))
            plain.chop(1);
        return plain;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_service.startAsService(3000));
        QVERIFY(Database::instance()->isOpen());
    }

    void init() { m_service.reset(); }

    void pagesFollowThePageElement()
    {
        m_service.setServicePages("UpdateDB", {"<p1/>", "<p2/>", "<p3/>"}, 1);
        const auto page = [](const QString& number) {
            return RequestDocument("UpdateDB").add("PId", "x").add("Page", number).text();
        };
        // Asking for 2 before 1 shows that the element picks the page, not the number of requests
        // so far.
        QCOMPARE(answerTo(page("2")), QByteArray("<p2/>"));
        QCOMPARE(answerTo(page("1")), QByteArray("<p1/>"));
        QCOMPARE(answerTo(page("3")), QByteArray("<p3/>"));
        // Pages count from 1, so with three pages both 4 and 0 give an empty answer.
        QCOMPARE(answerTo(page("4")), QByteArray());
        QCOMPARE(answerTo(page("0")), QByteArray());
        const QList<FakeWebRequest> seen = m_service.serviceRequests("UpdateDB");
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen.first().element("Page"), QString("2"));
        QCOMPARE(seen.first().elements.first().first, QString("PId"));
    }

    void queuedAnswersComeFirst()
    {
        const QString document = RequestDocument("VersionCheck").text();
        m_service.setServiceReply("VersionCheck", "<standing/>");
        m_service.queueServiceAnswer("VersionCheck", FakeWebService::serviceAnswer("<one/>"));
        m_service.queueServiceAnswer("VersionCheck", FakeWebService::serviceAnswer("<two/>"));
        QCOMPARE(answerTo(document), QByteArray("<one/>"));
        QCOMPARE(answerTo(document), QByteArray("<two/>"));
        // With the two queued answers used up, the standing reply takes over and is not consumed.
        QCOMPARE(answerTo(document), QByteArray("<standing/>"));
        QCOMPARE(answerTo(document), QByteArray("<standing/>"));
        QCOMPARE(answerTo(RequestDocument("Other").text()), QByteArray());
    }
};

QL_TEST_MAIN(TestFakeWebService)
#include "tst_fakewebservice.moc"
