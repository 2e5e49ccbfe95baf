/*
 * Checks how TimeShiftFiles cleans up and names the files of a pause, on real files in a temporary
 * folder. One test puts a single entry into a fresh folder for each data row, runs
 * removeLeftovers() and looks at what is left; the other takes up names one by one and asks
 * freePath() for the next.
 */
#include "timeshiftfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// False if the file can't be opened or fewer bytes than given are accepted. The default data is 5
// bytes long, which the size check in leftoversAreRemoved() relies on.
bool writeFile(const QString& path, const QByteArray& data = "audio")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}
} // namespace

class TestTimeShiftFiles : public QObject
{
    Q_OBJECT
private slots:
    // What a start removes of a crash's leftovers: only the regular files named as a pause
    // names them; links (and what they point to), folders and other names stay.
    void leftoversAreRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind"); // file, link, dangling link, folder
        QTest::addColumn<bool>("removed");
        QTest::newRow("first") << "playfile_0.mp3"
                               << "file" << true;
        QTest::newRow("later") << "playfile_17.mp3"
                               << "file" << true;
        // This name and the next two would fit a pause's file, so only the kind of entry keeps
        // them.
        QTest::newRow("link to a file") << "playfile_1.mp3"
                                        << "link" << false;
        QTest::newRow("dangling link") << "playfile_2.mp3"
                                       << "dangling link" << false;
        QTest::newRow("folder") << "playfile_3.mp3"
                                << "folder" << false;
        // The last four are regular files, so only the name keeps them.
        QTest::newRow("no number") << "playfile_.mp3"
                                   << "file" << false;
        QTest::newRow("more after the number") << "playfile_4a.mp3"
                                               << "file" << false;
        QTest::newRow("another kind") << "playfile_5.mp3.part"
                                      << "file" << false;
        QTest::newRow("a recording") << "Morning show.mp3"
                                     << "file" << false;
    }
    void leftoversAreRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.filePath("recordings") + QLatin1Char('/');
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + name;
        const QString target = root.filePath("elsewhere.mp3");
        QVERIFY(writeFile(target));
        if (kind == QLatin1String("file"))
            QVERIFY(writeFile(path));
        else if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
        else if (kind == QLatin1String("dangling link"))
            QVERIFY(QFile::link(root.filePath("gone.mp3"), path));
        else
            QVERIFY(QDir().mkpath(path));

        QCOMPARE(TimeShiftFiles::removeLeftovers(folder), removed ? 1 : 0);
        const QFileInfo left(path);
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to see
        // that the link itself is still there.
        QCOMPARE(!left.exists() && !left.isSymLink(), removed);
        // The target must survive with its bytes in every row, also where a link in the folder
        // leads to it.
        QVERIFY(QFileInfo(target).isFile());
        QCOMPARE(QFileInfo(target).size(), qint64(5));
    }

    // A pause takes the first name that is free; a link of that name is not written through.
    void aPauseTakesTheFirstFreeName()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString folder = root.path() + QLatin1Char('/');
        QCOMPARE(TimeShiftFiles::freePath(folder), folder + "playfile_0.mp3");
        QVERIFY(writeFile(folder + "playfile_0.mp3"));
        // A dangling link takes up its name too: 0 is a file and 1 a link to nothing, so 2 is the
        // first free number.
        QVERIFY(QFile::link(root.filePath("gone.mp3"), folder + "playfile_1.mp3"));
        QCOMPARE(TimeShiftFiles::freePath(folder), folder + "playfile_2.mp3");
    }
};

QTEST_GUILESS_MAIN(TestTimeShiftFiles)
#include "tst_timeshiftfiles.moc"
