/*
 * Checks how RecordingQuota trims a recordings folder to a size limit: which recordings go, in
 * what order, and what becomes of their database rows. A test writes sparse files with makeFile,
 * whose modification minute sets their age, and ties them to broadcasts with Fixture::file. It
 * then calls enforce and compares the folder, the tables and the returned Result. The database is
 * opened once, while init empties the tables and swaps in a fresh temporary folder, so no case
 * sees the files of another.
 */
#include "catalogfixture.h"
#include "database.h"
#include "pinnedpath.h"
#include "recordingquota.h"
#include "sendung.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace
{
// In the megabytes that makeFile takes, this is 5 * 1024 = 5120, the figure to hold against the
// sums of the tables below.
constexpr int kLimitGb = 5;

// Makes a sparse file of the given size, modified at the given minute of 2030-01-01.
void makeFile(const QString& path, qint64 mb, int minute)
{
    // QFile::open creates no folders, so a path such as Serie/a_00.mp3 needs its parent made
    // first.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but its body
    // runs on without the file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Growing a file by resize writes no data, so on a file system with sparse files even the 90
    // GB file of noLimitDeletesNothing takes hardly any space.
    QVERIFY(file.resize(mb * 1024 * 1024));
    // Set after the resize, which would otherwise refresh the modification time. The minute has to
    // stay within 0 to 59, or QTime is invalid and the age order is lost.
    QVERIFY(file.setFileTime(QDateTime(QDate(2030, 1, 1), QTime(0, minute)),
                             QFileDevice::FileModificationTime));
}
} // namespace

// The size limit of the recordings folder.
class TestRecordingQuota : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }

    // Qt Test calls this before each test function and again for each data row, so the rows of a
    // table do not influence one another.
    void init()
    {
        Fixture::clear(Fixture::kGuideTables);
        Fixture::clear({"rel_sendungen_dateien"});
        // The assignment destroys the previous QTemporaryDir, which removes its folder with the
        // files of the last case.
        m_dir = std::make_unique<QTemporaryDir>();
    }

    void limitOfTheSetting_data()
    {
        // The stored text is a choice number, not a size: "4" stands for 40 GB. The numbers 0 and
        // 7 lie just outside the choices 1 to 6 and give -1, as does text that is no number; -1 is
        // what the later tests pass to enforce for no limit.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("gb");
        QTest::newRow("1") << "1" << 5;
        QTest::newRow("4") << "4" << 40;
        QTest::newRow("6") << "6" << 80;
        QTest::newRow("0") << "0" << -1;
        QTest::newRow("7") << "7" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("negative") << "-2" << -1;
        QTest::newRow("text") << "viel" << -1;
    }

    void limitOfTheSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, gb);
        QCOMPARE(RecordingQuota::limitGb(stored), gb);
    }

    // files: "<path> <MB> <owner>" oldest first, owner "-" for an unregistered file;
    // owners: "<owner> <h|u><p>?<r>?" heard or unheard, protected, running.
    void enforce_data()
    {
        QTest::addColumn<QStringList>("owners");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("kept");

        // 2048 + 2048 + 1024 = 5120 MB is the limit to the megabyte, so reaching it does not yet
        // start a deletion.
        QTest::newRow("exactly at the limit: nothing goes")
            << QStringList{"a h", "b h", "c h"}
            << QStringList{"a.mp3 2048 a", "b.mp3 2048 b", "c.mp3 1024 c"}
            << QStringList{"a.mp3", "b.mp3", "c.mp3"};
        // 6144 MB is over the limit; without a 4096 MB remain, so the walk ends before b although
        // b is heard too.
        QTest::newRow("heard ones go, oldest first, until below")
            << QStringList{"a h", "b h", "c h"}
            << QStringList{"a.mp3 2048 a", "b.mp3 2048 b", "c.mp3 2048 c"}
            << QStringList{"b.mp3", "c.mp3"};
        // 7168 MB in all. The heard a goes first and leaves 6144, p is passed over, then the older
        // unheard b leaves 3072 and c may stay.
        QTest::newRow("then unheard ones; protected ones stay")
            << QStringList{"a h", "b u", "p hp", "c u"}
            << QStringList{"a.mp3 1024 a", "b.mp3 3072 b", "p.mp3 2048 p", "c.mp3 1024 c"}
            << QStringList{"p.mp3", "c.mp3"};
        // The folder stays at 6144 MB: protection outranks the limit.
        QTest::newRow("only protected ones: nothing goes")
            << QStringList{"p hp", "q up"} << QStringList{"p.mp3 3072 p", "q.mp3 3072 q"}
            << QStringList{"p.mp3", "q.mp3"};
        // Were the sub-folder not counted, the total would be 2048 MB and nothing would go.
        QTest::newRow("series sub-folders count")
            << QStringList{"a h", "b u"} << QStringList{"Serie/a_00.mp3 4096 a", "b.mp3 2048 b"}
            << QStringList{"b.mp3"};
        // The folder holds 9216 MB, but just the 1024 MB of a count, so the heard a is not
        // sacrificed for a file that has no row.
        QTest::newRow("unregistered files neither count nor go")
            << QStringList{"a h"} << QStringList{"other.bin 8192 -", "a.mp3 1024 a"}
            << QStringList{"other.bin", "a.mp3"};
        // r is heard and the oldest, yet still recording. The 6144 MB are brought down by the
        // unheard b instead, which leaves 4096.
        QTest::newRow("a running recording is spared")
            << QStringList{"r hr", "b u"} << QStringList{"r.mp3 4096 r", "b.mp3 2048 b"}
            << QStringList{"r.mp3"};
        // Removing a_00.mp3 alone would already reach 4096 MB; that a_01.mp3 goes as well shows
        // that the unit of deletion is the recording, not the file.
        QTest::newRow("a recording in parts goes as a whole")
            << QStringList{"a h", "b u"}
            << QStringList{"a_00.mp3 2048 a", "a_01.mp3 2048 a", "b.mp3 2048 b"}
            << QStringList{"b.mp3"};
    }

    void enforce()
    {
        QFETCH(QStringList, owners);
        QFETCH(QStringList, files);
        QFETCH(QStringList, kept);

        // Maps the owner letters of the table to the row ids the database gave out.
        QHash<QString, int> ids;
        for (const QString& entry : owners) {
            const QStringList parts = entry.split(' ');
            const QString flags = parts.at(1);
            const int id =
                Fixture::sendung(3, "2029-12-01T20:00:00", 60,
                                 flags.contains('r') ? cSendung::Recording : cSendung::Recorded);
            // A flag counts by its letter being present, so "u" sets nothing and merely stands for
            // a missing "h".
            Fixture::exec("update pdb_sendungen set schon_gehoert=?,geschuetzt=? where id=?",
                          {flags.contains('h') ? 1 : 0, flags.contains('p') ? 1 : 0, id});
            ids.insert(parts.at(0), id);
        }
        // Counts up per file, which makes the order of the list the age order: the first entry
        // gets minute 1 and is the oldest.
        int minute = 0;
        for (const QString& entry : files) {
            // Splitting at the blank means that paths in the table must not contain one.
            const QStringList parts = entry.split(' ');
            const QString path = m_dir->filePath(parts.at(0));
            makeFile(path, parts.at(1).toLongLong(), ++minute);
            // An unregistered file exists on disk but gets no row, so enforce cannot link it to a
            // broadcast.
            if (parts.at(2) != "-")
                Fixture::file(ids.value(parts.at(2)), path, minute);
        }

        RecordingQuota::enforce(m_dir->path(), kLimitGb);

        // Walks the sub-folders too but keeps bare file names, so the names within one data row
        // have to differ even across folders.
        QStringList left;
        QDirIterator it(m_dir->path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            left.append(QFileInfo(it.next()).fileName());
        QStringList keptNames;
        for (const QString& path : kept)
            keptNames.append(QFileInfo(path).fileName());
        // QDirIterator promises no order, so both lists are sorted before they are compared.
        left.sort();
        keptNames.sort();
        QCOMPARE(left, keptNames);
        // The rows of deleted recordings went with their files.
        for (auto it = ids.constBegin(); it != ids.constEnd(); ++it) {
            // A broadcast should still have its row exactly when one of its files was to be kept.
            // In the case with parts, neither file of a is kept, so its row count must be 0, while
            // b expects 1.
            const bool filesLeft =
                std::any_of(files.begin(), files.end(), [&](const QString& entry) {
                    const QStringList parts = entry.split(' ');
                    return parts.at(2) == it.key() &&
                           keptNames.contains(QFileInfo(parts.at(0)).fileName());
                });
            QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {it.value()}), filesLeft ? 1 : 0);
        }
    }

    // The end of the program stops the walk: before the first deletion, or after one.
    void stopRequestEndsTheWalk_data()
    {
        // The number of files that must be gone before the stop callback answers true.
        QTest::addColumn<int>("deletions");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("from the start") << 0 << QStringList{"a.mp3", "b.mp3", "c.mp3"};
        QTest::newRow("after the first deletion") << 1 << QStringList{"b.mp3", "c.mp3"};
    }

    void stopRequestEndsTheWalk()
    {
        QFETCH(int, deletions);
        QFETCH(QStringList, kept);
        QStringList paths;
        for (const char* name : {"a.mp3", "b.mp3", "c.mp3"}) {
            const int id = Fixture::sendung(3, "2029-12-01T20:00:00", 60, cSendung::Recorded);
            Fixture::exec("update pdb_sendungen set schon_gehoert=1 where id=?", {id});
            paths.append(m_dir->filePath(name));
            // The size of the list after the append gives minutes 1, 2 and 3, so a.mp3 is the
            // oldest.
            makeFile(paths.last(), 3072, int(paths.size()));
            Fixture::file(id, paths.last(), 0);
        }
        // Over the limit by far: without the stop, a and b go.
        const auto stop = [&paths, deletions] {
            // Reads progress from the disk: with deletions at 0 the answer is true on the first
            // call, with 1 it turns true once a.mp3 is missing. The sizes run 9216, 6144, 3072 MB,
            // so after one deletion the folder is still over the limit and it is the stop that
            // saves b.
            return std::count_if(paths.begin(), paths.end(), [](const QString& path) {
                       return !QFile::exists(path);
                   }) >= deletions;
        };
        const RecordingQuota::Result result =
            RecordingQuota::enforce(m_dir->path(), kLimitGb, stop);
        QCOMPARE(result.deleted, deletions);
        QStringList left = QDir(m_dir->path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, kept);
    }

    // A file that a deletion left behind (its row names the negated id of the deleted
    // broadcast) counts and goes first; a recording that took its free name again keeps its
    // file, and the row of a rest no longer on disk is forgotten.
    void restsOfDeletionsCountAndGoFirst()
    {
        const int heard = Fixture::sendung(3, "2029-12-01T20:00:00", 60, cSendung::Recorded);
        Fixture::exec("update pdb_sendungen set schon_gehoert=1 where id=?", {heard});
        const QString rest = m_dir->filePath("Serie/rest_00.mp3");
        const QString recording = m_dir->filePath("heard.mp3");
        const QString renamed = m_dir->filePath("again.mp3");
        // 4096 + 2048 + 10 = 6154 MB on disk. Removing the rest leaves 2058, below the limit, so
        // the heard recording survives; if rests were not taken first or not counted, the result
        // would differ.
        makeFile(rest, 4096, 1);
        makeFile(recording, 2048, 2);
        makeFile(renamed, 10, 3);
        Fixture::file(-41, rest, 0);
        Fixture::file(heard, recording, 0);
        // This path has two rows, one of a past deletion and one of the living recording. The
        // negative row must be dropped without touching the file.
        Fixture::file(-42, renamed, 0);
        Fixture::file(heard, renamed, 1);
        // No file is made for this row, so there is nothing to delete and just the row has to go.
        Fixture::file(-43, m_dir->filePath("gone.mp3"), 0);

        const RecordingQuota::Result result = RecordingQuota::enforce(m_dir->path(), kLimitGb);
        QVERIFY(!QFile::exists(rest));
        QVERIFY(QFile::exists(recording));
        QVERIFY(QFile::exists(renamed));
        // A removed rest is not a deleted recording and does not raise this number.
        QCOMPARE(result.deleted, 0);
        // The total is what remains after the walk, in KB: 2058 * 1024 = 2107392.
        QCOMPARE(result.totalKb, qint64(2048 + 10) * 1024);
        QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id < 0"), 0);
        QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id=?", {heard}), 2);
    }

    // The listener protects a recording while the walk runs: it is spared, the next one goes.
    void recordingProtectedDuringTheWalkStays()
    {
        QList<int> ids;
        QStringList paths;
        // Two heard recordings of 3072 MB each make 6144, so one deletion is enough and without
        // the protection it would hit a.mp3.
        for (const char* name : {"a.mp3", "b.mp3"}) {
            ids.append(Fixture::sendung(3, "2029-12-01T20:00:00", 60, cSendung::Recorded));
            Fixture::exec("update pdb_sendungen set schon_gehoert=1 where id=?", {ids.last()});
            paths.append(m_dir->filePath(name));
            makeFile(paths.last(), 3072, int(paths.size()));
            Fixture::file(ids.last(), paths.last(), 0);
        }
        const int first = ids.first();
        // Uses the stop callback as a hook into the running walk. It returns false, so the walk
        // goes on, and it must therefore look at the protection again right before a deletion
        // instead of relying on a list read at the start.
        const auto protectFirst = [first] {
            Fixture::exec("update pdb_sendungen set geschuetzt=1 where id=?", {first});
            return false;
        };
        const RecordingQuota::Result result =
            RecordingQuota::enforce(m_dir->path(), kLimitGb, protectFirst);
        QVERIFY(QFile::exists(paths.at(0)));
        QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {first}), 1);
        QVERIFY(!QFile::exists(paths.at(1)));
        QCOMPARE(result.deleted, 1);
    }

    void noLimitDeletesNothing()
    {
        const int id = Fixture::sendung(3, "2029-12-01T20:00:00", 60, cSendung::Recorded);
        Fixture::exec("update pdb_sendungen set schon_gehoert=1 where id=?", {id});
        const QString path = m_dir->filePath("big.mp3");
        // 90 GB is above the largest choice of the setting, 80 GB, so the file would go under each
        // limit that can be chosen.
        makeFile(path, 90 * 1024, 1);
        Fixture::file(id, path, 0);
        const RecordingQuota::Result result = RecordingQuota::enforce(m_dir->path(), -1);
        QCOMPARE(result.deleted, 0);
        QVERIFY(QFile::exists(path));
    }

    // What a deletion cut short after its commit left (the files on disk, their rows under the
    // negated id of the deleted broadcast) goes at the next start without a limit as well; the
    // recordings stay.
    void noLimitStillFinishesTheRestsOfDeletions()
    {
        const int id = Fixture::sendung(3, "2029-12-01T20:00:00", 60, cSendung::Recorded);
        Fixture::exec("update pdb_sendungen set schon_gehoert=1 where id=?", {id});
        const QString recording = m_dir->filePath("heard.mp3");
        const QStringList rests = {m_dir->filePath("rest_00.mp3"),
                                   m_dir->filePath("Serie/rest_01.mp3")};
        // With 10 MB per file, size cannot be the reason for a deletion here.
        makeFile(recording, 10, 1);
        Fixture::file(id, recording, 0);
        for (const QString& rest : rests) {
            makeFile(rest, 10, 2);
            // Both rests carry the same negated id, numbered 0 and 1 as two files of one deleted
            // broadcast.
            Fixture::file(-41, rest, int(rests.indexOf(rest)));
        }

        RecordingQuota::enforce(m_dir->path(), -1);
        for (const QString& rest : rests)
            QVERIFY2(!QFile::exists(rest), qPrintable(rest));
        QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id < 0"), 0);
        QVERIFY(QFile::exists(recording));
        QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id=?", {id}), 1);
    }

    // A recording in three parts, one of which cannot be deleted, is the oldest: the walk tries
    // it once, though it meets it again in every part and in both passes (heard, then unheard
    // ones), and logs one line naming the file and the cause; the others go as usual. The next
    // start's walk tries it again.
    void aRecordingThatCannotGoIsTriedOnceAWalk()
    {
        // Adds one recording with a 1024 MB file per name. The minute comes in by pointer so that
        // the ages run on from call to call and later recordings are younger.
        const auto add = [this](const QStringList& names, bool heard, int* minute) {
            const int id = Fixture::sendung(3, "2029-12-01T20:00:00", 60, cSendung::Recorded);
            Fixture::exec("update pdb_sendungen set schon_gehoert=? where id=?",
                          {heard ? 1 : 0, id});
            for (const QString& name : names) {
                makeFile(m_dir->filePath(name), 1024, ++*minute);
                Fixture::file(id, m_dir->filePath(name), *minute);
            }
            return id;
        };
        int minute = 0;
        const int kept = add({"p_00.mp3", "Serie/p_01.mp3", "p_02.mp3"}, true, &minute);
        add({"a_00.mp3"}, true, &minute);
        add({"u_00.mp3", "u_01.mp3", "u_02.mp3"}, false, &minute);
        const QString pinnedPath = m_dir->filePath("Serie/p_01.mp3");
        // Lives until the end of the function and so covers both walks.
        const Pinned pinned(pinnedPath);
        if (!pinned.pinned())
            QSKIP("this file system keeps no immutable flag here");

        // 7 GB: a goes in the first pass, u in the second; at the next start b.
        for (const int deletions : {2, 1}) {
            // The second round needs a new reason to delete: 3 GB of p were left, and b brings the
            // folder to 6 GB again. Deleting b returns it to 3.
            if (deletions == 1)
                add({"b_00.mp3", "b_01.mp3", "b_02.mp3"}, true, &minute);
            // A fresh capture per round, so that the lines are counted for each walk on its own.
            const LogCapture log;
            const RecordingQuota::Result result = RecordingQuota::enforce(m_dir->path(), kLimitGb);
            QCOMPARE(result.deleted, deletions);
            QStringList told;
            for (const QString& line : log.lines()) {
                // Matches the names of the three parts of p, so a second attempt at another part
                // would show up as a second line.
                if (line.contains("p_0"))
                    told.append(line);
            }
            QVERIFY2(told.size() == 1, qPrintable(told.join('\n')));
            QVERIFY2(told.first().contains(pinnedPath) &&
                         told.first().contains("TEXT_DELETE_CAUSE_FILE_PROTECTED"),
                     qPrintable(told.first()));
        }
        QStringList left = QDir(m_dir->path()).entryList(QDir::Files);
        left.sort();
        // The listing is flat, which is why the pinned file in Serie is checked separately. The
        // two parts that could have been deleted are still there: a recording goes whole or not at
        // all.
        QCOMPARE(left, (QStringList{"p_00.mp3", "p_02.mp3"}));
        QVERIFY(QFile::exists(pinnedPath));
        QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id=?", {kept}), 3);
    }

    // A walk that deletes many recordings on the maintenance thread tells the views once, at
    // its end, instead of queueing a reload of the visible list per deletion.
    void aWalkTellsTheViewsOnce()
    {
        QStringList paths;
        for (int i = 0; i < 12; ++i) {
            const int id = Fixture::sendung(3, "2029-12-01T20:00:00", 60, cSendung::Recorded);
            Fixture::exec("update pdb_sendungen set schon_gehoert=1 where id=?", {id});
            paths.append(m_dir->filePath(QString("r%1.mp3").arg(i)));
            makeFile(paths.last(), 1024, i + 1);
            Fixture::file(id, paths.last(), 0);
        }
        // Both spies must exist before the walk starts, since they count just what is emitted from
        // then on.
        QSignalSpy reloads(Database::instance(), &Database::currentModelRefreshRequested);
        QSignalSpy changes(Database::instance(), &Database::updateRecording);

        RecordingQuota::Result result;
        // The thread writes result, and the test reads it after wait() has returned, so the two do
        // not race.
        std::unique_ptr<QThread> walk(QThread::create(
            [this, &result] { result = RecordingQuota::enforce(m_dir->path(), kLimitGb); }));
        walk->start();
        QVERIFY(walk->wait(60000));
        // While wait() blocked this thread its event loop stood still; this delivers what the walk
        // queued for it before the signals are counted.
        QCoreApplication::sendPostedEvents();

        // After seven deletions exactly 5 GB are left. A walk that has begun goes on until the
        // total is below the limit, so the eighth goes too.
        QCOMPARE(result.deleted, 8); // 12 GB down to 4 GB
        QCOMPARE(reloads.count(), 1);
        QCOMPARE(changes.count(), 1);
        // The files are numbered by age from 0, so index 7 is the last one deleted and index 8 the
        // oldest one kept.
        QVERIFY(!QFile::exists(paths.at(7)));
        QVERIFY(QFile::exists(paths.at(8)));
    }

private:
    // Folder of the running case; destroying the object deletes the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QL_TEST_MAIN(TestRecordingQuota)
#include "tst_recordingquota.moc"
