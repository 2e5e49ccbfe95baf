// The standard player's earlier data folder ("quillmere") moves to its own name once.

#include "startupfirstrun.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The parent folders are made first because QFile::open() does not create them. A failed QVERIFY
// leaves just this helper; the calling test is marked failed but runs on.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// A missing file reads as empty, so comparing with a non-empty text also proves that the file
// exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestStartupFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void earlierFolderMoves_data()
    {
        // What the player's own folder holds before: nothing, an empty folder, its copied skins,
        // or a database of its own.
        QTest::addColumn<QString>("before");
        // The expected return value of the first call: a database of its own is the one case that
        // prevents the move.
        QTest::addColumn<bool>("moved");
        QTest::newRow("no folder yet") << "none" << true;
        QTest::newRow("empty folder") << "empty" << true;
        QTest::newRow("copied skins only") << "skins" << true;
        QTest::newRow("a database of its own") << "database" << false;
    }

    void earlierFolderMoves()
    {
        QFETCH(QString, before);
        QFETCH(bool, moved);
        // Each data row gets a fresh base folder, removed when the function returns, so no row
        // sees the result of another.
        QTemporaryDir base;
        const QString earlier = base.path() + "/quillmere/";
        const QString own = base.path() + "/quillmere-Player/";
        writeFile(earlier + "ql_db.db", "earlier database");
        writeFile(earlier + "skins/quillmereSkin.so", "earlier skin");
        writeFile(earlier + "web/cookies", "profile");
        if (before == "empty")
            QVERIFY(QDir().mkpath(own));
        // The same file name as in the earlier folder but with other content, which shows below
        // which of the two survived.
        if (before == "skins")
            writeFile(own + "skins/quillmereSkin.so", "newer skin");
        if (before == "database")
            writeFile(own + "ql_db.db", "own database");

        // The result tells whether a move took place. After a move the earlier database is gone,
        // and otherwise the own one is still there, so a second call has nothing to do in either
        // case.
        QCOMPARE(adoptEarlierDataFolder(base.path(), "quillmere", "quillmere-Player"), moved);
        // A second start changes nothing.
        QVERIFY(!adoptEarlierDataFolder(base.path(), "quillmere", "quillmere-Player"));

        if (!moved) {
            // Refused means untouched on both sides: neither database is overwritten or removed.
            QCOMPARE(readFile(own + "ql_db.db"), QByteArray("own database"));
            QCOMPARE(readFile(earlier + "ql_db.db"), QByteArray("earlier database"));
            return;
        }
        QCOMPARE(readFile(own + "ql_db.db"), QByteArray("earlier database"));
        QCOMPARE(readFile(own + "web/cookies"), QByteArray("profile"));
        // What the player's folder had already stays.
        QCOMPARE(readFile(own + "skins/quillmereSkin.so"),
                 before == "skins" ? QByteArray("newer skin") : QByteArray("earlier skin"));
        QVERIFY(!QFile::exists(earlier + "ql_db.db"));
    }

    void otherNamesAreLeftAlone()
    {
        QTemporaryDir base;
        writeFile(base.path() + "/quillmere/ql_db.db", "earlier database");
        // Equal names would make source and target the same folder, and an empty name gives no
        // target; both must be refused.
        QVERIFY(!adoptEarlierDataFolder(base.path(), "quillmere", "quillmere"));
        QVERIFY(!adoptEarlierDataFolder(base.path(), "quillmere", QString()));
        // Without an earlier database nothing moves.
        QVERIFY(!adoptEarlierDataFolder(base.path(), "anders", "quillmere-Player"));
        QVERIFY(QFile::exists(base.path() + "/quillmere/ql_db.db"));
        // A refused call must not leave an empty target folder behind either.
        QVERIFY(!QDir(base.path() + "/quillmere-Player").exists());
    }
};

int main(int argc, char* argv[])
{
    TestEnvironment::setUp();
    // The test touches files alone, so an application object without a GUI is enough.
    QCoreApplication app(argc, argv);
    TestStartupFirstRun test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startupfirstrun.moc"
