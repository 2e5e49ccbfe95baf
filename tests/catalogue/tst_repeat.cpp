/*
 * Checks the repeat rules of regular recordings: the next date and the text of a rule, the kind of
 * a group, the end of an order, and the planning of coming broadcasts. The helpers write the rows
 * directly: an order in pdb_periodical_recording, its broadcasts in pdb_sendungen, and the links
 * between them in pdb_group_recording. Options lie in pdb_recording_settings under the id of a
 * broadcast or the negated id of an order. The tests of date calculation and planning pass in the
 * current time, so their results do not depend on the clock.
 */
#include "catalogfixture.h"
#include "periodicalrecording.h"
#include "recordinghost.h"
#include "sendung.h"
#include "testenv.h"

#include <QSignalSpy>

namespace
{
// A host on which nothing ever records, so that timers and deletions can be tested without a real
// recording.
class TimerHostDouble : public RecordingHost
{
public:
    bool isRecording(int) const override { return false; }
    // Calls the continuation at once: a caller that waits for the stop goes on within the same
    // call.
    void stopRecording(int, std::function<void()> stopped) override { stopped(); }
    void startRecording(cSendung*) override {}
    bool endRecording(int) override { return false; }
    void cancelRecording(int) override {}
};

// Text in another format gives an invalid QDateTime, which in a table would look like the expected
// "no date".
QDateTime at(const QString& text)
{
    return QDateTime::fromString(text, "yyyy-MM-dd HH:mm");
}

// An order row; returns its id.
int order(int type, int channelId = 0, const QString& datum = QString(), int dauer = 0, int art = 0,
          int details = 0, const QString& tage = QString())
{
    // The fixed genre 7 and the name 'Regel' turn up again in expansionPlansFourAhead, which
    // checks that planned broadcasts take them from the order. The weekdays are a comma list such
    // as "0,3", with 0 for Monday. The new row id serves as the group id everywhere below.
    return Fixture::exec(
               "insert into pdb_periodical_recording (sendungen_id,eintrag_typ,sendung_id,"
               "anzahl_teil,stichwort,genre_id,channel_id,sendung_name,datum,dauer,"
               "wiederholungs_art,wiederholungs_art_details,wiederholung_tage) values "
               "(0,?,0,0,'',7,?,'Regel',?,?,?,?,?)",
               {type, channelId, datum, dauer, art, details, tage})
        .lastInsertId()
        .toInt();
}

// Makes a broadcast and links it to the order. The returned id is that of the broadcast, not of
// the link row.
int member(int orderId, const QString& datum, int status, int parts = 0, int sendungId = 500)
{
    const int id = Fixture::sendung(3, datum, 3600, status);
    Fixture::exec("update pdb_sendungen set vorschau_anzahlteile=?, sendung_id=? where id=?",
                  {parts, sendungId, id});
    Fixture::exec("insert into pdb_group_recording (periodical_recording_id,sendungen_id) values "
                  "(?,?)",
                  {orderId, id});
    return id;
}

// The key is a broadcast id, or the negated order id for the options of a whole group. The value
// of schneiden serves as a mark by which a test recognises whose options were copied.
void settingsRow(int key, int schneiden)
{
    Fixture::exec("insert into pdb_recording_settings (sendungen_id,runterfahren,schneiden) values "
                  "(?,1,?)",
                  {key, schneiden});
}

// Lists the broadcasts of the order whatever their status. The dates are ISO text, so sorting them
// as text puts them in time order.
QStringList plannedDates(int orderId)
{
    QStringList dates;
    for (const QVariant& d :
         Fixture::column("select datum from pdb_sendungen,pdb_group_recording where "
                         "pdb_group_recording.sendungen_id=pdb_sendungen.id and "
                         "periodical_recording_id=? order by datum",
                         {orderId}))
        dates.append(d.toString());
    return dates;
}
} // namespace

class TestRepeat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(Fixture::openDatabase()); }

    void init() { Fixture::clear(Fixture::kGuideTables); }

    // The host is a local variable of a test, so the pointer to it must not outlast that test. Qt
    // Test calls this also when a check has failed and left the test early.
    void cleanup() { RecordingHost::setInstance(nullptr); }

    void nextRepeatDate_data()
    {
        // Kind 2 is weekly and 3 monthly. For monthly rules, details is a bit mask of the weeks,
        // with bit 0 for the first: 0x05 is the first and third, 0x10 the fifth. Days count from 0
        // for Monday to 6 for Sunday.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("details");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QDateTime>("after");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expected");

        // 2030-01-01 is a Tuesday; the broadcast starts at 20:00.
        const QDateTime tuesdayMorning = at("2030-01-01 10:00");
        // Day 2 is Wednesday, 2 January; at 19:00 the start at 20:00 is still ahead, so the same
        // day counts.
        QTest::newRow("weekly: same day before the time")
            << 2 << 0 << QList<int>{2} << at("2030-01-02 19:00") << tuesdayMorning
            << at("2030-01-02 20:00");
        // One hour past the start the same Wednesday is lost, and the next is 9 January.
        QTest::newRow("weekly: same day after the time")
            << 2 << 0 << QList<int>{2} << at("2030-01-02 21:00") << tuesdayMorning
            << at("2030-01-09 20:00");
        // The search starts from the later of the two times. Counted from 20 December it would
        // give Wednesday, 26 December, which is already past.
        QTest::newRow("weekly: after in the past counts from now")
            << 2 << 0 << QList<int>{2} << at("2029-12-20 12:00") << at("2030-01-02 10:00")
            << at("2030-01-02 20:00");
        QTest::newRow("weekly: Monday and Thursday from a Tuesday")
            << 2 << 0 << QList<int>{0, 3} << tuesdayMorning << tuesdayMorning
            << at("2030-01-03 20:00");
        // The result has to lie strictly after the given time; otherwise asking from a broadcast's
        // own start would return that broadcast again.
        QTest::newRow("weekly: Monday and Thursday from Thursday's broadcast")
            << 2 << 0 << QList<int>{0, 3} << at("2030-01-03 20:00") << tuesdayMorning
            << at("2030-01-07 20:00");
        QTest::newRow("weekly: empty weekday list")
            << 2 << 0 << QList<int>{} << tuesdayMorning << tuesdayMorning << QDateTime();
        // Values outside 0 to 6 match no weekday, so the search ends without a date.
        QTest::newRow("weekly: no valid weekday")
            << 2 << 0 << QList<int>{7, -1} << tuesdayMorning << tuesdayMorning << QDateTime();
        QTest::newRow("monthly: first Monday") << 3 << 0x05 << QList<int>{0} << tuesdayMorning
                                               << tuesdayMorning << at("2030-01-07 20:00");
        // 14 January is the second Monday, whose bit is not set in 0x05, so it is passed over for
        // the 21st.
        QTest::newRow("monthly: third Monday")
            << 3 << 0x05 << QList<int>{0} << at("2030-01-07 20:00") << tuesdayMorning
            << at("2030-01-21 20:00");
        // The 28th is the fourth Monday and does not match either; the count of weeks starts again
        // with February.
        QTest::newRow("monthly: first Monday of the next month")
            << 3 << 0x05 << QList<int>{0} << at("2030-01-21 20:00") << tuesdayMorning
            << at("2030-02-04 20:00");
        // The first month of 2030 with five Mondays is April, with the fifth on the 29th. That is
        // 118 days after 1 January and beyond the reach of the search.
        QTest::newRow("monthly: fifth Monday, none within 100 days")
            << 3 << 0x10 << QList<int>{0} << tuesdayMorning << tuesdayMorning << QDateTime();
        // The same 29 April is 87 days from 1 February, so here the search finds it.
        QTest::newRow("monthly: fifth Monday skips months without one")
            << 3 << 0x10 << QList<int>{0} << at("2030-02-01 10:00") << tuesdayMorning
            << at("2030-04-29 20:00");
        QTest::newRow("monthly: details 0")
            << 3 << 0 << QList<int>{0} << tuesdayMorning << tuesdayMorning << QDateTime();
        QTest::newRow("monthly: empty weekday list")
            << 3 << 0x01 << QList<int>{} << tuesdayMorning << tuesdayMorning << QDateTime();
        // Every weekday is set, so the missing date comes from the kind alone and not from an
        // empty rule.
        QTest::newRow("one-off") << 0 << 0 << QList<int>{0, 1, 2, 3, 4, 5, 6} << tuesdayMorning
                                 << tuesdayMorning << QDateTime();
        // All five weeks and all weekdays are given, and still there is no date, as the kind
        // decides first.
        QTest::newRow("kind 1 has no rule") << 1 << 0x1f << QList<int>{0, 1, 2, 3, 4, 5, 6}
                                            << tuesdayMorning << tuesdayMorning << QDateTime();
    }

    void nextRepeatDate()
    {
        QFETCH(int, kind);
        QFETCH(int, details);
        QFETCH(QList<int>, days);
        QFETCH(QDateTime, after);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expected);

        cSendung sendung;
        // What the expected dates take from this is the time of day, 20:00; the day itself lies
        // well before the searched range.
        sendung.setDatum("2029-11-05T20:00:00");
        sendung.setWiederholungsArt(kind);
        sendung.setWiederholungsArtDetails(details);
        sendung.setWiederholungTage(days);
        QCOMPARE(sendung.getNextRepeatDate(after, now), expected);
    }

    void nextRepeatDateNeedsAStartTime()
    {
        cSendung sendung;
        // The rule is complete and allows each weekday, but no date was set, so there is no time
        // of day to build a result from.
        sendung.setWiederholungsArt(2);
        sendung.setWiederholungTage({0, 1, 2, 3, 4, 5, 6});
        QVERIFY(
            !sendung.getNextRepeatDate(at("2030-01-01 10:00"), at("2030-01-01 10:00")).isValid());
    }

    void repeatText_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("details");
        QTest::addColumn<QList<int>>("days");
        QTest::addColumn<QString>("expected");

        // Each weekday is followed by a comma and a blank, the last one too, which is what
        // separates the days from the times.
        QTest::newRow("weekly keeps the last separator")
            << 2 << 0 << QList<int>{0, 2} << "Mo, Mi, 20:00 - 21:00";
        // Bits 0 and 2 of the mask appear as "1.,3.", so the week numbers in the text count from
        // 1.
        QTest::newRow("monthly first and third week")
            << 3 << 0x05 << QList<int>{0} << "Jeden 1.,3. Mo, 20:00 - 21:00";
        QTest::newRow("one-off") << 0 << 0 << QList<int>{} << "Sondersendung, 20:00 - 21:00";
        QTest::newRow("other kinds: times only") << 5 << 0 << QList<int>{1} << "20:00 - 21:00";
        // 6 is Sunday, the last valid day; 7 has no name and leaves no stray separator behind.
        QTest::newRow("days beyond Sunday are left out")
            << 2 << 0 << QList<int>{6, 7} << "So, 20:00 - 21:00";
    }

    void repeatText()
    {
        QFETCH(int, kind);
        QFETCH(int, details);
        QFETCH(QList<int>, days);
        QFETCH(QString, expected);

        cSendung sendung;
        sendung.setDatum("2030-01-07T20:00:00");
        // The length is in seconds: 20:00 plus 3600 gives the 21:00 of the expected texts.
        sendung.setDauer(3600);
        sendung.setWiederholungsArt(kind);
        sendung.setWiederholungsArtDetails(details);
        sendung.setWiederholungTage(days);
        QCOMPARE(sendung.getPeriodicalRecordingText(), expected);
    }

    void repeatTextTakesTheTimesOfTheOrder()
    {
        // The order starts at 06:30 and lasts 5400 seconds, so it ends at 08:00. Its broadcast
        // starts at 20:00 and lasts an hour, so the expected text shows which of the two was used.
        const int group = order(4, 3, "2030-01-01T06:30:00", 5400, 2, 0, "1");
        cSendung sendung;
        QVERIFY(sendung.load(cSendung::ById, member(group, "2030-01-08T20:00:00", 1)));
        // The member row was written without a repeat rule, so the rule is set on the object after
        // loading.
        sendung.setWiederholungsArt(2);
        sendung.setWiederholungTage({1});
        QCOMPARE(sendung.getPeriodicalRecordingText(), QString("Di, 06:30 - 08:00"));
    }

    void groupKinds()
    {
        // The entry type of the order is 2 for a series, 1 for a programme and 4 for a manual one.
        // The programme order has one broadcast with four parts and one with none, so a part count
        // on the loaded broadcast alone does not make its group a series.
        const int series = order(2);
        const int a = member(series, "2030-01-08T20:00:00", 1, 4);
        member(series, "2030-01-15T20:00:00", 1, 4);
        const int programme = order(1);
        const int b = member(programme, "2030-01-08T20:00:00", 1, 4);
        member(programme, "2030-01-09T20:00:00", 1, 0);
        const int manual = order(4);
        const int c = member(manual, "2030-01-08T20:00:00", 1, 0, 0);
        const int loose = Fixture::sendung(3, "2030-01-08T20:00:00", 60, 0);

        const QList<QPair<int, int>> expected = {{a, cSendung::SeriesGroup},
                                                 {b, cSendung::ProgrammeGroup},
                                                 {c, cSendung::ManualGroup},
                                                 {loose, cSendung::NoGroup}};
        // Matches the list above by position; 0 is the group id of a broadcast that belongs to no
        // order.
        const QList<int> groups = {series, programme, manual, 0};
        for (int i = 0; i < expected.size(); ++i) {
            cSendung sendung;
            QVERIFY(sendung.load(cSendung::ById, expected.at(i).first));
            // Called before getGroupId, since the check of the id below relies on the group having
            // been looked up.
            QCOMPARE(sendung.loadGroupInfo(), expected.at(i).second);
            QCOMPARE(sendung.getGroupId(), groups.at(i));
        }
    }

    void endingARegularRecordingKeepsRecordingsAndItsOrigin()
    {
        TimerHostDouble host;
        RecordingHost::setInstance(&host);
        const int group = order(1);
        // The broadcast from which the order is ended. It stays even though it is merely planned,
        // like the planned one that goes, but it loses its link to the group.
        const int origin = member(group, "2030-01-01T20:00:00", cSendung::Planned);
        const int programme = member(group, "2030-01-02T20:00:00", cSendung::Programme);
        const int planned = member(group, "2030-01-03T20:00:00", cSendung::Planned);
        const int recorded = member(group, "2030-01-04T20:00:00", cSendung::Recorded);
        const int recording = member(group, "2030-01-05T20:00:00", cSendung::Recording);
        // Options and wish list entry hang on the planned broadcast and have to go with it, or
        // they would point to an id that no longer exists.
        settingsRow(planned, 1);
        Fixture::exec("insert into relation_sendung_wishlist values (9,?)", {planned});
        // A second order with its own planned broadcast shows that the deletion keeps to one
        // group.
        const int otherGroup = order(1);
        const int other = member(otherGroup, "2030-01-03T20:00:00", cSendung::Planned);

        // Timers are set for the two broadcasts that go and for the one of the other order, whose
        // timer must survive.
        for (int id : {programme, planned, other})
            RecordingControl::instance()->addStartTimer(id);
        cSendung sendung;
        QVERIFY(sendung.load(cSendung::ById, origin));
        // Created after the preparations, so that it counts just the signals of the deletion.
        QSignalSpy changed(Database::instance(), &Database::updateRecording);
        QVERIFY(sendung.deletePeriodicalRecording());

        QCOMPARE(Fixture::count("pdb_periodical_recording", "id=?", {group}), 0);
        for (int id : {programme, planned}) {
            QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 0);
            QCOMPARE(Fixture::count("pdb_group_recording", "sendungen_id=?", {id}), 0);
        }
        QCOMPARE(Fixture::count("relation_sendung_wishlist"), 0);
        QCOMPARE(Fixture::count("pdb_recording_settings", "sendungen_id=?", {planned}), 0);
        for (int id : {origin, recorded, recording, other})
            QCOMPARE(Fixture::count("pdb_sendungen", "id=?", {id}), 1);
        QCOMPARE(Fixture::count("pdb_group_recording", "sendungen_id=?", {origin}), 0);
        QCOMPARE(Fixture::count("pdb_group_recording", "periodical_recording_id=?", {otherGroup}),
                 1);
        QVERIFY(!Fixture::hasTimer(programme) && !Fixture::hasTimer(planned));
        QVERIFY(Fixture::hasTimer(other));
        // RecordingControl is a shared instance, so a timer left in it could carry over into later
        // tests.
        RecordingControl::instance()->removeTimer(other);
        // Two broadcasts and an order are gone, but the views are told once.
        QCOMPARE(changed.count(), 1);
    }

    void endingWithoutAGroupChangesNothing()
    {
        const int loose = Fixture::sendung(3, "2030-01-08T20:00:00", 60, 1);
        const int group = order(1);
        member(group, "2030-01-09T20:00:00", 1);
        cSendung sendung;
        QVERIFY(sendung.load(cSendung::ById, loose));
        // Having no group is not an error: the call reports success and must not mistake the
        // existing order for its own.
        QVERIFY(sendung.deletePeriodicalRecording());
        QCOMPARE(Fixture::count("pdb_sendungen"), 2);
        QCOMPARE(Fixture::count("pdb_periodical_recording"), 1);
    }

    void groupOptionsAreCopied()
    {
        const int group = order(1);
        const int withOptions = member(group, "2030-01-08T20:00:00", 1);
        // The options of the group lie under the negated order id. ensureRecordingSettings has to
        // copy them to the broadcast's own id, which has no row yet.
        settingsRow(-group, 3);
        cSendung sendung;
        QVERIFY(sendung.load(cSendung::ById, withOptions));
        QVERIFY(sendung.ensureRecordingSettings());
        QCOMPARE(Fixture::value("select schneiden from pdb_recording_settings where "
                                "sendungen_id=?",
                                {withOptions})
                     .toInt(),
                 3);

        // A group without its own options leaves the broadcast's alone.
        const int bare = order(1);
        // This broadcast has options of its own with the mark 5 and its group has none. Copying
        // must not overwrite them with defaults.
        const int kept = member(bare, "2030-01-09T20:00:00", 1);
        settingsRow(kept, 5);
        QVERIFY(sendung.load(cSendung::ById, kept));
        QVERIFY(sendung.ensureRecordingSettings());
        QCOMPARE(Fixture::value("select schneiden from pdb_recording_settings where "
                                "sendungen_id=?",
                                {kept})
                     .toInt(),
                 5);
    }

    void expansionPlansFourAhead_data()
    {
        // Dates already linked to the order before the call, and the dates that should be linked
        // after it.
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("expected");

        // Monday and Thursday at 20:00, expanded on Tuesday 2030-01-01 at 10:00.
        QTest::newRow("nothing planned")
            << QStringList()
            << QStringList{"2030-01-03T20:00:00", "2030-01-07T20:00:00", "2030-01-10T20:00:00",
                           "2030-01-14T20:00:00"};
        // Planning continues after the last planned date and does not fill the gap on 3 January: 7
        // is there, and 10, 14 and 17 bring the number to four.
        QTest::newRow("one planned: three follow it")
            << QStringList{"2030-01-07T20:00:00"}
            << QStringList{"2030-01-07T20:00:00", "2030-01-10T20:00:00", "2030-01-14T20:00:00",
                           "2030-01-17T20:00:00"};
        QTest::newRow("four planned: none more")
            << QStringList{"2030-01-03T20:00:00", "2030-01-07T20:00:00", "2030-01-10T20:00:00",
                           "2030-01-14T20:00:00"}
            << QStringList{"2030-01-03T20:00:00", "2030-01-07T20:00:00", "2030-01-10T20:00:00",
                           "2030-01-14T20:00:00"};
        // 08:00 is before the current time of 10:00, so it is not one of the four ahead. Four new
        // ones are added and the list has five.
        QTest::newRow("one earlier today does not count")
            << QStringList{"2030-01-01T08:00:00"}
            << QStringList{"2030-01-01T08:00:00", "2030-01-03T20:00:00", "2030-01-07T20:00:00",
                           "2030-01-10T20:00:00", "2030-01-14T20:00:00"};
        QTest::newRow("past ones do not count")
            << QStringList{"2029-12-31T20:00:00"}
            << QStringList{"2029-12-31T20:00:00", "2030-01-03T20:00:00", "2030-01-07T20:00:00",
                           "2030-01-10T20:00:00", "2030-01-14T20:00:00"};
    }

    void expansionPlansFourAhead()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, expected);

        // A manual order on channel 12, weekly on Monday and Thursday. The new broadcasts take the
        // time of day 20:00 from its date, which is long past.
        const int group = order(4, 12, "2029-06-03T20:00:00", 3600, 2, 0, "0,3");
        // The mark 2 in the options of the group must turn up in the options of each new
        // broadcast.
        settingsRow(-group, 2);
        for (const QString& datum : existing)
            member(group, datum, cSendung::Planned);

        QSignalSpy changed(Database::instance(), &Database::updateRecording);
        QVERIFY(createNextPeriodicalRecording(group, at("2030-01-01 10:00")));
        QCOMPARE(plannedDates(group), expected);
        // One signal for the whole batch, and none when four were already planned and nothing was
        // added.
        QCOMPARE(changed.count(), expected.size() > existing.size() ? 1 : 0);

        // Picks the broadcasts whose date is not among those the test put in itself, thus the
        // newly planned ones. The inner select adds the mark from their own options row and gives
        // null, read as 0, if the copy is missing.
        QSqlQuery made = Fixture::exec(
            "select channel_id,sendung_name,dauer,genre,status,wiederholungs_art,"
            "wiederholung_tage,(select schneiden from pdb_recording_settings where "
            "sendungen_id=pdb_sendungen.id) from pdb_sendungen where datum not in ('" +
            existing.join("','") + "')");
        int count = 0;
        while (made.next()) {
            ++count;
            QCOMPARE(made.value(0).toInt(), 12);
            QCOMPARE(made.value(1).toString(), QString("Regel"));
            QCOMPARE(made.value(2).toInt(), 3600);
            QCOMPARE(made.value(3).toInt(), 7);
            QCOMPARE(made.value(4).toInt(), int(cSendung::Planned));
            QCOMPARE(made.value(5).toInt(), 2);
            QCOMPARE(made.value(6).toString(), QString("0,3"));
            QCOMPARE(made.value(7).toInt(), 2);
        }
        // Without this count the checks in the loop would also pass if the query had found no row.
        QCOMPARE(count, expected.size() - existing.size());
    }

    void ruleWithoutNextDatePlansNothing_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("details");
        QTest::addColumn<QString>("days");

        // Each of these rows lacks one thing that planning needs: a week, a weekday, a kind with a
        // rule, or a channel. In the last one the weekly rule itself would give a date.
        QTest::newRow("monthly, no week chosen") << 12 << 3 << 0 << "0";
        QTest::newRow("weekly, no day chosen") << 12 << 2 << 0 << "";
        QTest::newRow("kind 1") << 12 << 1 << 0 << "0";
        QTest::newRow("no channel") << 0 << 2 << 0 << "0";
    }

    void ruleWithoutNextDatePlansNothing()
    {
        QFETCH(int, channel);
        QFETCH(int, kind);
        QFETCH(int, details);
        QFETCH(QString, days);

        const int group = order(4, channel, "2029-06-03T20:00:00", 3600, kind, details, days);
        // Called twice, as at two program starts, to show that a rule without a date leaves
        // nothing behind on a repeat either.
        for (int start = 0; start < 2; ++start)
            QVERIFY(createNextPeriodicalRecording(group, at("2030-01-01 10:00")));
        QCOMPARE(Fixture::count("pdb_sendungen"), 0);
        QCOMPARE(Fixture::count("pdb_group_recording"), 0);
        // No order has this id. The call still returns true, so an order that is gone counts as
        // nothing to do and not as a failure.
        QVERIFY(createNextPeriodicalRecording(group + 100, at("2030-01-01 10:00")));
    }
};

QL_TEST_MAIN(TestRepeat)
#include "tst_repeat.moc"
