/*
 * Tests the dialog that turns a planned broadcast into a weekly or monthly recording rule. A test
 * inserts a broadcast, opens the dialog on its id, sets mode, weekday and week boxes and calls
 * onOk; then it reads the rule from the broadcast's row, the group from pdb_periodical_recording
 * and the armed state from the fixture. Rules are written as "kind|weeks|days": kind 2 is weekly
 * and 3 monthly, the weeks are a bit mask and the days count from 0 for Monday. Broadcasts are
 * disarmed after each test, while their rows stay in the table.
 */
#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "label.h"
#include "recordingdialogfixture.h"
#include "regularrecording.h"
#include "screendialoghost.h"
#include "skinatlas.h"

#include <QPointer>

#include <functional>

namespace
{
using RecordingDialogFixture::armed;
using RecordingDialogFixture::kChannel;
using RecordingDialogFixture::kNow;

// A planned broadcast of the channel, some days after now.
int plannedBroadcast(int status = 1, int days = 2, const QString& rule = QString("0|0|"))
{
    // The rule is split at the bars: "3|5|5,9" gives kind 3, week mask 5 and days "5,9", while the
    // default "0|0|" means no repetition. Genre 7 turns up again as genre_id of the saved group.
    SqlTest::exec("insert into pdb_sendungen (channel_id, genre, datum, dauer, sendung_name, "
                  "status, wiederholungs_art, wiederholungs_art_details, wiederholung_tage) "
                  "values (?, 7, ?, 3600, 'Abendmusik', ?, ?, ?, ?)",
                  {kChannel, kNow.addDays(days).toString("yyyy-MM-dd'T'20:00:00"), status,
                   rule.section('|', 0, 0).toInt(), rule.section('|', 1, 1).toInt(),
                   rule.section('|', 2, 2)});
    // The highest id is that of the row just inserted, as long as ids rise and nothing else
    // inserts in between.
    return SqlTest::value("select max(id) from pdb_sendungen").toInt();
}

// Button states of a row of boxes, written as digits ("2" checked, "1" hovered, "3" both).
void setStates(const QString& states, const std::function<Button*(int)>& box)
{
    // The digit at position i is the state of box i, so the string must not be longer than the row
    // of boxes.
    for (int i = 0; i < states.size(); ++i)
        box(i)->setState(states.at(i).digitValue());
}

// Reports 2 or 0 only, so a hovered box does not disturb the comparison with the expected string.
QString checkedStates(int count, const std::function<Button*(int)>& box)
{
    QString states;
    for (int i = 0; i < count; ++i)
        states += box(i)->isChecked() ? '2' : '0';
    return states;
}
} // namespace

class RegularRecordingTest : public QObject
{
    Q_OBJECT

    QWidget m_host;

    // The host is the parent, yet the dialog goes away by itself after a successful OK or a close;
    // the tests follow that through a QPointer.
    RegularRecording* open(int broadcastId)
    {
        auto* dialog = new RegularRecording(broadcastId, &m_host);
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase() { QVERIFY(RecordingDialogFixture::setUp(m_host)); }

    // Runs after each data row too, and also after a failed one, so an armed broadcast cannot
    // affect the next check.
    void cleanup() { RecordingDialogFixture::disarmAll(); }

    void storesTheRule_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("weeks");
        QTest::addColumn<QString>("stored");
        // Boxes 0, 2 and 4 are checked, which is stored as the day list "0,2,4".
        QTest::newRow("weekly mon wed fri") << 0 << "2020200"
                                            << "00000"
                                            << "2|0|0,2,4";
        // Week 1 is bit 0 and week 3 is bit 2, so the mask is 1 + 4 = 5. Saturday is day 5.
        QTest::newRow("monthly weeks 1 and 3 on saturday") << 1 << "0000020"
                                                           << "20200"
                                                           << "3|5|5";
        // A monthly rule without any week is accepted and stored with mask 0; only a missing
        // weekday is refused.
        QTest::newRow("monthly without a week") << 1 << "0000002"
                                                << "00000"
                                                << "3|0|6";
        // All five week boxes are checked, but in weekly mode they are not shown and the mask is
        // stored as 0.
        QTest::newRow("weekly ignores hidden weeks") << 0 << "0200000"
                                                     << "22222"
                                                     << "2|0|1";
        // Only the checked bit counts, whether or not the pointer rests on the box.
        QTest::newRow("hovered boxes") << 1 << "1300000"
                                       << "13000"
                                       << "3|2|1";
    }
    void storesTheRule()
    {
        QFETCH(int, mode);
        QFETCH(QString, days);
        QFETCH(QString, weeks);
        QFETCH(QString, stored);
        const int id = plannedBroadcast();
        QPointer<RegularRecording> dialog = open(id);
        dialog->modeBox()->setCurrentIndex(mode);
        setStates(days, [&](int i) { return dialog->weekdayBox(i); });
        setStates(weeks, [&](int i) { return dialog->weekBox(i); });
        dialog->onOk();

        QCOMPARE(SqlTest::rows(QString("select wiederholungs_art, wiederholungs_art_details, "
                                       "wiederholung_tage from pdb_sendungen where id = %1")
                                   .arg(id)),
                 QStringList{stored});
        QVERIFY(dialog->savedGroupId() > 0);
        // The group refers to the broadcast as its origin, with entry type 4 and the genre taken
        // over from the broadcast.
        QCOMPARE(SqlTest::rows(QString("select sendungen_id, eintrag_typ, genre_id from "
                                       "pdb_periodical_recording where id = %1")
                                   .arg(dialog->savedGroupId())),
                 QStringList{QString("%1|4|7").arg(id)});
        QVERIFY(armed(id));
        // The dialog is deleted only later through the event loop, which is why savedGroupId could
        // still be read above.
        QTRY_VERIFY(!dialog);
    }

    void noWeekdayKeepsTheDialogOpen()
    {
        const int id = plannedBroadcast();
        QPointer<RegularRecording> dialog = open(id);
        // Checked beforehand, so the bold label after onOk is known to come from the refusal.
        QVERIFY(!dialog->weekdayLabel()->skinFont()->bold());
        dialog->modeBox()->setCurrentIndex(1);
        // A week alone is not enough: without a weekday there is no rule to store.
        dialog->weekBox(0)->setState(Button::Checked);
        dialog->onOk();
        QVERIFY(dialog->weekdayLabel()->skinFont()->bold());
        // Neither the broadcast's row nor the group table may be touched by a refused OK.
        QCOMPARE(SqlTest::value("select wiederholungs_art from pdb_sendungen where id = ?", {id})
                     .toInt(),
                 0);
        QCOMPARE(SqlTest::value("select count(*) from pdb_periodical_recording where "
                                "sendungen_id = ?",
                                {id})
                     .toInt(),
                 0);
        QTest::qWait(50); // nothing happens: the dialog stays
        QVERIFY(dialog);
        dialog->onClose();
    }

    void opensWithTheStoredRule_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("weeks");
        // Day 9 lies outside 0 to 6 and is ignored. Mask 5 is binary 101, which checks the first
        // and the third week box.
        QTest::newRow("monthly with a stray day") << "3|5|5,9" << 1 << "0000020"
                                                  << "20200";
        QTest::newRow("weekly") << "2|0|0,6" << 0 << "2000002"
                                << "00000";
        QTest::newRow("no rule") << "0|0|" << 0 << "0000000"
                                 << "00000";
    }
    void opensWithTheStoredRule()
    {
        QFETCH(QString, rule);
        QFETCH(int, mode);
        QFETCH(QString, days);
        QFETCH(QString, weeks);
        QPointer<RegularRecording> dialog = open(plannedBroadcast(1, 2, rule));
        QCOMPARE(dialog->modeBox()->currentIndex(), mode);
        QCOMPARE(checkedStates(7, [&](int i) { return dialog->weekdayBox(i); }), days);
        QCOMPARE(checkedStates(5, [&](int i) { return dialog->weekBox(i); }), weeks);
        // isVisibleTo asks whether the strip would show within the dialog, whatever the state of
        // the windows above it.
        QCOMPARE(dialog->weekStrip()->isVisibleTo(dialog), mode == 1);
        QCOMPARE(dialog->weekLabel()->isVisibleTo(dialog), mode == 1);
        // 1 - mode picks the other of the two modes, so each row tests the switch in one
        // direction.
        dialog->modeBox()->setCurrentIndex(1 - mode);
        QCOMPARE(dialog->weekStrip()->isVisibleTo(dialog), mode == 0);
        dialog->onClose();
    }

    void reArmsThePlannedBroadcastsOfTheGroup()
    {
        const int first = plannedBroadcast();
        // The group exists before the dialog opens, so saving has to find and reuse it.
        const int group = Database::instance()->savePeriodicalRecording(first, 4, 0, 0, "", 7);
        QVERIFY(group > 0);
        // Both members follow the first broadcast by whole weeks, on day 9 and day 16 after day 2.
        // They differ in status: 1 is planned, 0 is a mere guide entry that must stay unarmed.
        const int planned = plannedBroadcast(1, 9);
        const int guideEntry = plannedBroadcast(0, 16);
        for (int member : {planned, guideEntry})
            SqlTest::exec("insert into pdb_group_recording (periodical_recording_id, "
                          "sendungen_id) values (?, ?)",
                          {group, member});

        QPointer<RegularRecording> dialog = open(first);
        dialog->weekdayBox(3)->setState(Button::Checked);
        dialog->onOk();
        // The same id as before: the existing group is updated and no second one is made for this
        // broadcast.
        QCOMPARE(dialog->savedGroupId(), group);
        QVERIFY(armed(first));
        QVERIFY(armed(planned));
        QVERIFY(!armed(guideEntry));
        QTRY_VERIFY(!dialog);
    }

    void goneBroadcastStoresNothing()
    {
        const int id = plannedBroadcast();
        // The dialog is opened while the broadcast still exists; it disappears only before OK.
        QPointer<RegularRecording> dialog = open(id);
        dialog->weekdayBox(0)->setState(Button::Checked);
        SqlTest::exec("delete from pdb_sendungen where id = ?", {id});
        Database::instance()->removeSendung(id);
        dialog->onOk();
        // 0 means that no group was saved. The next check makes sure that saving did not bring the
        // deleted row back.
        QCOMPARE(dialog->savedGroupId(), 0);
        QCOMPARE(SqlTest::value("select count(*) from pdb_sendungen where id = ?", {id}).toInt(),
                 0);
        QTest::qWait(50); // nothing happens: the dialog stays
        QVERIFY(dialog);
        dialog->onClose();
    }

    void screenDialogsOpenTheDialog()
    {
        // Puts the real set of dialogs in place, so that the call below goes the way the screens
        // use.
        ScreenDialogHost::setInstance(browseDialogs());
        QPointer<PopupWidget> dialog =
            ScreenDialogHost::instance()->openRegularRecording(plannedBroadcast(), &m_host);
        // The host returns only the base type; the cast fails with null if another kind of popup
        // was opened.
        QVERIFY(qobject_cast<RegularRecording*>(dialog.data()));
        dialog->onClose();
    }
};

QL_TEST_WIDGETS_MAIN(RegularRecordingTest)
#include "tst_regularrecording.moc"
