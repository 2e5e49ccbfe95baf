#include "catalogfixture.h"
#include "database.h"
#include "deletesendung.h"
#include "noticehostdouble.h"
#include "pinnedpath.h"
#include "programtexts.h"
#include "queryinterrupt.h"
#include "recordingquota.h"
#include "sendung.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

namespace
{
const QStringList kLinkTables = {"rel_sendungen_dateien", "pdb_recording_settings",
                                 "relation_sendung_wishlist"};

sqlite3* sqliteHandle()
{
    const QVariant handle = Database::instance()->connection().driver()->handle();
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Cuts the statement that runs on this thread's connection as the program's end does
// (sqlite3_interrupt), at the given step of SQLite's virtual machine counted from now on.
class CutAtStep
{
public:
    explicit CutAtStep(int step) : m_db(sqliteHandle()), m_step(step)
    {
        sqlite3_progress_handler(m_db, 1, &CutAtStep::onStep, this);
    }
    ~CutAtStep() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    CutAtStep(const CutAtStep&) = delete;
    CutAtStep& operator=(const CutAtStep&) = delete;

    int steps() const { return m_steps; }

private:
    static int onStep(void* self)
    {
        auto* cut = static_cast<CutAtStep*>(self);
        if (++cut->m_steps == cut->m_step)
            sqlite3_interrupt(cut->m_db);
        return 0;
    }

    sqlite3* m_db;
    int m_step;
    int m_steps = 0;
};

int leftoverRows(const QString& path)
{
    return Fixture::count("rel_sendungen_dateien", "sendungen_id < 0 and dateiname=?", {path});
}
} // namespace

// A broadcast's deletion is whole or not done, whatever statement of it is cut.
class TestRecordingDeletion : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    NoticeHostDouble m_notices;

    // A recorded broadcast with files in the folder, a settings row and a wish-list link.
    int recorded(const QStringList& names, QStringList* paths)
    {
        for (const QString& name : names)
            paths->append(Fixture::writeFile(m_dir->filePath(name)));
        return Fixture::recordedWithFiles(*paths);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(Fixture::openDatabase());
        QVERIFY(installProgramTexts());
    }

    void init()
    {
        Fixture::clear(Fixture::kGuideTables);
        Fixture::clear({"rel_sendungen_dateien"});
        m_dir = std::make_unique<QTemporaryDir>();
    }

    // The deletion is cut at every step in turn. Each time the listener sees the broadcast
    // either whole, with all its files, or not at all; every file still on disk is known to the
    // quota, whose next walk takes what the deletion left; another recording is never touched.
    void cutAtEveryStepLeavesItWholeOrGone()
    {
        int keptWhole = 0;
        bool cutCameTooLate = false;
        bool lastRemoved = false;
        for (int step = 1; !cutCameTooLate; ++step) {
            QVERIFY(step < 100000);
            const QByteArray where = "cut at step " + QByteArray::number(step);
            QStringList paths;
            QStringList otherPaths;
            const int id = recorded({"a_00.mp3", "Serie/a_01.mp3"}, &paths);
            const int other = recorded({"b_00.mp3"}, &otherPaths);
            cSendung sendung;
            QVERIFY(sendung.loadById(id));

            bool removed = false;
            {
                const CutAtStep cut(step);
                removed = sendung.removeUnprotected();
                cutCameTooLate = cut.steps() < step;
            }

            const bool rowsWhole = Fixture::count("pdb_sendungen", "id=?", {id}) == 1 &&
                                   Fixture::rowsOf(id, kLinkTables) == 1 + 2 + 1 + 1;
            const bool rowsGone = Fixture::rowsOf(id, kLinkTables) == 0;
            const bool filesWhole = QFile::exists(paths.at(0)) && QFile::exists(paths.at(1));
            QVERIFY2(rowsWhole || rowsGone, where);
            if (rowsWhole) {
                QVERIFY2(filesWhole && !removed, where);
                ++keptWhole;
            } else {
                for (const QString& path : paths)
                    QVERIFY2(!QFile::exists(path) || leftoverRows(path) == 1, where);
                QCOMPARE(removed, !QFile::exists(paths.at(0)) && !QFile::exists(paths.at(1)));
            }
            QCOMPARE(Fixture::rowsOf(other, kLinkTables), 1 + 1 + 1 + 1);
            QVERIFY(QFile::exists(otherPaths.at(0)));

            // The next walk, far below the limit, finishes what a committed deletion left.
            RecordingQuota::enforce(m_dir->path(), 5);
            if (rowsGone) {
                for (const QString& path : paths) {
                    QVERIFY2(!QFile::exists(path), where);
                    QCOMPARE(leftoverRows(path), 0);
                }
            } else {
                QVERIFY2(filesWhole, where);
            }
            QVERIFY(QFile::exists(otherPaths.at(0)));
            lastRemoved = removed && rowsGone;
            Fixture::clear(Fixture::kGuideTables);
            Fixture::clear({"rel_sendungen_dateien"});
        }
        // Some cuts hit the deletion's transaction and undid it; the last one came after its end.
        QVERIFY(keptWhole > 0);
        QVERIFY(lastRemoved);
    }

    // A recording with a part that cannot be deleted (in a folder that takes no deletion, or
    // marked immutable) is kept whole: none of its files goes, its rows stay, no leftover is
    // registered, whoever deletes it. Once the part can go, the recording goes whole.
    void partThatCannotGoKeepsTheRecordingWhole_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("listener");
        QTest::newRow("folder, the listener's deletion") << "Serie" << true;
        QTest::newRow("folder, the quota's deletion") << "Serie" << false;
        QTest::newRow("file, the listener's deletion") << "Serie/a_01.mp3" << true;
        QTest::newRow("file, the quota's deletion") << "Serie/a_01.mp3" << false;
    }

    void partThatCannotGoKeepsTheRecordingWhole()
    {
        QFETCH(QString, pin);
        QFETCH(bool, listener);
        QStringList paths;
        const int id = recorded({"a_00.mp3", "Serie/a_01.mp3", "a_02.mp3"}, &paths);
        const auto remove = [id, listener] {
            cSendung sendung;
            return sendung.loadById(id) &&
                   (listener ? sendung.remove() : sendung.removeUnprotected());
        };
        {
            const Pinned pinned(m_dir->filePath(pin));
            if (!pinned.pinned())
                QSKIP("this file system keeps no immutable flag here");
            QVERIFY(!remove());
            for (const QString& path : paths) {
                QVERIFY2(QFile::exists(path), qPrintable(path));
                QCOMPARE(leftoverRows(path), 0);
            }
            QCOMPARE(Fixture::rowsOf(id, kLinkTables), 1 + 3 + 1 + 1);
        }
        QVERIFY(remove());
        for (const QString& path : paths)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        QCOMPARE(Fixture::rowsOf(id, kLinkTables), 0);
        QCOMPARE(Fixture::count("rel_sendungen_dateien"), 0);
    }

    // The listener deletes a recording one of whose files cannot go: the notice names that
    // file, its folder and the cause in the program's words, and the recording stays whole.
    void listenerIsToldWhichFileAndWhy_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("cause");
        QTest::newRow("protected folder")
            << "Serie" << int(Pinned::Immutable) << "Der Ordner ist gegen Änderungen geschützt.";
        QTest::newRow("protected file") << "Serie/a_01.mp3" << int(Pinned::Immutable)
                                        << "Die Datei ist gegen Löschen geschützt.";
        QTest::newRow("read-only drive")
            << "Serie" << int(Pinned::ReadOnlyMount) << "Das Laufwerk ist schreibgeschützt.";
        QTest::newRow("folder without write permission")
            << "Serie" << int(Pinned::NoWritePermission) << "Der Ordner ist schreibgeschützt.";
    }

    void listenerIsToldWhichFileAndWhy()
    {
        QFETCH(QString, pin);
        QFETCH(int, how);
        QFETCH(QString, cause);
        QStringList paths;
        const int id = recorded({"a_00.mp3", "Serie/a_01.mp3", "Serie/a_02.mp3"}, &paths);
        NoticeHostDouble& notices = m_notices;
        notices.clear();
        QObject screen;
        {
            const Pinned pinned(m_dir->filePath(pin), Pinned::How(how));
            if (!pinned.asAsked())
                QSKIP("the file system or this user cannot keep the file this way");
            (new deleteSendung(Database::instance()->getSendung(id), &screen))->DoDelete();
        }
        QCOMPARE(notices.messages.size(), 1);
        const NoticeHostDouble::Message notice = notices.messages.first();
        QCOMPARE(notice.title, QString("Löschen fehlgeschlagen"));
        QCOMPARE(notice.text, "Die Aufnahme konnte nicht gelöscht werden: „a_01.mp3“ im Ordner "
                              "„Serie“ lässt sich nicht löschen. " +
                                  cause);
        QCOMPARE(notice.kind, 1);
        QCOMPARE(notice.parent, &screen);
        for (const QString& path : paths)
            QVERIFY2(QFile::exists(path), qPrintable(path));
        QCOMPARE(Fixture::rowsOf(id, kLinkTables), 1 + 3 + 1 + 1);
    }

    // As at the program's end: another thread cuts whatever the deleting thread's connection
    // runs, again and again, while the quota's deletions go on there.
    void deletionsCutFromAnotherThread()
    {
        QList<int> ids;
        QList<QStringList> files;
        for (int i = 0; i < 100; ++i) {
            QStringList paths;
            const QString base = QString("r%1_0").arg(i);
            ids.append(recorded({base + "0.mp3", base + "1.mp3"}, &paths));
            files.append(paths);
        }
        QThread* worker = QThread::create([&ids] {
            for (int id : ids) {
                cSendung sendung;
                if (sendung.load(cSendung::ById, id))
                    sendung.removeUnprotected();
            }
        });
        worker->start();
        while (!worker->wait(QDeadlineTimer(0))) {
            ThreadStatements::interrupt(worker);
            QThread::yieldCurrentThread();
        }
        delete worker;

        int kept = 0;
        for (int i = 0; i < ids.size(); ++i) {
            const QByteArray which = "broadcast " + QByteArray::number(i);
            const int rows = Fixture::rowsOf(ids.at(i), kLinkTables);
            QVERIFY2(rows == 5 || rows == 0, which);
            if (rows == 5) {
                ++kept;
                QVERIFY2(QFile::exists(files.at(i).at(0)) && QFile::exists(files.at(i).at(1)),
                         which);
            }
            for (const QString& path : files.at(i))
                QVERIFY2(rows == 5 || !QFile::exists(path) || leftoverRows(path) == 1, which);
        }
        qDebug() << kept << "of" << ids.size() << "deletions were cut and undone";
        // The next walk finishes what the deletions that went through left.
        RecordingQuota::enforce(m_dir->path(), 5);
        for (int i = 0; i < ids.size(); ++i) {
            const bool kept = Fixture::rowsOf(ids.at(i), kLinkTables) == 5;
            for (const QString& path : files.at(i))
                QCOMPARE(QFile::exists(path), kept);
        }
        QCOMPARE(Fixture::count("rel_sendungen_dateien", "sendungen_id < 0"), 0);
    }
};

QL_TEST_MAIN(TestRecordingDeletion)
#include "tst_recordingdeletion.moc"
