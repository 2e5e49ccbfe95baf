/*
 * Runs the podcast merge, the podcast record and the delete/protect action against a real database
 * that is opened once for the whole run. Tests seed rows with plain SQL, call the code under test,
 * then compare rows, files on disk and the popups caught by a screen double. The tables and the
 * screen double are cleared before each test, so no test may rely on rows left by another. Objects
 * handed to the merge stay with the test, which deletes them. Actions that delete themselves are
 * watched through guarded pointers after their deferred deletion has been forced.
 */
#include "catalogfixture.h"
#include "deletesendung.h"
#include "noticehostdouble.h"
#include "podcast.h"
#include "podcastfolge.h"
#include "recordinghost.h"
#include "sendung.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <memory>

namespace
{
const QStringList kPodcastTables = {"pdb_podcasts", "pdb_podcast_folgen", "relation_podcast_genre"};

// Builds a podcast as a feed would deliver it, with every field but the logo filled. The caller
// owns the result. The genres are ids in one comma-separated text, and the default leaves the
// podcast without any.
cPodcast* feedPodcast(int id, const QString& titel, const QString& genres = QString())
{
    auto* podcast = new cPodcast;
    podcast->setId(id);
    podcast->setUrl(QString("http://feeds.test/%1").arg(id));
    podcast->setTitel(titel);
    podcast->setDescription("Beschreibung");
    podcast->setHomepage("http://home.test/");
    podcast->setChannelId(3);
    podcast->setSpracheId(2);
    podcast->setCreationTime("20240101120000");
    podcast->setAutor("Autorin");
    podcast->setGenreIds(genres);
    return podcast;
}

// Builds a delivered episode that the caller owns. File path and heard flag are left unset, which
// a later test reads back from the stored row as NULL.
cPodcastFolge* feedFolge(int podcastId, const QString& url)
{
    auto* folge = new cPodcastFolge;
    folge->setPodcastId(podcastId);
    folge->setTitel("Folge " + url);
    folge->setDatum("20240102");
    folge->setEnclosureUrl(url);
    folge->setEnclosureSize(4096);
    folge->setEnclosureMimeType("audio/mpeg");
    return folge;
}

// Stores a podcast without going through the merge. Every row gets the same url whatever its id,
// and the unsubscribing test uses that url to add the feed again.
void storePodcast(int id, int status, int ratingSum = 0, int ratingCount = 0)
{
    Fixture::exec("insert into pdb_podcasts (id,titel,url,podcast_status,ratingsum,ratingcount) "
                  "values (?,'Stored','http://feeds.test/stored',?,?,?)",
                  {id, status, ratingSum, ratingCount});
}

// Stores an episode directly. An omitted path or heard flag is bound as NULL, which is a different
// case from the empty path "" that one test passes. The heard flag is given as the text "true" or
// "false".
void storeFolge(int podcastId, const QString& url, const QVariant& path = QVariant(),
                const QVariant& heard = QVariant())
{
    Fixture::exec("insert into pdb_podcast_folgen (podcast_id,enclosure_url,datei_pfad,"
                  "schon_gehoert,datum) values (?,?,?,?,'20240101')",
                  {podcastId, url, path, heard});
}

// Sorts by rowid, so a comparison checks the order in which the episodes were stored as well as
// which ones are left.
QStringList urlsOf(int podcastId)
{
    QStringList urls;
    for (const QVariant& url :
         Fixture::column("select enclosure_url from pdb_podcast_folgen where podcast_id=? order "
                         "by rowid",
                         {podcastId}))
        urls.append(url.toString());
    return urls;
}

using Fixture::writeFile;

// Plays a host with at most one running recording, where 0 means none. It stops at once, inside
// the call, so a test needs no event loop to see what follows the stop.
class RecordingHostDouble : public RecordingHost
{
public:
    QStringList calls;
    // Has to be noted during the stop: afterwards the file is gone whether it was deleted before
    // or after it.
    bool filesExistedWhenStopped = false;
    QString watched;
    int running = 0;

    bool isRecording(int id) const override { return id == running; }
    void stopRecording(int id, std::function<void()> stopped) override
    {
        calls.append(QString("stop %1").arg(id));
        // The file is looked up and the running id reset before the callback, because the callback
        // is where the caller may go on to delete files or ask again whether the recording runs.
        filesExistedWhenStopped = QFile::exists(watched);
        running = 0;
        stopped();
    }
    void startRecording(cSendung*) override {}
    bool endRecording(int) override { return false; }
    void cancelRecording(int) override {}
};
} // namespace

class TestPodcastMerge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }
    void init()
    {
        // Runs before every data row too, so each row of a table-driven test starts with empty
        // tables.
        Fixture::clear(kPodcastTables + Fixture::kGuideTables +
                       QStringList{"rel_sendungen_dateien"});
        m_screen.clear();
    }

    void podcastListInsertsThenUpdates()
    {
        Database* db = Database::instance();
        // The episodes are there before their podcast, so the episode count tells the two paths
        // apart: a first insert stores 0, the later update counts the rows and stores 2.
        storeFolge(7, "http://m.test/1.mp3");
        storeFolge(7, "http://m.test/2.mp3");
        // The title carries tags and an entity that must be gone once stored, and the genre text
        // has an empty part: "4,,5" must give the two relations 4 and 5, not a third one.
        QList<cPodcast*> first{feedPodcast(7, "<b>Erste</b> &amp; Show", "4,,5")};
        QVERIFY(db->writePodcasts(first, QString()));
        QSqlQuery row = Fixture::exec("select titel,podcast_status,ratingsum,ratingcount,"
                                      "folgen_count,logo from pdb_podcasts where id=7");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("Erste & Show"));
        QCOMPARE(row.value(1).toInt(), 0);
        QCOMPARE(row.value(4).toInt(), 0);
        // A feed without a logo gets this placeholder, which the second write replaces with a real
        // address.
        QCOMPARE(row.value(5).toString(), QString("DEF_IMAGE_NO_GENRE"));
        QCOMPARE(Fixture::column("select genre_id from relation_podcast_genre where podcast_id=7 "
                                 "order by genre_id"),
                 (QVariantList{4, 5}));

        // Subscription and ratings are set here to values the feed objects do not carry. The
        // second write must update the row around them, not replace it with defaults.
        Fixture::exec("update pdb_podcasts set podcast_status=1,ratingsum=3,ratingcount=11");
        // This delivery names no genres, so the relations 4 and 5 from the first write must
        // disappear.
        QList<cPodcast*> second{feedPodcast(7, "Zweite")};
        second.first()->setLogo("http://img.test/7.png");
        QVERIFY(db->writePodcasts(second, QString()));
        row = Fixture::exec("select titel,podcast_status,ratingsum,ratingcount,folgen_count,"
                            "logo,autor,url from pdb_podcasts where id=7");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("Zweite"));
        QCOMPARE(row.value(1).toInt(), 1);
        QCOMPARE(row.value(2).toInt(), 3);
        QCOMPARE(row.value(3).toInt(), 11);
        QCOMPARE(row.value(4).toInt(), 2);
        QCOMPARE(row.value(5).toString(), QString("http://img.test/7.png"));
        QCOMPARE(Fixture::count("relation_podcast_genre"), 0);
        qDeleteAll(first);
        qDeleteAll(second);
    }

    void deletedPodcasts_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QVariantList>("left");
        QTest::newRow("empty text") << "" << QVariantList{7, 8, 9};
        QTest::newRow("one id") << "8" << QVariantList{7, 9};
        QTest::newRow("several ids") << "7,9" << QVariantList{8};
        // Traced: 100 matches no row, the two empty parts are skipped and 8 is deleted, which
        // leaves 7 and 9.
        QTest::newRow("unknown and empty parts") << "100,,8," << QVariantList{7, 9};
    }

    void deletedPodcasts()
    {
        QFETCH(QString, deleted);
        QFETCH(QVariantList, left);
        for (int id : {7, 8, 9})
            storePodcast(id, 0);
        // With no podcasts delivered, only the text of deleted ids can change the table.
        QVERIFY(Database::instance()->writePodcasts({}, deleted));
        QCOMPARE(Fixture::column("select id from pdb_podcasts order by id"), left);
    }

    // Status 0 is an unsubscribed podcast and 1 a subscribed one. One batch serves both, and the
    // merge must treat their episodes differently.
    void episodesOfUnsubscribedAndSubscribedPodcasts()
    {
        storePodcast(1, 0);
        storePodcast(2, 1);
        storeFolge(1, "http://m.test/1-old.mp3", QVariant(), "false");
        storeFolge(1, "http://m.test/1-kept.mp3", "/p/kept.mp3", "false");
        storeFolge(2, "http://m.test/2-old.mp3", QVariant(), "false");
        // Fetched before the merge on purpose: the same object is asked again at the end, and its
        // first answer, true, must not stick.
        cPodcast* cached = Database::instance()->getPodcast(2);
        QVERIFY(cached);
        QVERIFY(cached->hasUnheardEpisodes());

        // The podcasts alternate and 2-a comes twice. For podcast 1 the last in list order is 1-c,
        // so 1-a and 1-b must not remain; for podcast 2 the repeated address must give one row.
        QList<cPodcastFolge*> list{
            feedFolge(1, "http://m.test/1-a.mp3"), feedFolge(2, "http://m.test/2-a.mp3"),
            feedFolge(1, "http://m.test/1-b.mp3"), feedFolge(2, "http://m.test/2-a.mp3"),
            feedFolge(1, "http://m.test/1-c.mp3")};
        QVERIFY(Database::instance()->writePodcastFolgen(list));
        qDeleteAll(list);

        // Unsubscribed: the downloaded episode and the last one delivered stay, all heard.
        QCOMPARE(urlsOf(1), (QStringList{"http://m.test/1-kept.mp3", "http://m.test/1-c.mp3"}));
        // The merge marks episodes with the number 1. The text "true" would read as 0 here and
        // fail.
        QCOMPARE(Fixture::value("select schon_gehoert from pdb_podcast_folgen where "
                                "enclosure_url='http://m.test/1-kept.mp3'")
                     .toInt(),
                 1);
        // Subscribed: every episode once, stored ones untouched.
        QCOMPARE(urlsOf(2), (QStringList{"http://m.test/2-old.mp3", "http://m.test/2-a.mp3"}));
        QSqlQuery row = Fixture::exec("select titel,datum,enclosure_size,enclosure_mime_type,"
                                      "datei_pfad,schon_gehoert from pdb_podcast_folgen where "
                                      "enclosure_url='http://m.test/2-a.mp3'");
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QString("Folge http://m.test/2-a.mp3"));
        QCOMPARE(row.value(1).toString(), QString("20240102"));
        QCOMPARE(row.value(2).toInt(), 4096);
        QCOMPARE(row.value(3).toString(), QString("audio/mpeg"));
        QVERIFY(row.value(4).isNull());
        QVERIFY(row.value(5).isNull());

        // The cached podcast counts again: NULL counts as heard, the stored "false" does not.
        Fixture::exec("update pdb_podcast_folgen set schon_gehoert='true' where podcast_id=2");
        QVERIFY(!cached->hasUnheardEpisodes());
    }

    // The marking must not depend on which podcasts occur in the batch. The episode stays although
    // it has no file, unlike 1-old in the test above, because nothing newer was delivered for its
    // podcast.
    void emptyEpisodeBatchStillMarksHeard()
    {
        storePodcast(1, 0);
        storeFolge(1, "http://m.test/a.mp3", QVariant(), "false");
        QVERIFY(Database::instance()->writePodcastFolgen({}));
        QCOMPARE(Fixture::value("select schon_gehoert from pdb_podcast_folgen").toInt(), 1);
    }

    void recordOperations()
    {
        storePodcast(4, 1, 2, 7);
        Fixture::exec("insert into define_podcast_genre (id,name) values (1,'Talk'),(2,'Musik')");
        Fixture::exec("insert into relation_podcast_genre values (4,1),(4,2)");
        storeFolge(4, "http://m.test/older.mp3", QVariant(), "false");
        Fixture::exec("insert into pdb_podcast_folgen (podcast_id,enclosure_url,titel,datei_pfad,"
                      "schon_gehoert,datum) values (4,'http://m.test/newer.mp3','Neu','/p/n.mp3',"
                      "'false','20240301')");
        cPodcast podcast;
        // An unknown id makes the load fail, and the same object can still load an existing
        // podcast afterwards.
        QVERIFY(!podcast.load(12345));
        QVERIFY(podcast.load(4));
        QCOMPARE(podcast.getGenreNames(), QString("Talk | Musik"));

        // The row starts at 2/7 and ends at 3/12, which is a single vote of 5: ratingsum counts
        // the votes and ratingcount adds up their points. The second call reports success but adds
        // nothing.
        QVERIFY(podcast.rate(5));
        QVERIFY(podcast.rate(1));
        QCOMPARE(Fixture::value("select ratingsum||'/'||ratingcount from pdb_podcasts where id=4")
                     .toString(),
                 QString("3/12"));
        // The loaded object must follow the row without being loaded again.
        QCOMPARE(podcast.getRatingSum(), 3);
        QCOMPARE(podcast.getRatingCount(), 12);

        podcast.loadFolgen();
        // The episode of 20240301 comes before that of 20240101. A downloaded episode is played
        // from its path, one without a path from its address. The titles follow the same order,
        // and a NULL title becomes an empty text.
        QCOMPARE(podcast.buildPlayList(), (QStringList{"/p/n.mp3", "http://m.test/older.mp3"}));
        QCOMPARE(podcast.getPlayListTitles(), (QStringList{"Neu", ""}));
        QVERIFY(podcast.hasUnheardEpisodes());
        podcast.setFolgeGehoert(0);
        podcast.setFolgeGehoert(1);
        // Two episodes are loaded, so index 2 lies just past the end and must change nothing.
        podcast.setFolgeGehoert(2);
        QVERIFY(!podcast.hasUnheardEpisodes());
        // Marking by index stores the text 'true' where the merge stores 1, so code reading this
        // column meets both forms.
        QCOMPARE(Fixture::count("pdb_podcast_folgen", "schon_gehoert='true'"), 2);
    }

    void unsubscribing_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("popup");
        QTest::newRow("catalogue podcast, files go")
            << 1 << 5 << "TEXT_POPUP_PODABO_OFF_DELETE_OK_TITEL";
        QTest::newRow("catalogue podcast, files stay")
            << 0 << 5 << "TEXT_POPUP_PODABO_OFF_KEEP_OK_TITEL";
        QTest::newRow("own podcast, files go")
            << 1 << 1000003 << "TEXT_POPUP_PODABO_OFF_DELETE_OK_TITEL";
    }

    // Unsubscribing asks whether the downloaded files should go as well. Answer 1 deletes them and
    // 0 keeps them; the subscription ends either way.
    void unsubscribing()
    {
        QFETCH(int, answer);
        QFETCH(int, id);
        QFETCH(QString, popup);
        QTemporaryDir dir;
        const QString file = writeFile(dir.path() + "/a.mp3");
        storePodcast(id, 1);
        storeFolge(id, "http://m.test/a.mp3", file, "false");
        // An episode with an empty path takes part too, and must not disturb the handling of the
        // one that has a file.
        storeFolge(id, "http://m.test/b.mp3", "", "false");
        cPodcast podcast;
        QVERIFY(podcast.load(id));
        podcast.loadFolgen();

        // The answer has to be in place before the call, since the question is asked and answered
        // within it.
        m_screen.answer = answer;
        podcast.ToggleAbo();
        QCOMPARE(m_screen.questions, QStringList{"TEXT_POPUP_PODABO_OFF_DELETE_TITEL"});
        QCOMPARE(m_screen.answerTexts, QStringList{"1 TEXT_POPUP_JA, 0 TEXT_POPUP_NEIN"});
        QCOMPARE(m_screen.titles(), QStringList{popup});
        QCOMPARE(podcast.getPodcastStatus(), 0);
        QCOMPARE(QFile::exists(file), answer != 1);
        // A podcast with an id above this base loses its row and its episodes, while a catalogue
        // podcast keeps its row with status 0.
        if (id > cPodcast::kOwnIdBase) {
            QCOMPARE(Fixture::count("pdb_podcasts"), 0);
            QCOMPARE(Fixture::count("pdb_podcast_folgen"), 0);
            // The same feed added again comes with its episodes.
            cPodcast again;
            // Uses the address and the episode just removed, so anything still remembered about
            // them would keep the episode from being stored. The new id is read only after
            // parsing, as this object was never loaded or given one.
            again.setUrl("http://feeds.test/stored");
            QVERIFY(again.parseFeed("<rss><channel><title>Again</title><item><enclosure "
                                    "url=\"http://m.test/a.mp3\"/></item></channel></rss>"));
            QCOMPARE(Fixture::count("pdb_podcast_folgen", "podcast_id=?", {again.getId()}), 1);
            return;
        }
        QCOMPARE(Fixture::value("select podcast_status from pdb_podcasts where id=?", {id}).toInt(),
                 0);
        // The stored path must match the disk: emptied when the file was deleted, unchanged when
        // it was kept. A NULL path and an empty one both pass this comparison.
        QCOMPARE(Fixture::value("select datei_pfad from pdb_podcast_folgen where "
                                "enclosure_url='http://m.test/a.mp3'")
                     .toString(),
                 answer == 1 ? QString() : file);
    }

    void subscribingStoresAndRefreshes()
    {
        storePodcast(6, 0);
        cPodcast podcast;
        QVERIFY(podcast.load(6));
        // Attached before the call so that every failure is counted. The wait below accepts only a
        // signal that arrives after it begins, so the failure has to come through the event loop,
        // not from inside ToggleAbo.
        QSignalSpy failed(&podcast, &cPodcast::podcastsFaild);
        podcast.ToggleAbo();
        QCOMPARE(m_screen.titles(), QStringList{"TEXT_POPUP_PODABO_OK_TITEL"});
        QCOMPARE(Fixture::value("select podcast_status from pdb_podcasts where id=6").toInt(), 1);
        // No transfer is installed in this test program: the refresh fails, once.
        QVERIFY(failed.wait(2000));
        QTest::qWait(50); // nothing happens: no second failure
        QCOMPARE(failed.count(), 1);
    }

    void deleteAction()
    {
        QTemporaryDir dir;
        const int id = Fixture::sendung(3, "2024-01-01T10:00:00", 60, cSendung::Recorded);
        Fixture::file(id, writeFile(dir.path() + "/rec.mp3"), 0);
        QObject parent;

        // Without a broadcast both operations do nothing: no popup, and no deletion of the action
        // itself, which is why the test deletes it by hand.
        QPointer<deleteSendung> idle = new deleteSendung(nullptr, &parent);
        idle->DoDelete();
        idle->DoSchuetzen(false);
        // An object released with deleteLater goes only when its deferred event is handled.
        // Sending these events here makes the guarded pointer show at once whether the action
        // asked for its own deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(idle);
        QVERIFY(m_screen.messages.isEmpty());
        delete idle;

        QPointer<deleteSendung> action =
            new deleteSendung(Database::instance()->getSendung(id), &parent);
        action->DoDelete();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!action);
        QCOMPARE(m_screen.titles(), QStringList{"TEXT_POPUP_DELETE_OK_TITEL"});
        // The popup belongs to the action's parent, because the action itself is gone by now.
        QCOMPARE(m_screen.messages.first().parent, &parent);
        // Kind 0 is the popup of a success; the failing deletion below shows kind 1.
        QCOMPARE(m_screen.messages.first().kind, 0);
        QVERIFY(!QFile::exists(dir.path() + "/rec.mp3"));
        QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 0);
    }

    void deleteActionFailsOnAFileThatStays()
    {
        QTemporaryDir dir;
        // A folder with something in it stands for a file that cannot be removed. This fails
        // whatever rights the test runs with, which a write-protected file would not ensure.
        const QString folder = dir.path() + "/folder";
        QDir().mkpath(folder);
        writeFile(folder + "/inside");
        const int id = Fixture::sendung(3, "2024-01-01T10:00:00", 60, cSendung::Recorded);
        Fixture::file(id, folder, 0);
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        (new deleteSendung(&sendung, nullptr))->DoDelete();
        QCOMPARE(m_screen.titles(), QStringList{"TEXT_POPUP_DELETE_FAIL_TITEL"});
        QCOMPARE(m_screen.messages.first().kind, 1);
        // The row must outlive the failed deletion, or nothing would refer to what is still on the
        // disk.
        QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 1);
    }

    void deleteStopsARecordingBeforeItsFilesGo()
    {
        QTemporaryDir dir;
        const QString file = writeFile(dir.path() + "/running.mp3");
        const int id = Fixture::sendung(3, "2024-01-01T10:00:00", 60, cSendung::Recording);
        Fixture::file(id, file, 0);
        RecordingHostDouble host;
        host.watched = file;
        // The host must report this recording as running before the broadcast is loaded, since a
        // recording row that no host is recording is closed on load.
        host.running = id;
        RecordingHost::setInstance(&host);
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        // Gives the broadcast a pending stop, which has to disappear along with it.
        RecordingControl::instance()->addStopTimer(id);
        (new deleteSendung(&sendung, nullptr))->DoDelete();
        // The host lives on this function's stack and a failed check returns at once, so it is
        // taken out before the checks that follow.
        RecordingHost::setInstance(nullptr);
        QCOMPARE(host.calls, (QStringList{QString("stop %1").arg(id)}));
        QVERIFY(!Fixture::hasTimer(id));
        // Proves the order: the file was still there when the stop was requested, and it is gone
        // afterwards.
        QVERIFY(host.filesExistedWhenStopped);
        QVERIFY(!QFile::exists(file));
        QCOMPARE(m_screen.titles(), QStringList{"TEXT_POPUP_DELETE_OK_TITEL"});
    }

    void protectAction_data()
    {
        // The state before the action, which then turns it round: true ends with 0 stored and
        // false with 1, unless the update is refused and the old 0 stays.
        QTest::addColumn<bool>("protectedNow");
        QTest::addColumn<bool>("updateFails");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("popup");
        QTest::newRow("unprotect") << true << false << 0 << "TEXT_POPUP_PROTECT_OFF_TITEL";
        QTest::newRow("protect") << false << false << 1 << "TEXT_POPUP_PROTECT_ON_TITEL";
        QTest::newRow("update fails") << false << true << 0 << "TEXT_POPUP_PROTECT_FAIL_TITEL";
    }

    void protectAction()
    {
        QFETCH(bool, protectedNow);
        QFETCH(bool, updateFails);
        QFETCH(int, stored);
        QFETCH(QString, popup);
        const int id = Fixture::sendung(3, "2024-01-01T10:00:00", 60, cSendung::Recorded);
        Fixture::exec("update pdb_sendungen set geschuetzt=? where id=?",
                      {protectedNow ? 1 : 0, id});
        if (updateFails) {
            Fixture::exec("update pdb_sendungen set geschuetzt=0 where id=?", {id});
            // Makes SQLite refuse every update of a broadcast, so the action's own write fails
            // while reading still works.
            Fixture::exec("create temp trigger refuse before update on pdb_sendungen begin select "
                          "raise(abort,'refused'); end");
        }
        cSendung sendung;
        QVERIFY(sendung.loadById(id));
        QPointer<deleteSendung> action = new deleteSendung(&sendung, nullptr);
        action->DoSchuetzen(protectedNow);
        // Dropped before any check can leave the function, because the trigger would otherwise
        // refuse updates in later tests that share the connection.
        if (updateFails)
            Fixture::exec("drop trigger refuse");
        // The action releases itself after a refused update as well as after a successful one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!action);
        QCOMPARE(m_screen.titles(), QStringList{popup});
        QCOMPARE(Fixture::value("select geschuetzt from pdb_sendungen where id=?", {id}).toInt(),
                 stored);
    }

private:
    // Shared by all tests: it collects questions and popups, and supplies the answer a test has
    // set.
    NoticeHostDouble m_screen;
};

QL_TEST_GUI_MAIN(TestPodcastMerge)
#include "tst_podcastmerge.moc"
