/*
 * Exercises a cSendung through loading, saving, planning and deleting: tests write rows with SQL,
 * drive the object, then read back both the table and the object. Objects are either the test's
 * own, filled by loadById() or load(), or shared ones handed out by Database::getSendung(). Tests
 * have the tables, that cache, the registered RecordingHost and the timers of RecordingControl in
 * common, so init() empties five tables beforehand and cleanup() unregisters the host. The
 * deletion tests that involve a running recording put a RecordingHostDouble in the engine's place,
 * which lets them decide when the recording ends and see that files are still there when it is
 * stopped.
 */
#include "catalogfixture.h"
#include "database.h"
#include "noticehostdouble.h"
#include "recordingclock.h"
#include "recordingcontrol.h"
#include "recordinghost.h"
#include "sendung.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>

namespace
{
// Stands in for the recording engine: records the calls and what was on disk at the time.
class RecordingHostDouble : public RecordingHost
{
public:
    // Holds one "stop <id>" entry for each stopRecording() call. Starting, ending and cancelling
    // leave no entry, so an empty list only proves that no stop was asked for.
    QStringList calls;
    // Paths looked up on disk inside stopRecording(). Set them before the stop, as nothing is
    // checked later.
    QStringList watchedFiles;
    // Ids that isRecording() reports as going. An id stays in here after a stop request until the
    // pending end has run.
    QSet<int> running;
    // True only if at least one file was watched and every watched file still existed when the
    // stop was requested.
    bool filesExistedWhenStopped = false;
    // Whether a stopped recording ends at once; otherwise endStopped() ends it.
    bool endsAtOnce = true;
    // The rest of a stop that was requested but has not ended. It captures this double by pointer,
    // so it has to run while the double is alive. A second stop before endStopped() would
    // overwrite it.
    std::function<void()> pendingEnd;

    bool isRecording(int broadcastId) const override { return running.contains(broadcastId); }
    void stopRecording(int broadcastId, std::function<void()> stopped) override
    {
        calls.append(QString("stop %1").arg(broadcastId));
        // Starts from whether there is anything to watch, so an empty list gives false instead of
        // passing without having checked a file.
        filesExistedWhenStopped = !watchedFiles.isEmpty();
        for (const QString& path : watchedFiles)
            filesExistedWhenStopped = filesExistedWhenStopped && QFile::exists(path);
        // The id leaves the running set before the callback is called, so code reached from the
        // callback that asks isRecording() already gets false.
        pendingEnd = [this, broadcastId, stopped] {
            running.remove(broadcastId);
            stopped();
        };
        if (endsAtOnce)
            endStopped();
    }
    // The member is emptied before the function runs, so a callback that requests another stop can
    // store a new end without it being wiped afterwards. Calling this with no stop pending throws
    // std::bad_function_call.
    void endStopped() { std::exchange(pendingEnd, {})(); }
    void startRecording(cSendung*) override {}
    bool endRecording(int) override { return false; }
    void cancelRecording(int) override {}
};

using Fixture::recordedWithFiles;
using Fixture::writeFile;

// A path that exists but cannot be deleted as a file: a folder that is not empty.
QString undeletable(const QString& path)
{
    // mkpath() also creates missing parent folders. The file written inside keeps the folder from
    // being empty, so removing it as a plain folder would fail too.
    QDir().mkpath(path);
    writeFile(path + "/inside");
    return path;
}

// Number of rows that belong to one broadcast, counted with the three linked tables named here. A
// recording made with one file is expected to give 4, and a deleted one 0, so a single number
// shows whether anything was left behind or lost.
int rowsOf(int id)
{
    return Fixture::rowsOf(
        id, {"rel_sendungen_dateien", "pdb_recording_settings", "relation_sendung_wishlist"});
}
} // namespace

// Qt Test runs init() and cleanup() around each data row as well as around each plain test, so
// every row of a table-driven test starts with the tables below empty.
class TestSendung : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run, deleted with this object. init() does not empty it, so each
    // test uses file names of its own; a reused name could find a file from an earlier test.
    QTemporaryDir m_files;

private Q_SLOTS:
    // A failure here makes Qt Test skip all the test functions, so none of them needs to check
    // that the database is open.
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }

    void init()
    {
        // Stations, channels and genres are not in this list and survive from test to test. That
        // is why titles() looks before it creates its station and channel.
        Fixture::clear({"pdb_sendungen", "rel_sendungen_dateien", "pdb_recording_settings",
                        "relation_sendung_wishlist", "pdb_periodical_recording"});
    }

    // Runs after a failed test too. The hosts are local variables of the tests, and the next test
    // must start with none registered.
    void cleanup() { RecordingHost::setInstance(nullptr); }

    void loadsByIdAndByFile()
    {
        // The weekday text '1,,3' has an empty part in the middle, which loading has to drop to
        // give {1, 3}. The status 1 is what the enum calls Planned.
        Fixture::exec(
            "insert into pdb_sendungen "
            "(id,channel_id,sendung_id,orig,vorschau_id,genre,datum,dauer,"
            "sendung_name,sendung_beschreibung,vorschau_headline,vorschau_anzahlteile,"
            "vorschau_aktuellerteil,vorschau_darstellungsart,inhalt_headline,inhalt_interpret,bild,"
            "status,schon_gehoert,geschuetzt,wiederholungs_art,wiederholungs_art_details,"
            "wiederholung_tage,homepage) values (41,7,900,'feed',12,5,'2030-03-04T20:15:00',3600,"
            "'Nachtjazz','Jazz bis Mitternacht','Vorschau',4,2,1,'Teil "
            "zwei','Trio','b.jpg',1,1,1,3,"
            "5,'1,,3','http://jazz/')");
        // An earlier deletion left a file of this name behind; the name was taken again.
        Fixture::file(-40, "/rec/nachtjazz_00.mp3", 0);
        // Two rows now carry the same file name, under -40 and under 41. Only 41 has a broadcast,
        // and loadByFile() must settle on that one.
        Fixture::file(41, "/rec/nachtjazz_00.mp3", 0);

        cSendung byId;
        QVERIFY(byId.load(cSendung::ById, 41));
        QCOMPARE(byId.getId(), 41);
        QCOMPARE(byId.getChannelId(), 7);
        QCOMPARE(byId.getSendungId(), 900);
        QCOMPARE(byId.getOrig(), QString("feed"));
        QCOMPARE(byId.getVorschauId(), 12);
        QCOMPARE(byId.getGenre(), 5);
        QCOMPARE(byId.getDatum(), QString("2030-03-04T20:15:00"));
        QCOMPARE(byId.getDauer(), 3600);
        QCOMPARE(byId.getSendungName(), QString("Nachtjazz"));
        QCOMPARE(byId.getSendungBeschreibung(), QString("Jazz bis Mitternacht"));
        QCOMPARE(byId.getVorschauHeadline(), QString("Vorschau"));
        QCOMPARE(byId.getVorschauAnzahlTeile(), 4);
        QCOMPARE(byId.getVorschauAktuellerTeil(), 2);
        QCOMPARE(byId.getVorschauDarstellungsart(), 1);
        QCOMPARE(byId.getInhaltHeadline(), QString("Teil zwei"));
        QCOMPARE(byId.getInhaltInterpret(), QString("Trio"));
        QCOMPARE(byId.getBild(), QString("b.jpg"));
        QCOMPARE(byId.getStatus(), int(cSendung::Planned));
        QCOMPARE(byId.getSchonGehoert(), 1);
        QCOMPARE(byId.getGeschuetzt(), 1);
        QCOMPARE(byId.getWiederholungsArt(), 3);
        QCOMPARE(byId.getWiederholungsArtDetails(), 5);
        QCOMPARE(byId.getWiederholungTage(), QList<int>({1, 3}));
        QCOMPARE(byId.getHomepage(), QString("http://jazz/"));

        cSendung byFile;
        QVERIFY(byFile.loadByFile("/rec/nachtjazz_00.mp3"));
        QCOMPARE(byFile.getId(), 41);
        QCOMPARE(byFile.getSendungName(), QString("Nachtjazz"));
        // A load that finds nothing returns false and leaves the object as it was: after two
        // misses it still holds broadcast 41. Callers therefore have to look at the result, since
        // the getters would go on answering with the old data.
        QVERIFY(!byFile.loadByFile("/rec/unknown.mp3"));
        QVERIFY(!byFile.loadById(4711));
        QCOMPARE(byFile.getId(), 41);
    }

    // Saving an object that was never loaded inserts a row and gives the object its id. Four of
    // the values set here do not reach the table: the series id 77 and the origin "ignored" are
    // stored as 0, and the description and content headline as empty text. The preview headline is
    // stored.
    void insertsABroadcastOfTheListener()
    {
        cSendung sendung;
        sendung.setChannelId(8);
        sendung.setSendungId(77);
        sendung.setOrig("ignored");
        sendung.setGenre(4);
        sendung.setDatum("2030-02-02T08:00:00");
        sendung.setDauer(1800);
        sendung.setSendungName("Morgen");
        sendung.setSendungBeschreibung("not stored");
        sendung.setVorschauHeadline("Kopf");
        sendung.setInhaltHeadline("not stored");
        sendung.setStatus(cSendung::Planned);
        sendung.setWiederholungsArt(2);
        sendung.setWiederholungTage({0, 2, 4});
        sendung.setHomepage("http://morgen/");
        sendung.save(false);
        QVERIFY(sendung.getId() > 0);

        QSqlQuery row = Fixture::exec(
            "select channel_id,sendung_id,orig,genre,datum,dauer,sendung_name,sendung_beschreibung,"
            "vorschau_headline,inhalt_headline,status,wiederholungs_art,wiederholung_tage,homepage "
            "from pdb_sendungen where id=?",
            {sendung.getId()});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 8);
        QCOMPARE(row.value(1).toString(), QString("0"));
        QCOMPARE(row.value(2).toString(), QString("0"));
        QCOMPARE(row.value(3).toInt(), 4);
        QCOMPARE(row.value(4).toString(), QString("2030-02-02T08:00:00"));
        QCOMPARE(row.value(5).toInt(), 1800);
        QCOMPARE(row.value(6).toString(), QString("Morgen"));
        QCOMPARE(row.value(7).toString(), QString(""));
        QCOMPARE(row.value(8).toString(), QString("Kopf"));
        QCOMPARE(row.value(9).toString(), QString(""));
        QCOMPARE(row.value(10).toInt(), int(cSendung::Planned));
        QCOMPARE(row.value(11).toInt(), 2);
        QCOMPARE(row.value(12).toString(), QString("0,2,4"));
        QCOMPARE(row.value(13).toString(), QString("http://morgen/"));
    }

    // Saving a loaded broadcast writes its name and status but not the description or content
    // headline, even though the setters changed both in the object. The final count of 1 shows
    // that the row was updated and no second one inserted.
    void updateKeepsTheGuideColumns()
    {
        const int id = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Programme);
        // These values are written with SQL because save() does not store the description and
        // content headline, so the object could not be used to set them up.
        Fixture::exec("update pdb_sendungen set sendung_id=55,sendung_beschreibung='Guide text',"
                      "inhalt_headline='Guide head',bild='g.png' where id=?",
                      {id});
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        sendung.setSendungName("Renamed");
        sendung.setSendungBeschreibung("local only");
        sendung.setInhaltHeadline("local only");
        sendung.setStatus(cSendung::Planned);
        sendung.save(false);
        QCOMPARE(sendung.getId(), id);
        QSqlQuery row = Fixture::exec("select sendung_name,status,sendung_id,sendung_beschreibung,"
                                      "inhalt_headline,bild from pdb_sendungen where id=?",
                                      {id});
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("Renamed"));
        QCOMPARE(row.value(1).toInt(), int(cSendung::Planned));
        QCOMPARE(row.value(2).toInt(), 55);
        QCOMPARE(row.value(3).toString(), QString("Guide text"));
        QCOMPARE(row.value(4).toString(), QString("Guide head"));
        QCOMPARE(row.value(5).toString(), QString("g.png"));
        QCOMPARE(Fixture::count("pdb_sendungen"), 1);
    }

    // Each row gives a list and the text it is stored as. Days count from 0 with Sunday as 6, and
    // no days at all is stored as empty text, which must load as an empty list again.
    void weekdayLists_data()
    {
        QTest::addColumn<QList<int>>("weekdays");
        QTest::addColumn<QString>("text");
        QTest::newRow("three days") << QList<int>({0, 2, 4}) << "0,2,4";
        QTest::newRow("none") << QList<int>() << "";
        QTest::newRow("sunday") << QList<int>({6}) << "6";
    }

    void weekdayLists()
    {
        QFETCH(QList<int>, weekdays);
        QFETCH(QString, text);
        cSendung sendung;
        sendung.setWiederholungTage(weekdays);
        sendung.save(false);
        QCOMPARE(Fixture::value("select wiederholung_tage from pdb_sendungen where id=?",
                                {sendung.getId()})
                     .toString(),
                 text);
        // A second object is loaded so that the list really comes from the stored text and not
        // from what the setter left in the first one.
        cSendung loaded;
        QVERIFY(loaded.loadById(sendung.getId()));
        QCOMPARE(loaded.getWiederholungTage(), weekdays);
    }

    // Splitting "1,,3" gives three parts, the middle one empty. Converted to a number, an empty
    // part would become 0 and add a weekday that nobody chose, so it has to be skipped; the same
    // holds for a comma at either end.
    void emptyWeekdayPartsAreSkipped()
    {
        QCOMPARE(cSendung::weekdaysFromText("1,,3"), QList<int>({1, 3}));
        QCOMPARE(cSendung::weekdaysFromText(",5,"), QList<int>({5}));
        QVERIFY(cSendung::weekdaysFromText("").isEmpty());
    }

    // The order in pdb_periodical_recording outlives a save while the broadcast is Planned and is
    // deleted by the save that stores it as Programme. The first save is the control: without it,
    // a save that always deleted the order would pass.
    void storingAProgrammeEntryEndsItsOrder()
    {
        const int id = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Planned);
        Fixture::exec(
            "insert into pdb_periodical_recording (sendungen_id,eintrag_typ) values (?,1)", {id});
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        sendung.save(false);
        QCOMPARE(Fixture::count("pdb_periodical_recording"), 1);
        sendung.setStatus(cSendung::Programme);
        sendung.save(false);
        QCOMPARE(Fixture::count("pdb_periodical_recording"), 0);
    }

    void overlap_data()
    {
        QTest::addColumn<QString>("otherStart");
        QTest::addColumn<int>("otherStatus");
        QTest::addColumn<bool>("overlaps");
        // This broadcast runs 20:00-21:00 and counts as ending at 20:59:00.
        QTest::newRow("30 s before the end") << "2030-06-01T20:59:30" << 1 << false;
        // The limit itself counts as an overlap: a start at 20:59:00 equals the counted end and
        // clashes, while 20:59:30 lies after it and does not.
        QTest::newRow("60 s before the end") << "2030-06-01T20:59:00" << 1 << true;
        QTest::newRow("inside, recording") << "2030-06-01T20:30:00" << 3 << true;
        QTest::newRow("inside, guide entry") << "2030-06-01T20:30:00" << 0 << false;
        QTest::newRow("inside, recorded") << "2030-06-01T20:30:00" << 2 << false;
        // The last minute is left off the other broadcast as well. Started at 19:00:30 it runs to
        // 20:00:30 and counts as ending at 19:59:30, before 20:00:00. In the next row it counts as
        // ending at exactly 20:00:00, which is an overlap.
        QTest::newRow("ends 30 s after the start") << "2030-06-01T19:00:30" << 1 << false;
        QTest::newRow("ends 60 s after the start") << "2030-06-01T19:01:00" << 1 << true;
        // Lasts from 19:00 to 22:00, so neither its start nor its end falls inside 20:00 to 21:00.
        // A check that only looked for a start or end within the broadcast would miss it.
        QTest::newRow("around it") << "2030-06-01T19:00:00" << 1 << true;
        QTest::newRow("next day") << "2030-06-02T20:00:00" << 1 << false;
    }

    // The one longer row is recognised by its tag. Comparing the tag with a QByteArray compares
    // the text; two plain character pointers would be compared by address.
    void overlap()
    {
        QFETCH(QString, otherStart);
        QFETCH(int, otherStatus);
        QFETCH(bool, overlaps);
        const int id = Fixture::sendung(3, "2030-06-01T20:00:00", 3600, cSendung::Planned);
        // The other one lasts 3600 s, except "around it", which lasts three hours.
        const int length = QTest::currentDataTag() == QByteArray("around it") ? 10800 : 3600;
        Fixture::sendung(4, otherStart, length, otherStatus);
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        QCOMPARE(sendung.hasOverlappingRecording(), overlaps);
    }

    void overlapIsCachedUntilARecordingChanges()
    {
        const int id = Fixture::sendung(3, "2030-06-01T20:00:00", 3600, cSendung::Planned);
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        QVERIFY(!sendung.hasOverlappingRecording());
        Fixture::sendung(4, "2030-06-01T20:30:00", 3600, cSendung::Planned);
        // The new broadcast starts in the middle of this one, yet the answer from the first call
        // is kept. A row added with SQL announces nothing, so the object cannot know of it until
        // updateRecording is emitted.
        QVERIFY(!sendung.hasOverlappingRecording());
        Database::instance()->emitUpdateRecording();
        QVERIFY(sendung.hasOverlappingRecording());
    }

    // Its window over, it is recorded with the length its files hold (none here).
    void recordingRowWithoutPlayerLoadsAsRecorded()
    {
        // Two rows with the status Recording: the first has its ten minutes long behind it and is
        // unknown to the host, the second lies ahead and is reported as running. Only the first
        // may change when it is loaded.
        const int orphan = Fixture::sendung(3, "2020-01-01T10:00:00", 600, cSendung::Recording);
        const int running = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Recording);
        RecordingHostDouble host;
        host.running.insert(running);
        RecordingHost::setInstance(&host);
        QSignalSpy updates(Database::instance(), &Database::updateRecording);

        // Loading is what corrects the row. The new status and the length of 0 are written to the
        // table as well as to the object, and the change is announced once.
        cSendung* recorded = Database::instance()->getSendung(orphan);
        QVERIFY(recorded);
        QCOMPARE(recorded->getStatus(), int(cSendung::Recorded));
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id=?", {orphan}).toInt(),
                 int(cSendung::Recorded));
        QCOMPARE(Fixture::value("select dauer from pdb_sendungen where id=?", {orphan}).toInt(), 0);
        QCOMPARE(updates.count(), 1);

        cSendung* stillRecording = Database::instance()->getSendung(running);
        QCOMPARE(stillRecording->getStatus(), int(cSendung::Recording));
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id=?", {running}).toInt(),
                 int(cSendung::Recording));
    }

    // With true as second argument, getSendung() gives a new object on each call as long as the id
    // is not cached, and the caller owns it. Once a plain call has cached one, true returns that
    // shared object instead, so who owns the result depends on what was loaded before.
    void cacheAndNoCache()
    {
        const int id = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Planned);
        Database* db = Database::instance();
        std::unique_ptr<cSendung> own(db->getSendung(id, true));
        QVERIFY(own);
        std::unique_ptr<cSendung> second(db->getSendung(id, true));
        QVERIFY(second && second.get() != own.get());

        cSendung* cached = db->getSendung(id);
        QVERIFY(cached != own.get() && cached != second.get());
        QCOMPARE(db->getSendung(id), cached);
        QCOMPARE(db->getSendung(id, true), cached);
        QVERIFY(!db->getSendung(999999));

        // Returns how many entries were dropped: 1, then 0 as nothing is left. The object itself
        // is not deleted, so whoever drops it from the cache has to take it over, as the next
        // lines do.
        QCOMPARE(db->removeSendung(id), 1);
        QCOMPARE(db->removeSendung(id), 0);
        std::unique_ptr<cSendung> dropped(cached); // no longer reachable through the cache
        // The dropped object is still alive here, so a newly loaded one cannot have been given the
        // same address and the comparison really tells the two apart.
        QVERIFY(db->getSendung(id) != cached);
    }

    // An object loaded on a worker thread ends up in the shared cache, so it must belong to the
    // GUI thread, together with its recording settings. Otherwise its slots would be tied to a
    // thread that has finished.
    void workerThreadLoadsForTheGuiThread()
    {
        const int id = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Planned);
        ThreadWarningGuard guard;
        QSignalSpy refresh(Database::instance(), &Database::currentModelRefreshRequested);
        cSendung* loaded = nullptr;
        QThread* worker = QThread::create([&] {
            loaded = Database::instance()->getSendung(id);
            loaded->setSendungName("from the worker");
            loaded->save(true);
        });
        worker->start();
        // wait() blocks without running the event loop, so whatever the worker queued for this
        // thread has not been delivered when the checks below run. It also makes the worker's
        // write to loaded visible here.
        QVERIFY(worker->wait(10000));
        delete worker;
        QVERIFY(loaded);
        QCOMPARE(loaded->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(loaded->getRecordingSettings()->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(Database::instance()->getSendung(id), loaded);
        // The list refresh reaches the GUI thread queued.
        QCOMPARE(refresh.count(), 0);
        // This macro runs the event loop while it waits, which is what lets the queued signal
        // arrive.
        QTRY_COMPARE(refresh.count(), 1);
        // The record answers updateRecording() on the GUI thread.
        QVERIFY(!loaded->hasOverlappingRecording());
        // Starts five minutes into the ten-minute broadcast, so it overlaps; as long as no signal
        // is sent, the cached answer stays false.
        Fixture::sendung(4, "2030-01-01T10:05:00", 600, cSendung::Planned);
        QVERIFY(!loaded->hasOverlappingRecording());
        Database::instance()->emitUpdateRecording();
        QVERIFY(loaded->hasOverlappingRecording());
        QVERIFY2(ThreadWarningGuard::seen().isEmpty(),
                 qPrintable(ThreadWarningGuard::seen().join('\n')));
    }

    // The argument and the stored number run opposite ways: false stores 1 and true stores 0. The
    // table changes at once, without a call to save(), and the getter returns the number, not the
    // argument.
    void protection()
    {
        const int id = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Recorded);
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        QVERIFY(sendung.setGeschuetzt(false));
        QCOMPARE(Fixture::value("select geschuetzt from pdb_sendungen where id=?", {id}).toInt(),
                 1);
        QCOMPARE(sendung.getGeschuetzt(), 1);
        QVERIFY(sendung.setGeschuetzt(true));
        QCOMPARE(Fixture::value("select geschuetzt from pdb_sendungen where id=?", {id}).toInt(),
                 0);
        QCOMPARE(sendung.getGeschuetzt(), 0);
    }

    // The second file is never created. A listed file that is already gone must not stop the
    // deletion, or such a recording could never be removed.
    void removeDeletesFilesAndRows()
    {
        const QStringList paths = {writeFile(m_files.filePath("a_00.mp3")),
                                   m_files.filePath("already_gone_01.mp3")};
        const int id = recordedWithFiles(paths);
        cSendung* sendung = Database::instance()->getSendung(id);
        QSignalSpy refresh(Database::instance(), &Database::currentModelRefreshRequested);
        QVERIFY(sendung->remove());
        QVERIFY(!QFile::exists(paths.first()));
        QCOMPARE(rowsOf(id), 0);
        QCOMPARE(refresh.count(), 1);
        // remove() has already taken the object out of the cache, so there is no entry left to
        // drop. It does not delete the object, and the test does that itself.
        QCOMPARE(Database::instance()->removeSendung(id), 0);
        delete sendung;
    }

    // An empty file list counts as success, not as a failed deletion, and the rows still go.
    void removeWithoutFiles()
    {
        const int id = recordedWithFiles({});
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        QVERIFY(sendung.remove());
        QCOMPARE(rowsOf(id), 0);
    }

    // A file that cannot be deleted keeps the whole recording: its other files and rows stay.
    void removeKeepsTheRecordingWholeWhenAFileStays()
    {
        // The file that cannot be deleted comes first and an ordinary one second, so the test sees
        // whether the deletion carries on after the failure and loses the second file.
        const QString stays = undeletable(m_files.filePath("stays_00.mp3"));
        const QString kept = writeFile(m_files.filePath("kept_01.mp3"));
        const int id = recordedWithFiles({stays, kept});
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        QVERIFY(!sendung.remove());
        QVERIFY(QFile::exists(stays));
        QVERIFY(QFile::exists(kept));
        QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 1);
        // Both names must still be there in their old order, in the table and in the object, so
        // that the recording stays playable and the deletion can be tried again.
        QCOMPARE(Fixture::column("select dateiname from rel_sendungen_dateien where sendungen_id=? "
                                 "order by index_nr",
                                 {id}),
                 QVariantList({QVariant(stays), QVariant(kept)}));
        QCOMPARE(sendung.getDateien(), QStringList({stays, kept}));
        QCOMPARE(Fixture::count("pdb_recording_settings", "sendungen_id=?", {id}), 1);

        // The same failure with no other file beside it: all four rows have to stay.
        const int single = recordedWithFiles({undeletable(m_files.filePath("single_00.mp3"))});
        cSendung other;
        QVERIFY(other.loadById(single));
        QVERIFY(!other.remove());
        QCOMPARE(rowsOf(single), 4);
    }

    void removeStopsARunningRecordingFirst()
    {
        RecordingHostDouble host;
        RecordingHost::setInstance(&host);
        const QString file = writeFile(m_files.filePath("running_00.mp3"));
        const int id = recordedWithFiles({file});
        // Row and host have to agree that it is recording. As
        // recordingRowWithoutPlayerLoadsAsRecorded() shows, a row the host knows nothing about can
        // load as Recorded, and then there would be nothing to stop.
        Fixture::exec("update pdb_sendungen set status=3 where id=?", {id});
        host.running.insert(id);
        cSendung* sendung = Database::instance()->getSendung(id);
        QCOMPARE(sendung->getStatus(), int(cSendung::Recording));

        RecordingControl::instance()->addStopTimer(id);
        host.watchedFiles = {file};
        // The double ends the recording within the stop call, so the whole deletion is finished
        // when remove() returns, and it can report true. The watched file proves the order: it was
        // there at the stop and is gone afterwards.
        QVERIFY(sendung->remove());
        QCOMPARE(host.calls, QStringList({QString("stop %1").arg(id)}));
        QVERIFY(!Fixture::hasTimer(id));
        QVERIFY(host.filesExistedWhenStopped);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(rowsOf(id), 0);
    }

    // The call returns before the recording has ended: the files and rows go at its end, once
    // for every request made meanwhile.
    void removeOfARunningRecordingFinishesAtItsEnd()
    {
        const QString file = writeFile(m_files.filePath("busy_00.mp3"));
        const int id = recordedWithFiles({file});
        RecordingHostDouble host;
        host.running.insert(id);
        // From here on a stop only stays pending, which gives the test time to look at the state
        // between the request and the end.
        host.endsAtOnce = false;
        RecordingHost::setInstance(&host);
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        RecordingControl::instance()->addStopTimer(id);

        QList<bool> results;
        // The callback tells the outcome once the recording has ended. The false returned by the
        // second call below only means that nothing has been deleted yet, not that the deletion
        // failed.
        sendung.remove([&results](bool removed) { results.append(removed); });
        QVERIFY(!sendung.remove()); // asked again meanwhile: no second stop
        QVERIFY(results.isEmpty());
        QVERIFY(QFile::exists(file));
        QCOMPARE(rowsOf(id), 4);
        QCOMPARE(host.calls, QStringList({QString("stop %1").arg(id)}));
        // A recording that is going keeps no stop of its own.
        QVERIFY(!Fixture::hasTimer(id));

        // Ending the recording runs the rest of the deletion within this call, so the files, rows
        // and callback can be checked straight after it. The callback must have been called
        // exactly once, with true.
        host.endStopped();
        QCOMPARE(results, QList<bool>{true});
        QVERIFY(!QFile::exists(file));
        QCOMPARE(rowsOf(id), 0);
    }

    // The maintenance thread's deletion leaves a recording that runs alone: the engine stops
    // recordings on the application's thread only.
    void removeFromAnotherThreadKeepsARunningRecording()
    {
        const QString file = writeFile(m_files.filePath("elsewhere_00.mp3"));
        const int id = recordedWithFiles({file});
        RecordingHostDouble host;
        host.running.insert(id);
        RecordingHost::setInstance(&host);
        RecordingControl::instance()->addStopTimer(id);
        // Starts as true, so the false checked later can only have been written by the worker.
        bool removed = true;
        QThread* worker = QThread::create([&] {
            // Created inside the thread function, so the object belongs to the worker and is
            // destroyed there.
            cSendung sendung;
            removed = sendung.loadById(id) && sendung.remove();
        });
        worker->start();
        QVERIFY(worker->wait(10000));
        delete worker;
        QVERIFY(!removed);
        // The refusal has to come before anything is touched: no stop was sent, and the file, the
        // four rows and the stop timer are all still there.
        QVERIFY(host.calls.isEmpty());
        QVERIFY(QFile::exists(file));
        QCOMPARE(rowsOf(id), 4);
        QVERIFY(Fixture::hasTimer(id));
        // The refused deletion left the timer armed, so it is taken down here before the next
        // test.
        RecordingControl::instance()->removeTimer(id);
    }

    void destroyedHostUnregistersItself()
    {
        RecordingHostDouble kept;
        RecordingHost::setInstance(&kept);
        {
            // Never registered, so its destruction must leave the registered host alone. A
            // destructor that always cleared the instance would fail here.
            RecordingHostDouble replaced;
        }
        QCOMPARE(RecordingHost::instance(), &kept);
        {
            // Takes the place of the first host and is then destroyed while registered. The
            // instance becomes null; the earlier host does not come back, although it is still
            // alive.
            RecordingHostDouble registered;
            RecordingHost::setInstance(&registered);
        }
        QCOMPARE(RecordingHost::instance(), nullptr);
    }

    // A broadcast that is only planned has nothing to stop, so deleting it sends no call to the
    // host, but its start timer must go or it would fire for a broadcast that no longer exists.
    void plannedBroadcastLosesItsTimers()
    {
        RecordingHostDouble host;
        RecordingHost::setInstance(&host);
        const int id = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Planned);
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        RecordingControl::instance()->addStartTimer(id);
        QVERIFY(Fixture::hasTimer(id));
        QVERIFY(sendung.remove());
        QVERIFY(host.calls.isEmpty());
        QVERIFY(!Fixture::hasTimer(id));
    }

    // Planning stores, announces and arms a broadcast that has not ended; one that has ended
    // (or has no start) is refused and told, and nothing is stored or armed.
    void planningRefusesABroadcastThatHasEnded_data()
    {
        // The clock stands at 20:30:00 on 13 December 2026 and each broadcast lasts an hour. A
        // start at 19:30:00 ends at exactly 20:30:00 and is still accepted; one second earlier it
        // ended at 20:29:59 and is refused.
        QTest::addColumn<QString>("datum");
        QTest::addColumn<bool>("planned");
        QTest::newRow("to come") << "2026-12-13T21:00:00" << true;
        QTest::newRow("on air") << "2026-12-13T20:00:00" << true;
        QTest::newRow("ends now") << "2026-12-13T19:30:00" << true;
        QTest::newRow("ended a second ago") << "2026-12-13T19:29:59" << false;
        QTest::newRow("ended yesterday") << "2026-12-12T20:00:00" << false;
        QTest::newRow("no start") << "" << false;
    }
    void planningRefusesABroadcastThatHasEnded()
    {
        QFETCH(QString, datum);
        QFETCH(bool, planned);
        RecordingClock::setSource([] { return QDateTime(QDate(2026, 12, 13), QTime(20, 30)); });
        // A failed check returns from the function at once, so the clock is reset by a guard;
        // otherwise the fixed time would carry over into later tests.
        const auto clock = qScopeGuard([] { RecordingClock::setSource({}); });
        NoticeHostDouble notices;
        const int id = Fixture::sendung(3, datum, 3600, cSendung::Programme);
        cSendung* sendung = Database::instance()->getSendung(id);
        QVERIFY(sendung);
        // Created after the object is loaded, so only signals sent by plan() are counted.
        QSignalSpy announced(Database::instance(), &Database::updateRecording);
        QObject parent;

        // plan() returns whether the broadcast was accepted. Status, row, timer and signal must
        // all agree with that result, so a refusal may not leave one of them half done.
        QCOMPARE(sendung->plan(&parent), planned);
        const int stored = planned ? cSendung::Planned : cSendung::Programme;
        QCOMPARE(sendung->getStatus(), stored);
        QCOMPARE(Fixture::value("select status from pdb_sendungen where id = ?", {id}).toInt(),
                 stored);
        QCOMPARE(Fixture::hasTimer(id), planned);
        QCOMPARE(announced.isEmpty(), !planned);
        if (planned) {
            QVERIFY(notices.messages.isEmpty());
        } else {
            QCOMPARE(notices.titles(), QStringList({"TEXT_POPUP_TIMER_OVER_TITEL"}));
            QCOMPARE(notices.messages.first().text, QString("TEXT_POPUP_TIMER_OVER_TEXT"));
            // The notice must be shown over the widget or object that asked for the planning, so
            // the parent has to be passed on unchanged.
            QCOMPARE(notices.messages.first().parent, &parent);
        }
        // Clears the timer and the cache entry of this data row so that neither carries over into
        // the next. For the refused rows no timer was set, and the call changes nothing.
        RecordingControl::instance()->removeTimer(id);
        Database::instance()->removeSendung(id);
    }

    void filesAndTheirTitles()
    {
        cSendung sendung;
        sendung.setSendungName("Hand made");
        // Adding a file needs an id to store it under, so a broadcast that was never saved is
        // saved first; the id is checked for that reason.
        sendung.addDatei("/rec/first.mp3");
        QVERIFY(sendung.getId() > 0);
        // The index of a file comes from the part set here and is not counted up by addDatei().
        // The first file was stored under 0.
        sendung.setFilePart(1);
        sendung.addDatei("/rec/second.mp3");
        QCOMPARE(Fixture::column("select index_nr from rel_sendungen_dateien where sendungen_id=? "
                                 "order by index_nr",
                                 {sendung.getId()}),
                 QVariantList({0, 1}));

        // Replaces the two files added before instead of adding to them, and keeps the order
        // given: b, a, c, not sorted by name.
        sendung.setDateien({"/rec/b.mp3", "/rec/a.mp3", "/rec/c.mp3"});
        QCOMPARE(sendung.getDateien(), QStringList({"/rec/b.mp3", "/rec/a.mp3", "/rec/c.mp3"}));
        // Without a preview title the broadcast's name, numbered by file.
        QCOMPARE(sendung.getInfoLines(),
                 QStringList({"Hand made 1/3", "Hand made 2/3", "Hand made 3/3"}));

        // A series part: the preview title with its part number.
        sendung.setSendungId(5);
        sendung.setVorschauId(6);
        sendung.setVorschauDarstellungsart(0);
        sendung.setInhaltHeadline("Hoerspiel");
        sendung.setVorschauAnzahlTeile(4);
        // The current part counts from 0, so 0 of 4 is shown as 1/4. With a preview title the
        // numbers are those of the series part, not of the file, as the single file shows.
        sendung.setVorschauAktuellerTeil(0);
        sendung.setDateien({"/rec/only.mp3"});
        QCOMPARE(sendung.getInfoLines(), QStringList({"Hoerspiel 1/4"}));
    }

    // A preview title needs a series id and a preview id that are both not 0. Modes 1 and 3 then
    // give the headline, 2 the performer and 4 nothing. Without a preview title, a broadcast with
    // a series id is shown with its station, channel and quoted name, and one without is shown by
    // its name alone.
    void titles_data()
    {
        QTest::addColumn<int>("seriesId");
        QTest::addColumn<int>("previewId");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("previewTitle");
        QTest::addColumn<QString>("displayTitle");
        QTest::newRow("hand made") << 0 << 3 << 0 << ""
                                   << "Name";
        QTest::newRow("headline") << 1 << 3 << 1 << "Headline"
                                  << "Headline";
        QTest::newRow("performer") << 1 << 3 << 2 << "Performer"
                                   << "Performer";
        QTest::newRow("mode 3") << 1 << 3 << 3 << "Headline"
                                << "Headline";
        QTest::newRow("unknown mode") << 1 << 3 << 4 << ""
                                      << "Radio Titel - Abend \"Name\"";
        QTest::newRow("no preview") << 1 << 0 << 1 << ""
                                    << "Radio Titel - Abend \"Name\"";
    }

    void titles()
    {
        QFETCH(int, seriesId);
        QFETCH(int, previewId);
        QFETCH(int, mode);
        QFETCH(QString, previewTitle);
        QFETCH(QString, displayTitle);
        // Runs once for each data row, while these tables keep their content, so the station and
        // channel are created for the first row only.
        if (Fixture::count("rdb_channels", "id=90") == 0) {
            Fixture::station(90, "Radio Titel");
            Fixture::channel(90, 90, "Abend");
        }
        cSendung sendung;
        sendung.setChannelId(90);
        sendung.setSendungName("Name");
        sendung.setSendungId(seriesId);
        sendung.setVorschauId(previewId);
        sendung.setVorschauDarstellungsart(mode);
        sendung.setInhaltHeadline("Headline");
        sendung.setInhaltInterpret("Performer");
        QCOMPARE(sendung.getVorschauTitel(), previewTitle);
        QCOMPARE(sendung.getDisplayTitle(), displayTitle);
        sendung.setChannelId(91); // no such channel
        // With an unknown channel there is no station text to put in front, so only the name is
        // left. Rows with a preview title are skipped because their title does not use the
        // channel.
        if (previewTitle.isEmpty())
            QCOMPARE(sendung.getDisplayTitle(), QString("Name"));
    }

    void genreNameAndPictures()
    {
        Fixture::exec("insert into define_sendung_genre (id,name) values (21,'Krimi')");
        // Links genre 21 to main genre 2. The placeholder picture is chosen by the main genre,
        // which is why the name expected below contains 2 and not 21.
        Fixture::exec("insert into relation_sendung_genre_genre values (21,2)");
        QVERIFY(
            Database::instance()->setSysVal("SendungLogoBaseUrl", "http://pics.example/", true));
        cSendung sendung;
        // Without a genre there are fixed substitutes for both picture and name, not empty text.
        QCOMPARE(sendung.getLogoDefault(), QString("DEF_IMAGE_NO_GENRE"));
        QCOMPARE(sendung.getGenreName(), QString("TEXT_GENRE_UNBEKANNT"));
        sendung.setGenre(21);
        QCOMPARE(sendung.getGenreName(), QString("Krimi"));
        QCOMPARE(sendung.getMainGenreId(), 2);
        QCOMPARE(sendung.getLogoDefault(),
                 QString("http://service.test.invalid/bilder/platzhalter_sendung_id2_60.gif"));
        // Without a picture of its own the broadcast uses the placeholder. As soon as one is set,
        // its name is appended to the base address stored above.
        QCOMPARE(sendung.getLogoUrl(), sendung.getLogoDefault());
        sendung.setBild("krimi.jpg");
        QCOMPARE(sendung.getLogoUrl(), QString("http://pics.example/krimi.jpg"));
    }

    void followUpsFromAListRow()
    {
        const int first = Fixture::sendung(3, "2030-01-01T10:00:00", 600, cSendung::Planned);
        const int second = Fixture::sendung(3, "2030-01-08T10:00:00", 600, cSendung::Planned);
        QStandardItemModel model;
        auto* item = new QStandardItem("row"); // owned by the model
        // A list row carries the ids of its broadcasts under Qt::UserRole. The middle id has no
        // row in the table and must be left out of the result.
        item->setData(QVariantList({first, 424242, second}), Qt::UserRole);
        model.appendRow(item);
        cSendung sendung;
        const QList<cSendung*> folgen = sendung.getFolgen(model.index(0, 0));
        QCOMPARE(folgen.size(), 2);
        // The entries are the shared objects from the cache, so a caller must not delete them.
        QCOMPARE(folgen.at(0), Database::instance()->getSendung(first));
        QCOMPARE(folgen.at(1), Database::instance()->getSendung(second));
        // The position counts the broadcasts found, not the ids listed: 1 is the second one
        // although its id stands third. Positions outside the result, here 2 and -1, give null.
        QCOMPARE(sendung.getFolge(model.index(0, 0), 1), folgen.at(1));
        QVERIFY(!sendung.getFolge(model.index(0, 0), 2));
        QVERIFY(!sendung.getFolge(model.index(0, 0), -1));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// has to be included below, after the class.
QL_TEST_MAIN(TestSendung)
#include "tst_sendung.moc"
