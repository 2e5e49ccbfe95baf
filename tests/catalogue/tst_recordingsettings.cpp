/*
 * Checks how cRecordingSettings loads and saves the recording options in pdb_recording_settings. A
 * new object starts with the defaults of row 0, load(key) lays the row of that key over them, and
 * save writes the values under the current key. Positive keys belong to broadcasts and negative
 * ones to groups. The table is emptied before each case, and row() reads it back past the class.
 */
#include "catalogfixture.h"
#include "recordingsettings.h"
#include "sqltesthelpers.h"
#include "testenv.h"

namespace
{
// Gives an empty list when the key has no row, which differs from a row of six zeros.
QVariantList row(int key)
{
    QSqlQuery query = Fixture::exec(
        "select runterfahren,anfang_verlaengern,ende_verlaengern,aufnahme_format,format_setting,"
        "schneiden from pdb_recording_settings where sendungen_id=?",
        {key});
    QVariantList values;
    if (query.next()) {
        for (int i = 0; i < 6; ++i)
            values.append(query.value(i).toInt());
    }
    return values;
}

// Same order as the columns in row(), so that expected lists can be read alike for both.
QVariantList values(const cRecordingSettings& settings)
{
    return {settings.getRunterfahren(),    settings.getAnfangVerlaengern(),
            settings.getEndeVerlaengern(), settings.getAufnahmeFormat(),
            settings.getFormatSetting(),   settings.getSchneiden()};
}

void writeDefaultsRow()
{
    // The defaults row as the full reset writes it (no lead column).
    Fixture::exec("insert into pdb_recording_settings (sendungen_id,runterfahren,ende_verlaengern,"
                  "aufnahme_format,format_setting,schneiden) values (0,0,0,0,4,0)");
}
} // namespace

class TestRecordingSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Fixture::clear({"pdb_recording_settings"}); }

    void withoutDefaultsRowEverythingIsZero()
    {
        const cRecordingSettings settings;
        QCOMPARE(settings.getSendungenId(), 0);
        QCOMPARE(values(settings), QVariantList({0, 0, 0, 0, 0, 0}));
        QVERIFY(!settings.isStored());
    }

    void defaultsComeFromRowZero()
    {
        writeDefaultsRow();
        const cRecordingSettings settings;
        QCOMPARE(values(settings), QVariantList({0, 0, 0, 0, 4, 0}));
        QVERIFY(!settings.isStored());
    }

    void broadcastWithoutRowKeepsTheDefaults()
    {
        writeDefaultsRow();
        // Without a where clause this changes the defaults row, the single one in the table.
        Fixture::exec("update pdb_recording_settings set schneiden=3, ende_verlaengern=2");
        cRecordingSettings settings;
        settings.load(42);
        QCOMPARE(settings.getSendungenId(), 42);
        QCOMPARE(values(settings), QVariantList({0, 0, 2, 0, 4, 3}));
        QVERIFY(!settings.isStored());
    }

    void negativeKeysReadGroups()
    {
        // Names no columns and so depends on their order in the table: the key, then the six
        // values as in row().
        Fixture::exec("insert into pdb_recording_settings values (-7,1,6,9,1,2,5)");
        cRecordingSettings settings;
        settings.load(-7);
        QCOMPARE(values(settings), QVariantList({1, 6, 9, 1, 2, 5}));
        QVERIFY(settings.isStored());
    }

    void savingAKeyTwiceKeepsOneRow()
    {
        cRecordingSettings settings;
        settings.load(5);
        settings.setFormatSetting(7);
        settings.save();
        QVERIFY(settings.isStored());
        settings.setFormatSetting(2);
        settings.setRunterfahren(1);
        settings.save();
        // The second save has to replace the 7 by 2 in the existing row, not add another.
        QCOMPARE(Fixture::count("pdb_recording_settings", "sendungen_id=5"), 1);
        QCOMPARE(row(5), QVariantList({1, 0, 0, 0, 2, 0}));
    }

    void refusedWriteIsReported()
    {
        cRecordingSettings settings;
        settings.load(9);
        // While the guard lives, inserting key 9 fails; save must return false and the object must
        // not claim to be stored.
        SqlTest::RefuseGuard guard("insert", "pdb_recording_settings", "new.sendungen_id = 9");
        QVERIFY(!settings.save());
        QVERIFY(!settings.isStored());
        QCOMPARE(Fixture::count("pdb_recording_settings", "sendungen_id=9"), 0);
    }

    void changingTheKeyCopiesARow()
    {
        Fixture::exec("insert into pdb_recording_settings values (-3,1,2,3,1,5,6)");
        cRecordingSettings settings;
        settings.load(-3);
        // Only the key changes; the loaded values stay, so save writes them under 17 and leaves
        // row -3 as it was.
        settings.setSendungenId(17);
        settings.save();
        QCOMPARE(row(17), QVariantList({1, 2, 3, 1, 5, 6}));
        QCOMPARE(row(-3), QVariantList({1, 2, 3, 1, 5, 6}));
    }
};

QL_TEST_MAIN(TestRecordingSettings)
#include "tst_recordingsettings.moc"
