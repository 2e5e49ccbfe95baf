/*
 * Checks how Folders::getPath turns a folder kind number into a path that ends in a slash and
 * exists on disk. The first table runs on the default settings, the second stores a folder through
 * DbCore before it asks. Qt Test runs the slots in their declared order, so the defaults are
 * looked at before other folders are stored.
 */
#include "apppaths.h"
#include "dbcore.h"
#include "folders.h"
#include "testenv.h"

#include <QDir>
#include <QtTest>

class TestFolders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        const QString home = QDir::homePath();
        const QString base = home + "/.local/share/quillmere GmbH";
        QTest::newRow("user data") << 0 << base + "/testplayer/";
        QTest::newRow("podcasts default") << 1 << home + "/Documents/Podcasts/";
        QTest::newRow("recordings default") << 2 << home + "/Documents/Aufnahmen/";
        QTest::newRow("skins") << 3 << base + "/testplayer/skins/";
        QTest::newRow("program") << 4 << AppPaths::programFolder();
        // 9 is a number without a folder of its own: it gives the base folder, without the
        // player's part.
        QTest::newRow("other") << 9 << base + "/";
    }

    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const QString folder = Folders::getPath(kind);
        QCOMPARE(folder, expected);
        QVERIFY(QDir(folder).exists());
    }

    void storedFolders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("storedAfter");
        const QString root = TestEnvironment::root();
        const QString docs = QDir::homePath() + "/Documents";
        // The doubled slash is gone from the returned path, but the setting keeps its text as
        // stored.
        QTest::newRow("cleaned") << "PODCAST_ORDNER" << 1 << root + "/Pods//x/" << root + "/Pods/x/"
                                 << root + "/Pods//x/";
        QTest::newRow("no separator")
            << "AUFNAHME_ORDNER" << 2 << root + "/rec" << root + "/rec/" << root + "/rec";
        // One character is too short for a folder, so "x" gives the default folder, which also
        // replaces the stored value.
        QTest::newRow("one character")
            << "AUFNAHME_ORDNER" << 2 << "x" << docs + "/Aufnahmen/" << docs + "/Aufnahmen/";
        QTest::newRow("empty") << "PODCAST_ORDNER" << 1 << "" << docs + "/Podcasts/"
                               << docs + "/Podcasts/";
        QTest::newRow("non-ASCII")
            << "AUFNAHME_ORDNER" << 2 << QString::fromUtf8("%1/Jörg Ü/").arg(root)
            << QString::fromUtf8("%1/Jörg Ü/").arg(root)
            << QString::fromUtf8("%1/Jörg Ü/").arg(root);
    }

    void storedFolders()
    {
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QFETCH(QString, storedAfter);
        DbCore* db = DbCore::instance();
        QVERIFY(db->setSysVal(key, stored, false));
        // This comes before the setting is read back, because the call itself may rewrite the
        // setting.
        QCOMPARE(Folders::getPath(kind), expected);
        QVERIFY(QDir(expected).exists());
        QCOMPARE(db->getSysVal(key, false), storedAfter);
    }
};

QL_TEST_MAIN(TestFolders)
#include "tst_folders.moc"
