/*
 * Checks how the favourites and own stations of an older installation are parsed, located on disk
 * and taken into the database. The parsing tests hand bytes straight to OldInstallImport; the
 * folder and import tests write real files below the standard config and data locations and
 * compare the resulting table rows. Everything rests on initTestCase, which opens the database,
 * adds the known channels and sets m_folder. The slots also depend on their order: the import test
 * writes into m_folder without creating it, which the folder test before it has done.
 */
#include "apppaths.h"
#include "database.h"
#include "oldinstallimport.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

using SqlTest::exec;
using SqlTest::rows;

namespace
{
// Packs each value into four bytes, lowest byte first, whatever the byte order of the host. Going
// through quint32 keeps the shifts of negative values well defined: -1 becomes ff ff ff ff and 42
// becomes 2a 00 00 00.
QByteArray le(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 value : values) {
        const quint32 bits = quint32(value);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char((bits >> shift) & 0xff));
    }
    return bytes;
}

// Replaces the whole content of the file. An empty array counts as success, since zero bytes
// written equal its size, and leaves an empty file behind.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, so callers have to make sure that it exists
// before they compare digests.
QByteArray digest(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)
               : QByteArray();
}
} // namespace

// Reading the two files of an older installation and taking them into the database.
class OldInstallImportTest : public QObject
{
    Q_OBJECT

    QString m_folder;

private slots:
    void initTestCase()
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("quillmere-Player"));
        QVERIFY(Database::instance()->isOpen());
        exec("insert into rdb_stations (id, name) values (1, 'Welle')");
        // These are the ids an import can recognise. 0 is among them because it is a valid channel
        // id, and 99 is left out so that the import test has an unknown one.
        for (int id : {0, 42, 7})
            exec("insert into rdb_channels (id, station_id, name, changetime) values (?, 1, "
                 "'K', '')",
                 {id});
        // The trailing slash matters: file names are appended to this string directly.
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                   "/quillmere-Player/";
    }

    void favouriteIdsFromBothForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("plain") << le({0, 42}) << QList<int>{0, 42};
        // A leading -1 switches to pairs in which only the first value is an id: here 42 is kept
        // and 7 is dropped.
        QTest::newRow("pairs after the marker") << le({-1, 42, 7}) << QList<int>{42};
        QTest::newRow("two pairs") << le({-1, 42, 7, 9, 8}) << QList<int>{42, 9};
        // Ten bytes hold two whole values; the two left over cannot fill a third and are ignored.
        // The explicit length keeps the zero byte in the literal.
        QTest::newRow("trailing partial value")
            << le({5, 6}) + QByteArray("\x07\x00", 2) << QList<int>{5, 6};
        QTest::newRow("marker only") << le({-1}) << QList<int>{};
        QTest::newRow("empty") << QByteArray() << QList<int>{};
        // A negative value after the first place is an ordinary id.
        QTest::newRow("negative id") << le({3, -2}) << QList<int>{3, -2};
    }
    void favouriteIdsFromBothForms()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<int>, ids);
        QCOMPARE(OldInstallImport::favouriteIds(bytes), ids);
    }

    void stationRecordsAndTags()
    {
        // The literal is broken after \xe4 because the following d would otherwise be read as
        // another hex digit.
        const QByteArray text = "head<N>no record</N>" // the text before the first marker counts
                                "<UDSe><N>Radio X</N><UH>home</UH><K>3</K><F>2</F><US>stream</US>"
                                "<UDSe><Id>4</Id><US>only url</US>"
                                "<UDSe><N>R\xe4"
                                "dio \xdcmlaut</N><US>x</US>\0<UDSe><N>after zero</N>";
        const QStringList records =
            OldInstallImport::stationRecords(QByteArray(text.constData(), text.size()));
        // The head, Radio X and the umlaut station remain, in that order; the piece with only an
        // id and an address has no name and is dropped. Index 1 is therefore Radio X.
        QCOMPARE(records.size(), 3);
        QCOMPARE(OldInstallImport::tagValue(records.at(1), "N"), QString("Radio X"));
        QCOMPARE(OldInstallImport::tagValue(records.at(1), "UH"), QString("home"));
        QCOMPARE(OldInstallImport::tagValue(records.at(1), "US"), QString("stream"));
        QCOMPARE(OldInstallImport::tagValue(records.at(1), "T"), QString());
        // The file holds each umlaut as a single byte, which has to arrive as the proper
        // character.
        QCOMPARE(OldInstallImport::tagValue(records.at(2), "N"), QString::fromUtf8("Rädio Ümlaut"));
        // Values are taken as they stand; tags are case-sensitive.
        QCOMPARE(OldInstallImport::tagValue("<N> a &amp; b </N>", "N"), QString(" a &amp; b "));
        QCOMPARE(OldInstallImport::tagValue("<n>x</n>", "N"), QString());
    }

    void olderFolderIsFoundWhereTheFilesAre()
    {
        QCOMPARE(OldInstallImport::oldInstallPath(0), QString());
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                             "/quillmere-Player/";
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(m_folder));
        // Empty folders do not count.
        QCOMPARE(OldInstallImport::oldInstallPath(0), QString());
        QVERIFY(write(data + "zavuziz.rdb", le({42})));
        QCOMPARE(OldInstallImport::oldInstallPath(0), data);
        // An empty file is enough for its folder to be found, and the config folder wins over the
        // data folder, which still holds a file here.
        QVERIFY(write(m_folder + "user_stations.rdb", QByteArray()));
        QCOMPARE(OldInstallImport::oldInstallPath(0), m_folder);
        // Leaves m_folder as the only folder with files for the tests that follow.
        QVERIFY(QFile::remove(data + "zavuziz.rdb"));
    }

    void importTakesKnownFavouritesAndWebStations()
    {
        exec("delete from rdb_favoriten");
        exec("delete from rdb_user_stations");
        exec("insert into rdb_favoriten (id) values (7)");
        QByteArray stations = "before<UDSe>";
        stations += "<N>Radio X</N><UH>home</UH><K>3</K><F>2</F><US>http://radio.test/x</US>"
                    "<UDSe><N>Alt\xe9</N><UH></UH><K>1</K><F>0</F><US>mms://old.test/a</US>"
                    "<UDSe><N>Ohne Genre</N><US>https://radio.test/y</US>"
                    "<UDSe><Id>9</Id><US>http://radio.test/z</US>";
        // After the marker come the pairs (42,1), (7,1), (99,1) and (0,1).
        QVERIFY(write(m_folder + "zavuziz.rdb", le({-1, 42, 1, 7, 1, 99, 1, 0, 1})));
        QVERIFY(write(m_folder + "user_stations.rdb", stations));
        const QByteArray before =
            digest(m_folder + "zavuziz.rdb") + digest(m_folder + "user_stations.rdb");

        const OldInstallImport::Counts favourites =
            OldInstallImport::importFavorites(OldInstallImport::oldInstallPath(0));
        // 42 and 0 are taken; 7 is a favourite already and 99 is unknown.
        QCOMPARE(favourites.imported, 2);
        QCOMPARE(favourites.skipped, 2);
        QCOMPARE(rows("select id from rdb_favoriten order by id"), (QStringList{"0", "7", "42"}));

        const OldInstallImport::Counts own = OldInstallImport::importUserStations(m_folder);
        QCOMPARE(own.imported, 2);
        // The skipped one is the mms address. The leading text and the station with only an id
        // have no name, so they appear in neither count.
        QCOMPARE(own.skipped, 1);
        // Tags that are absent are stored as an empty homepage and as 0 for genre and format.
        QCOMPARE(rows("select name, homepage, genre_id, format_id, stream_url from "
                      "rdb_user_stations order by id"),
                 (QStringList{"Radio X|home|3|2|http://radio.test/x",
                              "Ohne Genre||0|0|https://radio.test/y"}));

        // Again: no second favourite, every own station a second time.
        QCOMPARE(OldInstallImport::importFavorites(m_folder).imported, 0);
        QCOMPARE(OldInstallImport::importUserStations(m_folder).imported, 2);
        QCOMPARE(rows("select count(*) from rdb_favoriten"), QStringList{"3"});
        QCOMPARE(rows("select count(*) from rdb_user_stations"), QStringList{"4"});
        // The old files are only read.
        QCOMPARE(digest(m_folder + "zavuziz.rdb") + digest(m_folder + "user_stations.rdb"), before);
    }

    void missingFilesImportNothing()
    {
        const QString empty = m_folder + "nothing/";
        QCOMPARE(OldInstallImport::importFavorites(empty).imported, 0);
        QCOMPARE(OldInstallImport::importUserStations(empty).imported, 0);
        QByteArray data("left over");
        // A missing file is no error: the call succeeds and must clear what the buffer held
        // before.
        QVERIFY(OldInstallImport::readFile(empty + "zavuziz.rdb", data));
        QVERIFY(data.isEmpty());
    }
};

QL_TEST_MAIN(OldInstallImportTest)
#include "tst_oldinstallimport.moc"
