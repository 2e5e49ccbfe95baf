/*
 * Pins down the paths and display texts that cSendung builds for a recording. A broadcast is
 * either loaded from a freshly inserted row or filled through its setters, then asked for its
 * detail text, its file base or, through CreateFileName(), a full path. That last call also
 * touches the disk and registers the path in rel_sendungen_dateien, so the tests look at the
 * folder and the table too. The station, channel and genre rows are shared by the whole run, while
 * broadcasts, orders, file rows and the recordings folder start afresh for each test.
 */
#include "catalogfixture.h"
#include "channel.h"
#include "database.h"
#include "folders.h"
#include "sendung.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

using namespace Fixture;

namespace
{
QString recordingsRoot()
{
    return TestEnvironment::root() + "/recordings/";
}

// A broadcast of channel 1 loaded from its row.
std::unique_ptr<cSendung> load(int id)
{
    auto sendung = std::make_unique<cSendung>();
    // The move is required: the other branch is nullptr, so the conditional builds a new
    // unique_ptr, which cannot be copied from a named one. A null result means that loadById()
    // failed.
    return sendung->loadById(id) ? std::move(sendung) : nullptr;
}

// Stores one part of a series together with its order and the link between them, and returns the
// broadcast's id. The order reuses that id as its own key, so a single number connects all three
// rows; this relies on init() having emptied the order table.
int seriesPart(int parts, int part)
{
    QSqlQuery row = exec(
        "insert into pdb_sendungen (channel_id,sendung_id,vorschau_id,genre,datum,dauer,"
        "sendung_name,vorschau_anzahlteile,vorschau_aktuellerteil,vorschau_darstellungsart,"
        "inhalt_headline,status) values (1,500,7,3,'2026-05-01T20:00:00',3600,'Hörspiel',?,?,0,"
        "'Der Krimi',1)",
        {parts, part});
    const int id = row.lastInsertId().toInt();
    exec("insert into pdb_periodical_recording (id,sendungen_id,eintrag_typ,sendung_id) values "
         "(?,?,2,500)",
         {id, id});
    exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) values (?,?)",
         {id, id});
    return id;
}
} // namespace

class TestFileNames : public QObject
{
    Q_OBJECT

    cChannel* m_channel = nullptr;

private Q_SLOTS:
    // These rows are written once because init() leaves their tables alone. Genre 3 is the source
    // of the "Krimi" that ends many expected names.
    void initTestCase()
    {
        station(1, "Station");
        channel(1, 1, "Kanal");
        exec("insert into define_sendung_genre (id,name) values (3,'Krimi')");
        m_channel = Database::instance()->getChannel(1);
        QVERIFY(m_channel);
    }

    void init()
    {
        QDir(recordingsRoot()).removeRecursively();
        // Set again before each test because unusableFolderFallsBackOnce() points the setting
        // elsewhere.
        QVERIFY(Database::instance()->setSysVal("AUFNAHME_ORDNER", recordingsRoot(), false));
        clear({"pdb_sendungen", "rel_sendungen_dateien", "pdb_periodical_recording",
               "pdb_group_recording"});
    }

    // The part number is padded to at least two digits and never cut: 9 becomes _09, 123 stays
    // _123.
    void partSuffixes_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("0") << 0 << "_00.mp3";
        QTest::newRow("9") << 9 << "_09.mp3";
        QTest::newRow("10") << 10 << "_10.mp3";
        QTest::newRow("123") << 123 << "_123.mp3";
    }

    void partSuffixes()
    {
        QFETCH(int, part);
        QFETCH(QString, suffix);
        auto broadcast = load(Fixture::sendung(1, "2026-05-01T20:00:00", 3600, 1, "Nachrichten"));
        QVERIFY(broadcast);
        broadcast->setFilePart(part);
        const QString path = broadcast->CreateFileName(m_channel);
        QCOMPARE(path, recordingsRoot() + "Nachrichten(Station - Kanal)" + suffix);
        QVERIFY(!QFile::exists(path)); // probed, not left behind
        // The registration holds the full path and the part number as a plain integer, without the
        // padding.
        QCOMPARE(count("rel_sendungen_dateien", "dateiname=? and index_nr=?", {path, part}), 1);
    }

    void existingFileTakesNextNumber()
    {
        auto broadcast = load(Fixture::sendung(1, "2026-05-01T20:00:00", 3600, 1, "Nachrichten"));
        QVERIFY(QDir().mkpath(recordingsRoot()));
        // An empty file is enough to occupy the name; its content plays no role.
        QFile taken(recordingsRoot() + "Nachrichten(Station - Kanal)_00.mp3");
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.close();
        const QString path = broadcast->CreateFileName(m_channel);
        // The counter in the name moves from _00 to _01 only to avoid the collision. It does not
        // change the broadcast's part number, which stays 0 in the table.
        QVERIFY(path.endsWith("_01.mp3"));
        // The file is registered under the broadcast's own part number.
        QCOMPARE(
            value("select index_nr from rel_sendungen_dateien where dateiname=?", {path}).toInt(),
            0);
    }

    void wavWhenChosen()
    {
        auto broadcast = load(Fixture::sendung(1, "2026-05-01T20:00:00", 3600, 1, "Nachrichten"));
        broadcast->getRecordingSettings()->setAufnahmeFormat(1);
        QVERIFY(broadcast->CreateFileName(m_channel).endsWith("_00.wav"));
    }

    // The leading number is padded to the width of the total, so that the parts sort correctly by
    // name: part 3 of 12 gives "03 ", part 3 of 9 gives "3 ".
    void seriesParts_data()
    {
        QTest::addColumn<int>("parts");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("12 parts") << 12 << "03 ";
        QTest::newRow("9 parts") << 9 << "3 ";
    }

    void seriesParts()
    {
        QFETCH(int, parts);
        QFETCH(QString, prefix);
        auto broadcast = load(seriesPart(parts, 3));
        QVERIFY(broadcast);
        // The group is loaded before the name is built; the test expects the link and the order of
        // type 2 to make this a series.
        QCOMPARE(broadcast->loadGroupInfo(), int(cSendung::SeriesGroup));
        const QString path = broadcast->CreateFileName(m_channel);
        const QFileInfo info(path);
        // A series gets a subfolder named after its headline, and CreateFileName() has created it
        // by the time it returns.
        QCOMPARE(info.dir().dirName(), QString("Der Krimi"));
        QVERIFY(info.dir().exists());
        // The comma that getDetailText() puts after the channel appears as an underscore here. The
        // comparison stops at the H, so it does not depend on how the umlaut in the broadcast's
        // name is written.
        QVERIFY2(info.fileName().startsWith(prefix + "Der Krimi (Station - Kanal_ H"),
                 qPrintable(info.fileName()));
        QVERIFY(info.fileName().endsWith(") - Krimi_00.mp3"));
    }

    // Empty parts take their brackets and separators with them. In mode 2, place and year share
    // one bracket, "(Wien, 1999)", which vanishes when both are empty; in mode 3 the place follows
    // the performer's bracket instead.
    void detailTexts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("performer");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mode 1") << 1 << "Band"
                                << ""
                                << "1999"
                                << "Titel (Band) - 1999 - Krimi";
        QTest::newRow("mode 2 empty") << 2 << "Titel"
                                      << ""
                                      << ""
                                      << "Titel - Krimi";
        QTest::newRow("mode 2 both") << 2 << "Titel"
                                     << "Wien"
                                     << "1999"
                                     << "Titel (Wien, 1999) - Krimi";
        QTest::newRow("mode 3 place") << 3 << "Band"
                                      << "Wien"
                                      << ""
                                      << "Titel (Band) - Wien - Krimi";
    }

    void detailTexts()
    {
        QFETCH(int, mode);
        QFETCH(QString, performer);
        QFETCH(QString, place);
        QFETCH(QString, year);
        QFETCH(QString, expected);
        // No broadcast row is needed: the text comes from the fields set here, and only the
        // genre's name is looked up from its id.
        cSendung sendung;
        sendung.setSendungId(1);
        sendung.setVorschauId(1);
        sendung.setGenre(3);
        sendung.setVorschauDarstellungsart(mode);
        sendung.setInhaltHeadline("Titel");
        sendung.setInhaltInterpret(performer);
        sendung.setInhaltWo(place);
        sendung.setInhaltJahr(year);
        QCOMPARE(sendung.getDetailText(m_channel), expected);
    }

    void handMadeWithoutGenre()
    {
        cSendung sendung;
        sendung.setSendungName("Mitschnitt");
        // Without a genre the trailing " - Krimi" is left out altogether. The file base has no
        // folder, counter or extension yet.
        QCOMPARE(sendung.buildFileBase(m_channel), QString("Mitschnitt(Station - Kanal)"));
        sendung.setGenre(3);
        QCOMPARE(sendung.buildFileBase(m_channel), QString("Mitschnitt(Station - Kanal) - Krimi"));
    }

    // File names are made of the plain text of the catalogue's names, as the lists show them.
    void namesAreMadeOfPlainText()
    {
        station(2, "Rock &amp; Pop");
        channel(2, 2, "<b>Jazz</b> Welle");
        exec("insert into define_sendung_genre (id,name) values (4,'Talk &amp; Musik')");
        const cChannel* named = Database::instance()->getChannel(2);
        QVERIFY(named);

        cSendung instant;
        instant.setChannelId(2);
        instant.setDatum("2026-05-01T15:22:00");
        // Needs the channel and the date set first, since the broadcast name it makes contains
        // both. In the file base the ampersand turns into an underscore, and 15:22 is written
        // 15_22.
        instant.prepareInstantRecording();
        QCOMPARE(instant.buildFileBase(named),
                 QString("Rock _ Pop - Jazz Welle_ 15_22 Uhr(Rock _ Pop - Jazz Welle)"));

        cSendung broadcast;
        broadcast.setSendungId(1);
        broadcast.setVorschauId(1);
        broadcast.setGenre(4);
        broadcast.setSendungName("Abend &amp; Nacht");
        broadcast.setInhaltHeadline("Hits &lt;3");
        broadcast.setInhaltInterpret("<i>Band</i>");
        broadcast.setInhaltJahr("<b>1999</b>");
        broadcast.setVorschauDarstellungsart(1);
        // Markup is stripped and entities are decoded, but the resulting "<" and "&" stay, because
        // this text is for display and not yet a file name.
        QCOMPARE(broadcast.getDetailText(named), QString("Hits <3 (Band) - 1999 - Talk & Musik"));
        // The same record in mode 0 shows the channel and the broadcast's name in the bracket, in
        // place of performer and year.
        broadcast.setVorschauDarstellungsart(0);
        QCOMPARE(broadcast.getDetailText(named),
                 QString("Hits <3 (Rock & Pop - Jazz Welle, Abend & Nacht) - Talk & Musik"));
    }

    void longTitlesAreCapped()
    {
        auto broadcast =
            load(Fixture::sendung(1, "2026-05-01T20:00:00", 3600, 1, QString(400, 'x')));
        const QString path = broadcast->CreateFileName(m_channel);
        QVERIFY(!path.isEmpty());
        // The limit counts UTF-8 bytes, not characters, and covers the counter and extension as
        // well, so the title has to be shortened before they are added.
        QVERIFY(QFileInfo(path).fileName().toUtf8().size() <= 255);
        QVERIFY(path.startsWith(recordingsRoot()));
    }

    // Links in the recordings folder are never followed out of it: a dangling one under the
    // next name takes that name, a series folder that links elsewhere takes no file.
    void linksLeadNothingOutOfTheFolder()
    {
        const QString outside = TestEnvironment::root() + "/outside/";
        // init() does not empty this folder, and a leftover file would spoil the final listing.
        QVERIFY(QDir(outside).removeRecursively());
        QVERIFY(QDir().mkpath(outside));
        QVERIFY(QDir().mkpath(recordingsRoot()));
        const QString linked = recordingsRoot() + "Nachrichten(Station - Kanal)_00.mp3";
        // target.mp3 is never created, so the link dangles. QFile::exists() reports false for such
        // a link; a check by that alone would pick _00, and opening it would create the file
        // outside.
        QVERIFY(QFile::link(outside + "target.mp3", linked));
        auto broadcast = load(Fixture::sendung(1, "2026-05-01T20:00:00", 3600, 1, "Nachrichten"));
        QCOMPARE(broadcast->CreateFileName(m_channel),
                 recordingsRoot() + "Nachrichten(Station - Kanal)_01.mp3");
        QVERIFY(QFileInfo(linked).isSymLink());

        // The link bears the very name that the series folder would get, so the recording has to
        // go to the default folder instead.
        QVERIFY(QFile::link(outside, recordingsRoot() + "Der Krimi"));
        auto series = load(seriesPart(12, 3));
        const QString path = series->CreateFileName(m_channel);
        QVERIFY2(path.startsWith(Folders::defaultPath(2) + "Der Krimi/"), qPrintable(path));
        // QDir::System makes the listing include broken links too, so nothing at all may have
        // appeared outside.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList());
    }

    void unusableFolderFallsBackOnce()
    {
        // The recordings folder lies below a regular file.
        QFile blocker(TestEnvironment::root() + "/plain");
        // A regular file in the middle of the path makes creating the folder fail whatever the
        // user's permissions are.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString unusable = TestEnvironment::root() + "/plain/rec/";
        QVERIFY(Database::instance()->setSysVal("AUFNAHME_ORDNER", unusable, false));
        auto broadcast = load(Fixture::sendung(1, "2026-05-01T20:00:00", 3600, 1, "Nachrichten"));
        const QString path = broadcast->CreateFileName(m_channel);
        QCOMPARE(path, Folders::defaultPath(2) + "Nachrichten(Station - Kanal)_00.mp3");
        // The fallback applies to this call only; the stored setting is left as the user chose it.
        QCOMPARE(Database::instance()->getSysVal("AUFNAHME_ORDNER", false), unusable);

        // When the default cannot take a file either, the call fails cleanly.
        const QString defaultRoot = Folders::defaultPath(2);
        QVERIFY(QDir(defaultRoot).removeRecursively());
        // cleanPath() drops the trailing slash, without which the folder's path could not be
        // opened as a file.
        QFile defaultBlocker(QDir::cleanPath(defaultRoot));
        QVERIFY(defaultBlocker.open(QIODevice::WriteOnly));
        defaultBlocker.close();
        auto other = load(Fixture::sendung(1, "2026-05-02T20:00:00", 3600, 1, "Andere"));
        // An empty path is the sign of failure, and no registration may remain for a file that was
        // never made.
        QCOMPARE(other->CreateFileName(m_channel), QString());
        QCOMPARE(count("rel_sendungen_dateien", "sendungen_id=?", {other->getId()}), 0);
        // Frees the path again so that the default folder can be created later.
        QVERIFY(QFile::remove(QDir::cleanPath(defaultRoot)));
    }
};

QL_TEST_MAIN(TestFileNames)
#include "tst_filenames.moc"
