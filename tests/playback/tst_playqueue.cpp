#include "playqueue.h"

#include <QtTest>

class TestPlayQueue : public QObject
{
    Q_OBJECT
private slots:
    void moves_data();
    void moves();
    void stopAndPlayAgain();
    void titlesAndGrowingRecording();
    void noList();
};

// Back, forward and the end report's next entry at each place of a list.
void TestPlayQueue::moves_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<bool>("next");
    QTest::newRow("one entry") << 1 << 0 << false << false << false;
    QTest::newRow("first of three") << 3 << 0 << false << true << true;
    QTest::newRow("middle") << 3 << 1 << true << true << true;
    QTest::newRow("last") << 3 << 2 << true << false << false;
    QTest::newRow("past the end") << 3 << 3 << true << false << false;
    QTest::newRow("empty list") << 0 << 0 << false << false << false;
}

void TestPlayQueue::moves()
{
    QFETCH(int, count);
    QFETCH(int, index);
    QFETCH(bool, back);
    QFETCH(bool, forward);
    QFETCH(bool, next);
    QStringList files;
    for (int n = 0; n < count; ++n)
        files << QStringLiteral("/rec/part%1.mp3").arg(n);
    PlayQueue queue;
    queue.setEntries(files, std::nullopt);
    queue.setIndex(index);
    QCOMPARE(queue.canGoBack(), back);
    QCOMPARE(queue.canGoForward(), forward);
    QCOMPARE(queue.hasNext(), next);

    PlayQueue moved = queue;
    QCOMPARE(moved.goBack(), back);
    QCOMPARE(moved.index(), back ? index - 1 : index);
    moved = queue;
    QCOMPARE(moved.goForward(), forward);
    QCOMPARE(moved.index(), forward ? index + 1 : index);
    QCOMPARE(moved.file(),
             index + (forward ? 1 : 0) < count ? files.at(index + (forward ? 1 : 0)) : QString());
}

// Stop puts the list past its end so that the end report starts nothing; play then starts
// the list again.
void TestPlayQueue::stopAndPlayAgain()
{
    PlayQueue queue;
    queue.setEntries({QStringLiteral("a"), QStringLiteral("b")}, std::nullopt);
    queue.setIndex(0);
    queue.stopAtEnd();
    QCOMPARE(queue.index(), 2);
    QVERIFY(!queue.hasNext());
    QVERIFY(!queue.isValidIndex());
    queue.rewindAfterEnd();
    QCOMPARE(queue.index(), 0);
    QCOMPARE(queue.file(), QStringLiteral("a"));
    // Within the list, play keeps the entry.
    queue.setIndex(1);
    queue.rewindAfterEnd();
    QCOMPARE(queue.index(), 1);
}

// Titles belong to their entries; a recording that goes on gains parts and keeps its titles
// until the listener picks other files.
void TestPlayQueue::titlesAndGrowingRecording()
{
    PlayQueue queue;
    queue.setEntries({QStringLiteral("ep1"), QStringLiteral("ep2")},
                     QStringList{QStringLiteral("First")});
    queue.setIndex(0);
    QCOMPARE(queue.title().value_or(QString()), QStringLiteral("First"));
    queue.next();
    QVERIFY(queue.hasTitles());
    QVERIFY(!queue.title()); // no title for the second entry
    QVERIFY(queue.isLast());
    QVERIFY(!queue.hasNext());

    queue.setFiles({QStringLiteral("ep1"), QStringLiteral("ep2"), QStringLiteral("ep3")});
    QCOMPARE(queue.index(), 1);
    QVERIFY(queue.hasNext());
    queue.setIndex(7);
    queue.boundIndex();
    QCOMPARE(queue.index(), 2);
    queue.setIndex(-3);
    queue.boundIndex();
    QCOMPARE(queue.index(), 0);
    queue.dropTitles();
    QVERIFY(!queue.hasTitles());
}

// A channel plays without a list: nothing follows, stop and play leave the index alone.
void TestPlayQueue::noList()
{
    PlayQueue queue;
    queue.setIndex(4);
    QVERIFY(!queue.hasList());
    QVERIFY(queue.isEmpty());
    QVERIFY(!queue.hasNext());
    queue.stopAtEnd();
    queue.rewindAfterEnd();
    QCOMPARE(queue.index(), 4);
    QVERIFY(queue.file().isEmpty());
    queue.setEntries({QStringLiteral("x")}, std::nullopt);
    queue.clear();
    QVERIFY(!queue.hasList());
}

QTEST_APPLESS_MAIN(TestPlayQueue)
#include "tst_playqueue.moc"
