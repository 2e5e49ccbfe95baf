/*
 * Drives the dialog for a hand-made recording timer and checks it against rows in pdb_sendungen.
 * Each test opens a dialog on a shared host widget, fills its fields, calls onOk or onClose and
 * then compares the stored row, the armed timer, the popups on the host and the marks on the
 * fields. The database is set up once and shared by the tests, so they measure row counts before
 * and after or look up the id they have just created. The expected values place the present on 31
 * May 2030, no earlier than 11:30 and before 13:00.
 */
#include "browsedialogs.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "label.h"
#include "lineedit.h"
#include "manuellaufnahme.h"
#include "playerpopup.h"
#include "programtexts.h"
#include "recordingdialogfixture.h"
#include "screendialoghost.h"
#include "sendung.h"
#include "skinatlas.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPointer>

namespace
{
using RecordingDialogFixture::armed;
using RecordingDialogFixture::kChannel;
using RecordingDialogFixture::kNow;
// Genre id that initTestCase stores as Hörspiel. The tests write it into rows and expect it back
// from them, so the two must stay in step.
constexpr int kGenre = 44;

// A label counts as marked when its skin font is bold. The comparison with font 32 keeps the check
// meaningful: were that font bold by itself, a bold label would prove nothing, and the function
// returns false.
bool marked(const Label* label)
{
    return label->skinFont()->bold() && !SkinAtlas::instance()->font(32)->bold();
}

// Compares with the style sheet of a fresh field switched to the error style, so the tests need
// not repeat the style's text and keep working when it changes.
bool errorStyled(const LineEdit* field)
{
    LineEdit red;
    red.setErrorStyle(true);
    return field->styleSheet() == red.styleSheet();
}

// Splits each "hh:mm" text at the colon into the two fields, so "7:00" leaves a single digit in
// the hours and ":" leaves both fields empty. The text is set directly instead of typed, which
// lets a test put in something like "|5".
void setTimes(ManuellAufnahme* dialog, const QString& from, const QString& till)
{
    dialog->fromHoursField()->setText(from.section(':', 0, 0));
    dialog->fromMinutesField()->setText(from.section(':', 1, 1));
    dialog->tillHoursField()->setText(till.section(':', 0, 0));
    dialog->tillMinutesField()->setText(till.section(':', 1, 1));
}

// Counts the whole table. Only the difference between two calls means anything, because rows from
// earlier tests can still be there.
int broadcastCount()
{
    return SqlTest::value("select count(*) from pdb_sendungen").toInt();
}

} // namespace

// The host is the parent of the dialogs and is searched for popups, so whatever a test leaves on
// it is visible to the next one until cleanup removes it.
class ManuellAufnahmeTest : public QObject
{
    Q_OBJECT

    QWidget m_host;

    // Builds the frame before showing, as the tests read labels and fields straight away. The
    // dialog deletes itself after closing, which is why most callers keep the result in a
    // QPointer. Tests that load a stored broadcast pass 0 and expect the station to come from the
    // row.
    ManuellAufnahme* open(int stationId = kChannel)
    {
        auto* dialog = new ManuellAufnahme(stationId, &m_host);
        dialog->buildFrame();
        dialog->show();
        return dialog;
    }

private slots:
    void initTestCase()
    {
        // Month names of another locale than the C one must be read back as well.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A failed check here makes Qt Test skip the test functions, so none of them runs without
        // the database or the German texts it compares with.
        QVERIFY(RecordingDialogFixture::setUp(m_host));
        QVERIFY(installProgramTexts());
        SqlTest::exec("insert into define_sendung_genre (id, name, sequence) values (?, "
                      "'Hörspiel', 1)",
                      {kGenre});
        SqlTest::exec("insert into define_sendung_genre (id, name, sequence) values (45, "
                      "'Musik', 2)");
        SqlTest::exec("insert into define_sendung_genre (id, name, sequence) values (46, "
                      "'Jazz', 3)");
        // Makes Musik (45) the parent of Jazz (46). That leaves Hörspiel and Jazz to be offered,
        // which with the entry at index 0 gives the count of 3 expected in listsStartAtToday.
        SqlTest::exec("insert into relation_sendung_genre_genre (id, main_id) values (46, 45)");
    }

    // Qt runs this after each test function and each data row, also after a failed one. Popups
    // have to go because several tests look for one on the host or expect none.
    void cleanup()
    {
        RecordingDialogFixture::disarmAll();
        qDeleteAll(m_host.findChildren<PlayerPopup*>());
    }

    // The day box offers 31 days whatever the month, so an impossible date can be chosen and must
    // be caught by onOk. The year box holds four years starting with the current one: 2030 at
    // index 0, 2033 at index 3.
    void listsStartAtToday()
    {
        QPointer<ManuellAufnahme> dialog = open();
        QCOMPARE(dialog->titleLabel()->text(), QString("Aufnahme auf Radio One"));
        QCOMPARE(dialog->dayBox()->count(), 31);
        QCOMPARE(dialog->dayBox()->itemText(0), QString("01."));
        QCOMPARE(dialog->dayBox()->currentText(), QString("31."));
        QCOMPARE(dialog->monthBox()->currentText(), QString("Mai"));
        QCOMPARE(dialog->yearBox()->count(), 4);
        QCOMPARE(dialog->yearBox()->itemText(3), QString("2033"));
        QCOMPARE(dialog->yearBox()->currentIndex(), 0);
        // Genres that are the parent of others are not offered.
        QCOMPARE(dialog->genreBox()->count(), 3);
        QCOMPARE(dialog->genreBox()->itemText(1), QString("Hörspiel"));
        QCOMPARE(dialog->genreBox()->itemText(2), QString("Jazz"));
        QCOMPARE(dialog->genreBox()->currentIndex(), 0);
        dialog->onClose();
    }

    // The title names the station whole: a name too long for one line goes on in a second line
    // within the header; only what two lines cannot hold ends in an ellipsis.
    void titleShowsTheStationWhole_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("channelName");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("whole");
        // Each row needs a channel id of its own, since the test body inserts the channel with a
        // plain insert and the row stays for the following data rows.
        QTest::newRow("two channels of one station") << 31 << "Radio 1 Kanal 2"
                                                     << "Radio 1 Kanal 2" << true;
        const QString longName =
            "Radio 1 Kanal 3 mit dem allerlängsten Namen, den ein Sender je trug, und noch "
            "einem Zusatz dazu, der auch nicht in zwei Zeilen passt";
        QTest::newRow("longer than two lines") << 32 << longName << longName << false;
        // The name is HTML: its plain text.
        QTest::newRow("entity and tag") << 33 << "Kanal &amp; <b>Vier</b>"
                                        << "Kanal & Vier" << true;
    }
    void titleShowsTheStationWhole()
    {
        QFETCH(int, channel);
        QFETCH(QString, channelName);
        QFETCH(QString, shownName);
        QFETCH(bool, whole);
        // The body runs once per data row, so the station may exist already; "or ignore" lets the
        // second and third run pass.
        SqlTest::exec("insert or ignore into rdb_stations (id,name) values (30,'Radio 1')");
        SqlTest::exec("insert into rdb_channels (id,station_id,name,changetime) values "
                      "(?,30,?,'')",
                      {channel, channelName});
        QPointer<ManuellAufnahme> dialog = open(channel);
        const QString title = QString("Aufnahme auf Radio 1 - ") + shownName;
        Label* label = dialog->titleLabel();
        const QStringList lines = label->text().split('\n');
        QVERIFY2(lines.size() <= 2, qPrintable(label->text()));
        if (whole) {
            // A line break stands in the place of a space, so joining the lines with a space must
            // give back the full title, whether it took one line or two.
            QCOMPARE(lines.join(' '), title);
        } else {
            QCOMPARE(lines.size(), 2);
            QVERIFY2(lines.last().endsWith(QChar(0x2026)), qPrintable(lines.last()));
            QVERIFY(title.startsWith(lines.first()));
        }
        // The accessible name carries the complete title even when the visible text was cut with
        // an ellipsis.
        QCOMPARE(label->accessibleName(), title);
        // Measures with the label's own font, so the check covers what is drawn: no line may be
        // wider than the label's contents, and the label must be tall enough for its lines.
        const QFontMetrics metrics(label->font());
        for (const QString& line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= label->contentsRect().width(),
                     qPrintable(line));
        QVERIFY(label->contentsRect().height() >= lines.size() * metrics.height());
        // Inside the header, clear of the close button.
        QVERIFY2(QRect(QPoint(), dialog->header()->size()).contains(label->geometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(label->x())
                                .arg(label->y())
                                .arg(label->width())
                                .arg(label->height())));
        QVERIFY(!label->geometry().intersects(dialog->closeButton()->geometry()));
        dialog->onClose();
    }

    void storesAPlannedBroadcast_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("till");
        QTest::addColumn<QString>("datum");
        QTest::addColumn<int>("dauer");
        // The stored duration is the span in seconds plus one: 20:00 to 20:30 is 1800 seconds,
        // stored as 1801.
        QTest::newRow("half an hour") << "20:00"
                                      << "20:30"
                                      << "2030-05-31T20:00:00" << 1801;
        // An end earlier than the start belongs to the next day: 23:30 to 00:15 is 45 minutes,
        // 2700 seconds, stored as 2701. The date in the row stays that of the start.
        QTest::newRow("over midnight") << "23:30"
                                       << "00:15"
                                       << "2030-05-31T23:30:00" << 2701;
        // Equal times are not taken as a full day; the span is zero and only the extra second
        // remains.
        QTest::newRow("equal times") << "21:10"
                                     << "21:10"
                                     << "2030-05-31T21:10:00" << 1;
        // A start in the past is accepted as long as the end is still to come, and the stored
        // start is not moved up to the present: 11:00 to 13:00 keeps its 7200 seconds plus one.
        QTest::newRow("running already") << "11:00"
                                         << "13:00"
                                         << "2030-05-31T11:00:00" << 7201;
    }
    void storesAPlannedBroadcast()
    {
        QFETCH(QString, from);
        QFETCH(QString, till);
        QFETCH(QString, datum);
        QFETCH(int, dauer);
        QPointer<ManuellAufnahme> dialog = open();
        dialog->nameField()->setText("Hörspielnacht");
        dialog->genreBox()->setCurrentIndex(dialog->genreBox()->findText("Hörspiel"));
        setTimes(dialog, from, till);
        dialog->onOk();

        // Read directly after onOk, while the dialog still exists. It goes away only once the
        // event loop runs, which the QTRY_VERIFY at the end waits for.
        QVERIFY(dialog->sendung());
        const int id = dialog->sendung()->getId();
        QCOMPARE(SqlTest::rows(QString("select channel_id, datum, dauer, sendung_name, genre, "
                                       "status from pdb_sendungen where id = %1")
                                   .arg(id)),
                 QStringList{QString("%1|%2|%3|Hörspielnacht|%4|1")
                                 .arg(kChannel)
                                 .arg(datum)
                                 .arg(dauer)
                                 .arg(kGenre)});
        QVERIFY(armed(id));
        auto* notice = m_host.findChild<PlayerPopup*>();
        QVERIFY(notice);
        QCOMPARE(notice->kind(), 0);
        QTRY_VERIFY(!dialog);
    }

    // With the name left empty, the title is made from the station's name and the start time. The
    // genre box is left at its first entry, which is stored as genre 0.
    void emptyNameNamesTheStationAndTime()
    {
        QPointer<ManuellAufnahme> dialog = open();
        setTimes(dialog, "20:05", "21:00");
        dialog->onOk();
        QVERIFY(dialog->sendung());
        QCOMPARE(dialog->sendung()->getSendungName(), QString("Radio One, 20:05 Uhr"));
        QCOMPARE(dialog->sendung()->getGenre(), 0);
        dialog->onClose();
    }

    void refusedTimesStoreNothing_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("till");
        QTest::addColumn<bool>("february31");
        QTest::addColumn<bool>("startMarked");
        QTest::addColumn<bool>("tillMarked");
        QTest::addColumn<bool>("fromHoursError");
        // The hours need two digits. "7" marks the start label and also puts the hours field in
        // the error style.
        QTest::newRow("one hour digit") << "7:00"
                                        << "08:00" << false << true << false << true;
        // "|5" has the right length but is no number, so the start label is marked while the hours
        // field keeps its normal style.
        QTest::newRow("bar in the hours") << "|5:00"
                                          << "16:00" << false << true << false << false;
        QTest::newRow("no end") << "07:00"
                                << ":" << false << false << true << false;
        // Both times are well formed, but the end is already past. Neither side is at fault alone,
        // so just the common time label is marked.
        QTest::newRow("ended already") << "10:00"
                                       << "11:30" << false << false << false << false;
        // Start and end are both marked, because neither can be placed on a day that does not
        // exist.
        QTest::newRow("no such day") << "10:00"
                                     << "11:00" << true << true << true << false;
    }
    void refusedTimesStoreNothing()
    {
        QFETCH(QString, from);
        QFETCH(QString, till);
        QFETCH(bool, february31);
        QFETCH(bool, startMarked);
        QFETCH(bool, tillMarked);
        QFETCH(bool, fromHoursError);
        const int before = broadcastCount();
        QPointer<ManuellAufnahme> dialog = open();
        // Index 1 in both boxes means February 2031, and the day box still stands at 31. The later
        // year matters: February 2030 is past, and the refusal could then have come from the end
        // time instead of the impossible day.
        if (february31) {
            dialog->monthBox()->setCurrentIndex(1);
            dialog->yearBox()->setCurrentIndex(1);
        }
        setTimes(dialog, from, till);
        dialog->onOk();

        QCOMPARE(broadcastCount(), before);
        QVERIFY(!dialog->sendung());
        QVERIFY(marked(dialog->timeLabel()));
        QCOMPARE(marked(dialog->fromLabel()), startMarked);
        QCOMPARE(marked(dialog->tillLabel()), tillMarked);
        QCOMPARE(errorStyled(dialog->fromHoursField()), fromHoursError);
        // The expectation for the end hours is taken from the row itself: only the row with ":"
        // leaves that field empty.
        QCOMPARE(errorStyled(dialog->tillHoursField()), till == ":");
        QVERIFY(!m_host.findChild<PlayerPopup*>());
        QTest::qWait(50); // nothing happens: the dialog stays
        QVERIFY(dialog && dialog->isVisible());
        dialog->onClose();
    }

    // Loading a stored broadcast and confirming must change its row in place. The dialog opens
    // with station 0, so the channel it reports afterwards can only come from the row.
    void editMovesTheStoredTimer()
    {
        SqlTest::exec("insert into pdb_sendungen (channel_id, genre, datum, dauer, sendung_name, "
                      "status) values (?, ?, '2031-03-04T21:00:00', 3601, 'Krimi', 1)",
                      {kChannel, kGenre});
        const int id = SqlTest::value("select max(id) from pdb_sendungen").toInt();
        const int before = broadcastCount();
        QPointer<ManuellAufnahme> dialog = open(0);
        QVERIFY(dialog->loadSendung(id));
        QCOMPARE(dialog->stationId(), kChannel);
        QCOMPARE(dialog->nameField()->text(), QString("Krimi"));
        QCOMPARE(dialog->genreBox()->currentData().toInt(), kGenre);
        // Box indexes count from 0: index 3 is the 4th, index 2 is March.
        QCOMPARE(dialog->dayBox()->currentIndex(), 3);
        QCOMPARE(dialog->monthBox()->currentIndex(), 2);
        QCOMPARE(dialog->yearBox()->currentText(), QString("2031"));
        QCOMPARE(dialog->fromHoursField()->text() + dialog->fromMinutesField()->text(),
                 QString("2100"));
        // 3601 seconds from 21:00 are shown as an end of 22:00; the extra second does not reach
        // the fields.
        QCOMPARE(dialog->tillHoursField()->text() + dialog->tillMinutesField()->text(),
                 QString("2200"));

        dialog->tillHoursField()->setText("23");
        dialog->tillMinutesField()->setText("30");
        dialog->onOk();
        // An unchanged count shows that no second row was added. The new span, 21:00 to 23:30, is
        // 9000 seconds, stored as 9001.
        QCOMPARE(broadcastCount(), before);
        QCOMPARE(SqlTest::rows(QString("select datum, dauer, genre, status from pdb_sendungen "
                                       "where id = %1")
                                   .arg(id)),
                 QStringList{QString("2031-03-04T21:00:00|9001|%1|1").arg(kGenre)});
        QVERIFY(armed(id));
        QTRY_VERIFY(!dialog);
    }

    void failedUpdateIsToldAndKeepsTheDialog()
    {
        SqlTest::exec("insert into pdb_sendungen (channel_id, genre, datum, dauer, sendung_name, "
                      "status) values (?, ?, '2031-04-05T20:00:00', 3601, 'Fest', 1)",
                      {kChannel, kGenre});
        const int id = SqlTest::value("select max(id) from pdb_sendungen").toInt();
        // The timer is started before updates are refused, so there is an armed one whose survival
        // can be checked at the end.
        Database::instance()->getSendung(id)->StartTimer();
        SqlTest::exec("create trigger refuse_update before update on pdb_sendungen begin select "
                      "raise(abort, 'refused'); end");
        QPointer<ManuellAufnahme> dialog = open(0);
        QVERIFY(dialog->loadSendung(id));
        dialog->tillHoursField()->setText("23");
        dialog->onOk();
        // Dropped before the checks below: a failing QCOMPARE returns from the test at once, and a
        // trigger left behind would refuse the updates of later tests.
        SqlTest::exec("drop trigger refuse_update");

        QStringList titles;
        for (PlayerPopup* popup : m_host.findChildren<PlayerPopup*>())
            titles << popup->titleLabel()->text();
        // Comparing the whole list also proves that exactly one popup appeared, so no success
        // notice stands beside the failure.
        QCOMPARE(titles, QStringList{QCoreApplication::translate("ManuellAufnahme",
                                                                 "TEXT_POPUP_TIMER_FAIL_TITEL")});
        QTest::qWait(50); // nothing happens: the dialog stays
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->tillHoursField()->text(), QString("23"));
        // The row, the cached record and the timer stay as they were.
        QCOMPARE(
            SqlTest::rows(QString("select dauer, status from pdb_sendungen where id = %1").arg(id)),
            QStringList{"3601|1"});
        // With the end at 23:00 the new duration would have been 10801. The cached record must
        // still hold 3601, or it would disagree with the row.
        QCOMPARE(Database::instance()->getSendung(id)->getDauer(), 3601);
        QVERIFY(armed(id));
        dialog->onClose();
    }

    // A failed load returns false and leaves the dialog as it was opened: no broadcast, and the
    // station it was given.
    void missingBroadcastLeavesANewTimer()
    {
        QPointer<ManuellAufnahme> dialog = open();
        QVERIFY(!dialog->loadSendung(987654));
        QVERIFY(!dialog->sendung());
        QCOMPARE(dialog->stationId(), kChannel);
        dialog->onClose();
    }

    void fullTimeFieldMovesTheFocusOn()
    {
        QPointer<ManuellAufnahme> dialog = open();
        // The dialog sits on the veil, a window of its own over the host.
        dialog->window()->activateWindow();
        // Keyboard focus is reported only in an active window, so hasFocus would fail without this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(dialog->window()));
        dialog->fromHoursField()->setFocus();
        QTest::keyClicks(dialog->fromHoursField(), "2");
        // One digit is not enough to move on; the second one fills the field and passes the focus
        // to the next.
        QVERIFY(dialog->fromHoursField()->hasFocus());
        QTest::keyClicks(dialog->fromHoursField(), "0");
        QVERIFY(dialog->fromMinutesField()->hasFocus());
        QTest::keyClicks(dialog->fromMinutesField(), "15");
        QVERIFY(dialog->tillHoursField()->hasFocus());
        // The validator refuses an hour past 23.
        QTest::keyClicks(dialog->tillHoursField(), "25");
        // The "2" is taken, but "25" exceeds 23, so the "5" is dropped and the field stays one
        // digit short.
        QCOMPARE(dialog->tillHoursField()->text(), QString("2"));
        dialog->onClose();
    }

    // Goes through the ScreenDialogHost interface that screens use. It returns the general popup
    // type, so the casts prove which dialog was opened, and the edit call must also have loaded
    // the broadcast.
    void screenDialogsOpenTheTimer()
    {
        ScreenDialogHost::setInstance(browseDialogs());
        SqlTest::exec("insert into pdb_sendungen (channel_id, datum, dauer, sendung_name, "
                      "status) values (?, '2030-06-01T08:00:00', 61, 'Früh', 1)",
                      {kChannel});
        const int id = SqlTest::value("select max(id) from pdb_sendungen").toInt();
        QPointer<PopupWidget> fresh =
            ScreenDialogHost::instance()->openManualRecording(kChannel, &m_host);
        QVERIFY(qobject_cast<ManuellAufnahme*>(fresh.data()));
        fresh->onClose();
        auto* edit = qobject_cast<ManuellAufnahme*>(
            ScreenDialogHost::instance()->editManualRecording(kChannel, id, &m_host));
        QVERIFY(edit);
        QCOMPARE(edit->nameField()->text(), QString("Früh"));
        QCOMPARE(edit->sendung()->getId(), id);
        edit->onClose();
    }
};

QL_TEST_WIDGETS_MAIN(ManuellAufnahmeTest)
#include "tst_manuellaufnahme.moc"
