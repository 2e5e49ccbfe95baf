/*
 * Tests the dialog that edits recording options. A test inserts broadcasts, opens the dialog on
 * their ids, sets its boxes, calls onOk() or onClose() and reads the table pdb_recording_settings
 * back. In that table key 0 holds the defaults, a positive key the options of one broadcast and a
 * negative key those of a group. init() puts the table back to the defaults row before a test,
 * while broadcasts pile up. The dialog deletes itself some time after it closes, so the tests hold
 * it in a QPointer.
 */
#include "apppaths.h"
#include "aufnahmeeinstellungen.h"
#include "browsedialogs.h"
#include "bubblepopup.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "font.h"
#include "label.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "recordingcontrol.h"
#include "screendialoghost.h"
#include "sendung.h"
#include "skinfixture.h"
#include "sqltesthelpers.h"
#include "testenv.h"

#include <QPointer>

namespace
{
using SqlTest::exec;
using SqlTest::value;

// The six option columns of a row joined by commas, empty without a row.
QString row(int key)
{
    // The order is that of the table's columns after the key, so a string such as "1,2,3,0,7,6"
    // can serve as the values of an insert, as input of choose() and as the expected result alike.
    QStringList columns{"runterfahren",    "anfang_verlaengern", "ende_verlaengern",
                        "aufnahme_format", "format_setting",     "schneiden"};
    for (QString& column : columns)
        column = QString("ifnull(%1, 0)").arg(column); // an empty column reads as 0
    // The columns are joined into one SQL text, so one value comes back. A single null among them
    // would make the whole text null, hence the ifnull() above.
    return value(QString("select %1 from pdb_recording_settings where sendungen_id=?")
                     .arg(columns.join("||','||")),
                 {key})
        .toString();
}

int rowCount()
{
    return value("select count(*) from pdb_recording_settings").toInt();
}

int addBroadcast(int status, const QString& start = "2030-05-01T20:00:00")
{
    exec("insert into pdb_sendungen (channel_id, datum, dauer, status, sendung_name) values "
         "(1, ?, 3600, ?, 'Jazz')",
         {start, status});
    return value("select max(id) from pdb_sendungen").toInt();
}

void addToGroup(int broadcast, int group)
{
    exec("insert into pdb_group_recording (sendungen_id, periodical_recording_id) values (?, ?)",
         {broadcast, group});
}

const QFont& skinFont(int index)
{
    return *SkinAtlas::instance()->font(index);
}

// The label of the box is in the warning font.
bool warns(AufnahmeEinstellungen* dialog, ComboBox* box)
{
    return *dialog->labelOf(box)->skinFont() == skinFont(35);
}
} // namespace

class AufnahmeEinstellungenTest : public QObject
{
    Q_OBJECT

    QWidget m_host;

    // Builds the dialog without the screen dialog host, so buildFrame() has to be called here,
    // before show(). Callers need a QPointer if they look at the dialog after it has closed.
    AufnahmeEinstellungen* open(const QList<int>& ids, bool group)
    {
        auto* dialog = new AufnahmeEinstellungen(ids, group, &m_host);
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }

    // Chooses entries of every box: lead, over-run, cut, format, quality, shutdown.
    static void choose(AufnahmeEinstellungen* dialog, const QString& row)
    {
        // Unlike the order of the boxes, the text starts with shutdown and ends with the cut, as
        // in row(). "1,9,8,0,2,7" therefore ticks shutdown and picks lead 9, over-run 8, format 0,
        // quality 2 and cut 7.
        const QStringList values = row.split(',');
        dialog->shutdownCheck()->setState(values[0].toInt() ? Button::Checked : 0);
        dialog->leadBox()->setCurrentIndex(values[1].toInt());
        dialog->overrunBox()->setCurrentIndex(values[2].toInt());
        dialog->formatBox()->setCurrentIndex(values[3].toInt());
        dialog->qualityBox()->setCurrentIndex(values[4].toInt());
        dialog->cutBox()->setCurrentIndex(values[5].toInt());
    }

private slots:
    void initTestCase()
    {
        AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder(
            "testplayer", "[service]\nhost=service.test.invalid\n"));
        QVERIFY(Database::instance()->isOpen());
        QVERIFY(installProgramTexts());
        SkinFixture::load(QStringLiteral("default"));
        QVERIFY(skinFont(35) != skinFont(32));
        m_host.resize(700, 500);
        m_host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_host));
    }

    void init()
    {
        // Runs before every test function and every data row. Afterwards the options table has
        // exactly one row, the defaults with quality 4, and tests rely on that count of 1. The
        // insert does not name the lead column; row() reads it as 0 even if it is null.
        exec("delete from pdb_recording_settings");
        exec("delete from pdb_group_recording");
        exec("insert into pdb_recording_settings (sendungen_id,runterfahren,ende_verlaengern,"
             "aufnahme_format,format_setting,schneiden) values (0,0,0,0,4,0)");
    }

    void opensThroughTheScreenDialogs()
    {
        ScreenDialogHost::setInstance(browseDialogs());
        const int id = addBroadcast(cSendung::Planned);
        PopupWidget* opened =
            ScreenDialogHost::instance()->openRecordingSettings({id}, false, &m_host);
        QPointer<AufnahmeEinstellungen> dialog = qobject_cast<AufnahmeEinstellungen*>(opened);
        QVERIFY(dialog);
        QCOMPARE(dialog->broadcastIds(), QList<int>{id});
        QCOMPARE(dialog->titleText(), QString("Aufnahme-Einstellungen"));
        dialog->onClose();
        QTRY_VERIFY(!dialog);
        QCOMPARE(rowCount(), 1); // closing without OK stores nothing
    }

    void entriesFollowTheIndexTables()
    {
        // The table stores the index of an entry, not its minutes, so a shifted list would change
        // the meaning of stored rows. Lead index 9, for example, has to stay 60 minutes.
        QPointer<AufnahmeEinstellungen> dialog = open({addBroadcast(cSendung::Planned)}, false);
        QCOMPARE(dialog->leadBox()->count(), 10);
        QCOMPARE(dialog->leadBox()->itemText(0), QString("0 Min."));
        QCOMPARE(dialog->leadBox()->itemText(9), QString("-60 Min."));
        QCOMPARE(dialog->overrunBox()->itemText(0), QString("+0 Min."));
        QCOMPARE(dialog->overrunBox()->itemText(6), QString("+10 Min."));
        QCOMPARE(dialog->cutBox()->count(), 8);
        QCOMPARE(dialog->cutBox()->itemText(5), QString("alle 60 Min."));
        QCOMPARE(dialog->cutBox()->itemText(7), QString("alle 800 MB"));
        QCOMPARE(dialog->formatBox()->count(), 2);
        QCOMPARE(dialog->qualityBox()->count(), 10);
        QCOMPARE(dialog->qualityDescription()->text(),
                 QString(19, ' ') + "ca. 58 MB pro Stunde"); // preset 4 of the defaults
        dialog->onClose();
    }

    void formatHelpShowsWhileHovered()
    {
        QPointer<AufnahmeEinstellungen> dialog = open({addBroadcast(cSendung::Planned)}, false);
        Button* help = dialog->formatHelpButton();
        emit help->hoverActionStart();
        QPointer<BubblePopup> bubble = dialog->findChild<BubblePopup*>();
        QVERIFY(bubble);
        QVERIFY(bubble->html().contains("Aufnahmeformat"));
        QCOMPARE(bubble->width(), 480);
        // pos() is relative to the button's parent, so the parent has to map it. With a width of
        // 480 the bubble starts 480 - 61 = 419 pixels left of the button, and it overlaps the
        // button's top by 6 pixels.
        const QPoint anchor = help->parentWidget()->mapToGlobal(help->pos());
        QCOMPARE(bubble->pos(), anchor - QPoint(bubble->width() - 61, bubble->height() - 6));
        emit help->hoverActionEnd();
        QTRY_VERIFY(!bubble);
        dialog->onClose();
    }

    void singleBroadcastShowsTheDefaultsAndOwnsARowAfterOk()
    {
        // Cut 3 and over-run 2 come from the changed defaults, lead 5 and shutdown from the
        // choices below; with format 0 and quality 4 they give "1,5,2,0,4,3" for the broadcast.
        exec("update pdb_recording_settings set schneiden=3, ende_verlaengern=2 where "
             "sendungen_id=0");
        const int id = addBroadcast(cSendung::Planned);
        QPointer<AufnahmeEinstellungen> dialog = open({id}, false);
        QCOMPARE(dialog->cutBox()->currentIndex(), 3);
        QCOMPARE(dialog->overrunBox()->currentIndex(), 2);
        QCOMPARE(dialog->qualityBox()->currentIndex(), 4);
        QVERIFY(!dialog->shutdownCheck()->isChecked());
        dialog->leadBox()->setCurrentIndex(5);
        dialog->shutdownCheck()->setState(Button::Checked);
        dialog->onOk();
        QVERIFY(dialog->isSaved());
        QCOMPARE(row(id), QString("1,5,2,0,4,3"));
        QCOMPARE(row(0), QString("0,0,2,0,4,3")); // the defaults stay
        QTRY_VERIFY(!dialog);
    }

    void groupRows_data()
    {
        // newRows counts the rows that OK adds. The three broadcasts have none yet, which gives 3.
        // Group 8 has no options, so with the flag set its own row is added and makes 4. Group 7
        // has a row that is overwritten, and group 9 has one that must stay as it is because the
        // flag is off.
        QTest::addColumn<int>("group");
        QTest::addColumn<bool>("groupRow");
        QTest::addColumn<bool>("groupFlag");
        QTest::addColumn<bool>("shownFromGroup");
        QTest::addColumn<int>("newRows");
        QTest::newRow("group flag, group with options") << 7 << true << true << true << 3;
        QTest::newRow("group flag, group without options") << 8 << false << true << false << 4;
        QTest::newRow("group flag, no group") << 0 << false << true << false << 3;
        QTest::newRow("no group flag") << 9 << true << false << false << 3;
    }
    void groupRows()
    {
        QFETCH(int, group);
        QFETCH(bool, groupRow);
        QFETCH(bool, groupFlag);
        QFETCH(bool, shownFromGroup);
        QFETCH(int, newRows);
        const QList<int> ids{addBroadcast(cSendung::Planned), addBroadcast(cSendung::Planned),
                             addBroadcast(cSendung::Planned)};
        if (group > 0) {
            for (int id : ids)
                addToGroup(id, group);
        }
        const QString groupOptions("1,2,3,0,7,6");
        if (groupRow)
            exec("insert into pdb_recording_settings values (?,1,2,3,0,7,6)", {-group});
        const int before = rowCount();
        QPointer<AufnahmeEinstellungen> dialog = open(ids, groupFlag);
        QCOMPARE(dialog->shutdownCheck()->isChecked(), shownFromGroup);
        QCOMPARE(dialog->leadBox()->currentIndex(), shownFromGroup ? 2 : 0);
        QCOMPARE(dialog->qualityBox()->currentIndex(), shownFromGroup ? 7 : 4);
        const QString chosen("1,9,8,0,2,7");
        choose(dialog, chosen);
        dialog->onOk();
        QCOMPARE(rowCount(), before + newRows);
        for (int id : ids)
            QCOMPARE(row(id), chosen);
        if (group > 0)
            QCOMPARE(row(-group), groupFlag ? chosen : groupOptions);
    }

    void wavHidesTheQualityButKeepsItsIndex()
    {
        const int id = addBroadcast(cSendung::Planned);
        QPointer<AufnahmeEinstellungen> dialog = open({id}, false);
        // Index 8 must survive the switch to format 1: the box is hidden and the description turns
        // into one blank, yet 8 is stored in the row "0,0,0,1,8,0".
        dialog->qualityBox()->setCurrentIndex(8);
        QCOMPARE(dialog->qualityDescription()->text(), QString(19, ' ') + "ca. 29 MB pro Stunde");
        dialog->formatBox()->setCurrentIndex(1);
        QVERIFY(dialog->qualityBox()->isHidden());
        QCOMPARE(dialog->qualityDescription()->text(), QString(" "));
        dialog->onOk();
        QCOMPARE(row(id), QString("0,0,0,1,8,0"));
    }

    void runningRecordingOnlyMovesItsEnd()
    {
        // A record loaded as recording without a running recorder counts as recorded.
        const int id = addBroadcast(cSendung::Planned);
        Database::instance()->getSendung(id)->setStatus(cSendung::Recording);
        exec("insert into pdb_recording_settings values (?,0,4,1,0,6,2)", {id});
        QPointer<AufnahmeEinstellungen> dialog = open({id}, false);
        QVERIFY(!dialog->leadBox()->isEnabled());
        QVERIFY(!dialog->cutBox()->isEnabled());
        QVERIFY(!dialog->formatBox()->isEnabled());
        QVERIFY(!dialog->qualityBox()->isEnabled());
        QVERIFY(dialog->overrunBox()->isEnabled());
        QVERIFY(dialog->shutdownCheck()->isEnabled());
        QCOMPARE(dialog->labelOf(dialog->cutBox())->skinFont()->state(), 4);
        dialog->overrunBox()->setCurrentIndex(9);
        dialog->shutdownCheck()->setState(Button::Checked);
        dialog->onOk();
        // Shutdown goes from 0 to 1 and over-run from 1 to 9; lead 4, format 0, quality 6 and cut
        // 2 come back unchanged from their locked boxes.
        QCOMPARE(row(id), QString("1,4,9,0,6,2"));
    }

    void okMovesTheArmedStart()
    {
        const int id = addBroadcast(cSendung::Planned, "2030-06-01T12:00:00");
        cSendung* sendung = Database::instance()->getSendung(id);
        QVERIFY(sendung);
        sendung->StartTimer();
        // Looks the broadcast up in the start list. Without an entry it returns an invalid
        // QDateTime, which equals no real start, so a missing timer fails the comparison.
        const auto armedStart = [id]() {
            for (const RecordingTimerEntry& entry : RecordingControl::instance()->startList()) {
                if (entry.broadcastId == id)
                    return entry.time;
            }
            return QDateTime();
        };
        const QDateTime start = QDateTime::fromString("2030-06-01T12:00:00", Qt::ISODate);
        QCOMPARE(armedStart(), start);
        QPointer<AufnahmeEinstellungen> dialog = open({id}, false);
        dialog->leadBox()->setCurrentIndex(6); // ten minutes earlier
        dialog->overrunBox()->setCurrentIndex(7);
        dialog->onOk();
        // Lead index 6 stands for ten minutes, so the armed start moves from 12:00 to 11:50.
        // Over-run index 7 adds 900 seconds to the 3600 of the broadcast, so the recording ends at
        // 13:15.
        QCOMPARE(armedStart(), start.addSecs(-600));
        QCOMPARE(sendung->getRecordEnd(), start.addSecs(3600 + 900));
        RecordingControl::instance()->removeTimer(id);
    }

    void unknownStoredValueIsRefusedUntilChosen_data()
    {
        // The column "box" is the position in the list that the test builds: 0 lead, 1 over-run, 2
        // cut, 3 format, 4 quality. The stored values lie outside the entries: cut has the indexes
        // 0 to 7, format 0 and 1, quality 0 to 9.
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("box");
        QTest::newRow("cut 12") << "schneiden" << 12 << 2;
        QTest::newRow("lead -1") << "anfang_verlaengern" << -1 << 0;
        QTest::newRow("format 2") << "aufnahme_format" << 2 << 3;
        QTest::newRow("quality 10, hidden under WAV") << "format_setting" << 10 << 4;
    }
    void unknownStoredValueIsRefusedUntilChosen()
    {
        QFETCH(QString, column);
        QFETCH(int, stored);
        QFETCH(int, box);
        const int id = addBroadcast(cSendung::Planned);
        // Format 1 hides the quality box from the start. In the quality case the refused OK must
        // therefore bring the box into view, or the user could not see what to correct.
        exec("insert into pdb_recording_settings values (?,0,0,0,1,4,0)", {id});
        exec(QString("update pdb_recording_settings set %1 = ? where sendungen_id = ?").arg(column),
             {stored, id});
        const QString before = row(id);
        // The second broadcast has no row of its own, so the unchanged row count also shows that a
        // refused OK has not created one for it.
        QPointer<AufnahmeEinstellungen> dialog = open({id, addBroadcast(cSendung::Planned)}, false);
        const QList<ComboBox*> boxes{dialog->leadBox(), dialog->overrunBox(), dialog->cutBox(),
                                     dialog->formatBox(), dialog->qualityBox()};
        ComboBox* faulty = boxes[box];
        QCOMPARE(faulty->currentIndex(), -1);
        const int rows = rowCount();
        dialog->onOk();
        QVERIFY(dialog);
        QVERIFY(!dialog->isSaved());
        QCOMPARE(rowCount(), rows);
        QCOMPARE(row(id), before);
        QVERIFY(warns(dialog, faulty));
        QVERIFY(faulty->isVisible());
        for (ComboBox* other : boxes) {
            // Boxes can share one label; the warning then shows for both, so such a neighbour is
            // left out of the check.
            if (other != faulty && dialog->labelOf(other) != dialog->labelOf(faulty))
                QVERIFY(!warns(dialog, other));
        }

        faulty->setCurrentIndex(1);
        dialog->onOk();
        QVERIFY(dialog->isSaved());
        QCOMPARE(
            value(QString("select %1 from pdb_recording_settings where sendungen_id=?").arg(column),
                  {id})
                .toInt(),
            1);
    }

    void nothingIsStoredWhenOneRowFails()
    {
        const int first = addBroadcast(cSendung::Planned);
        const int second = addBroadcast(cSendung::Planned);
        const int rows = rowCount();
        QPointer<AufnahmeEinstellungen> dialog = open({first, second}, false);
        dialog->cutBox()->setCurrentIndex(4);
        {
            // Inserts are refused for the second broadcast alone, so a row stored for the first
            // would show in the count: both are written or neither. The inner block ends the guard
            // before OK is tried again in the same dialog.
            SqlTest::RefuseGuard refuseInsert("insert", "pdb_recording_settings",
                                              QString("new.sendungen_id = %1").arg(second));
            dialog->onOk();
        }
        QVERIFY(dialog);
        QVERIFY(!dialog->isSaved());
        QCOMPARE(rowCount(), rows);
        QVERIFY(m_host.findChild<PlayerPopup*>());
        dialog->onOk();
        QCOMPARE(row(first), QString("0,0,0,0,4,4"));
        QCOMPARE(row(second), QString("0,0,0,0,4,4"));
    }

    void idsThatAreNoBroadcastsNeverTouchTheDefaults()
    {
        // 0 is the key of the defaults and -7 would be the key of group 7, so such ids would hit
        // rows that belong to no broadcast. The dialog drops them, and OK then has nothing to
        // save.
        QPointer<AufnahmeEinstellungen> dialog = open({0, -7}, true);
        QVERIFY(dialog->broadcastIds().isEmpty());
        dialog->cutBox()->setCurrentIndex(4);
        dialog->onOk();
        QVERIFY(!dialog->isSaved());
        QCOMPARE(row(0), QString("0,0,0,0,4,0"));
        QCOMPARE(rowCount(), 1);
        dialog->onClose();
    }
};

QL_TEST_WIDGETS_MAIN(AufnahmeEinstellungenTest)
#include "tst_aufnahmeeinstellungen.moc"
