/*
 * Runs the check for the MP3 encoder library with and without that library in a fresh program
 * folder, and looks at two results: the notice shown and the recording format left in the stored
 * defaults. A row copies or withholds the library, stores a format, calls the check, then loads
 * the defaults again.
 */
#include "apppaths.h"
#include "clamemp3.h"
#include "database.h"
#include "lamecheck.h"
#include "noticehostdouble.h"
#include "recordingsettings.h"
#include "testenv.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QtTest>

class LameCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void check_data();
    void check();
};

void LameCheckTest::initTestCase()
{
    QVERIFY(Database::instance()->isOpen());
}

void LameCheckTest::check_data()
{
    QTest::addColumn<bool>("library");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("expectedFormat");
    QTest::newRow("library, MP3") << true << 0 << 0;
    QTest::newRow("no library, MP3 falls back to WAV") << false << 0 << 1;
    QTest::newRow("no library, WAV stays") << false << 1 << 1;
    QTest::newRow("no library, no settings yet") << false << -1 << 1;
}

void LameCheckTest::check()
{
    QFETCH(bool, library);
    QFETCH(int, format);
    QFETCH(int, expectedFormat);
    const QString folder = TestEnvironment::makeProgramFolder("testplayer");
    if (library)
        QVERIFY(
            QFile::copy(QCoreApplication::applicationDirPath() + "/" + cLameMP3::libraryFileName(),
                        folder + cLameMP3::libraryFileName()));
    AppPaths::setProgramFolder(folder);
    // The rows share one database, so settings saved by an earlier row must go; the row with -1
    // depends on finding none.
    QSqlQuery(Database::instance()->connection()).exec("delete from pdb_recording_settings");
    if (format >= 0) {
        cRecordingSettings defaults;
        defaults.setAufnahmeFormat(format);
        // A second value beside the format shows that the fallback to WAV changes the format and
        // leaves this setting as it was.
        defaults.setSchneiden(1);
        defaults.save();
    }
    NoticeHostDouble host;

    QCOMPARE(LameCheck::checkLameEncDll(), library);

    QCOMPARE(host.titles(), library ? QStringList() : QStringList{"TEXT_POPUP_LAME_TITEL"});
    cRecordingSettings defaults;
    defaults.load(0);
    QCOMPARE(defaults.getAufnahmeFormat(), expectedFormat);
    if (format >= 0)
        QCOMPARE(defaults.getSchneiden(), 1);
}

QL_TEST_WIDGETS_MAIN(LameCheckTest)
#include "tst_lamecheck.moc"
