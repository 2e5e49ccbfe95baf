// Regular recordings and repeat rules of cSendung.
#include "sendung.h"

#include "database.h"
#include "dbtransaction.h"
#include "log.h"
#include "logcategories.h"
#include "periodicalrecording.h"
#include "recordingcontrol.h"
#include "servicereports.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QDebug>
#include <QSqlQuery>

namespace
{
// Values of m_wiederholungsArt that work with weekdays. getNextRepeatDate() has no next date for
// other values, and getPeriodicalRecordingText() handles 0 by itself.
enum RepeatKind { Weekly = 2, Monthly = 3 };

// Seven one-day steps meet each weekday once and end on the weekday they started from.
const int kWeeklySteps = 7;
const int kMonthlySteps = 100;
// Bits of wiederholungs_art_details: weeks 1 (days 1-7) to 5 (days 29-31) of a month.
const int kWeekBits[] = {0x01, 0x02, 0x04, 0x08, 0x10};

// Shared by the methods that look up a broadcast's group. Without a row the value is invalid and
// its toInt() gives 0, which counts as no group.
const char* const kGroupOfBroadcast = "select periodical_recording_id from pdb_group_recording "
                                      "where pdb_group_recording.sendungen_id = ?";

// Monday 0 .. Sunday 6.
int weekday(const QDate& date)
{
    // QDate counts Monday as 1 and Sunday as 7. Taking one off matches the numbers in
    // m_wiederholungTage and the index of dayNames.
    return date.dayOfWeek() - 1;
}

// Week of the month: days 1-7 are week 1, ..., days 29-31 week 5.
int weekOfMonth(const QDate& date)
{
    // Integer division: day 7 gives 13 / 7 = 1, day 8 gives 14 / 7 = 2 and day 31 gives 37 / 7 =
    // 5.
    return (date.day() + 6) / 7;
}
} // namespace

// Finds the group of the broadcast, leaves its id in m_groupId and returns its kind. With
// m_sendungId 0 a group is manual whatever its members are; otherwise the members decide between
// series and programme.
int cSendung::loadGroupInfo()
{
    m_groupId = 0;
    if (m_sendungId == 0) {
        const int group = Sql::firstValue("select periodical_recording_id from pdb_group_recording "
                                          "where sendungen_id=?",
                                          {m_id})
                              .toInt();
        if (group <= 0)
            return NoGroup;
        m_groupId = group;
        return ManualGroup;
    }

    const int group = Sql::firstValue(kGroupOfBroadcast, {m_id}).toInt();
    if (group <= 0)
        return NoGroup;
    m_groupId = group;
    // Because of the group by, a count of nothing yields no row at all; the invalid value then
    // becomes 0.
    const int parts =
        Sql::firstValue("select count(*) from pdb_sendungen,pdb_group_recording where "
                        "pdb_group_recording.sendungen_id = pdb_sendungen.id AND "
                        "pdb_group_recording.periodical_recording_id = ? AND vorschau_anzahlteile "
                        "> 0 group by pdb_group_recording.periodical_recording_id",
                        {group})
            .toInt();
    const int members =
        Sql::firstValue("select count(*) from pdb_sendungen,pdb_group_recording where "
                        "pdb_group_recording.sendungen_id = pdb_sendungen.id AND "
                        "pdb_group_recording.periodical_recording_id = ? group by "
                        "pdb_group_recording.periodical_recording_id",
                        {group})
            .toInt();
    if (members <= 0)
        return NoGroup;
    // One member without a part count is enough to make it a programme group: 3 of 3 gives
    // SeriesGroup, 2 of 3 gives ProgrammeGroup.
    return members == parts ? SeriesGroup : ProgrammeGroup;
}

// Stores the regular recording first and then has the service search for its broadcasts, since the
// search needs the order's row id. Returns the entry type, 2 for a series and 1 otherwise, or 0
// when the order was not saved.
int cSendung::sendRecordingEntry()
{
    Database* db = Database::instance();
    // The next programme request fetches everything again.
    db->setSysVal("DB_Sendungen_Time", "", true);

    const bool series = m_vorschauAnzahlTeile > 0;
    const int entryType = series ? 2 : 1;
    // Only a series is searched by keyword: the performer when m_vorschauDarstellungsart is 2,
    // otherwise the headline.
    const QString keyword =
        !series ? QString("")
                : (m_vorschauDarstellungsart == 2 ? m_inhaltInterpret : m_inhaltHeadline);
    const int group = db->savePeriodicalRecording(m_id, entryType, m_sendungId,
                                                  series ? m_vorschauAnzahlTeile : 0, keyword, 0);
    // Emptied before the result is checked, so the list is gone after a failed save too.
    m_folgen.clear();
    if (group <= 0) {
        qCDebug(lcCatalogue).noquote()
            << QString("Regelmäßige Aufnahme der Sendung %1 nicht gespeichert").arg(m_id);
        return 0;
    }

    // The order stays saved without a host and the entry type is still returned; only the search
    // is left out. A series is searched 30 days ahead, other orders 14.
    if (ServiceTrafficHost* host = ServiceTrafficHost::instance())
        host->updateSendungenSearch(this, !series, group, entryType, m_sendungId, keyword,
                                    series ? 30 : 14);
    else
        qCDebug(lcCatalogue).noquote()
            << QString("Regelmäßige Aufnahme %1: kein Dienst für die Suche").arg(group);
    return entryType;
}

// Ends the regular recording in two stages: the rows change inside one transaction, then timers
// and loaded records follow. Returns false when a statement or the commit fails, and true when
// there was no group to end.
bool cSendung::deletePeriodicalRecording()
{
    QList<int> removed;
    {
        DbTransaction transaction;
        if (!transaction.isActive())
            return false;
        const int kind = loadGroupInfo();
        // The kind has to be asked as well, because loadGroupInfo() can return NoGroup with
        // m_groupId already set when it counts no members.
        const int group = kind == NoGroup ? 0 : m_groupId;
        m_folgen.clear();
        if (group == 0)
            return true;
        if (!Sql::exec("delete from pdb_periodical_recording where id=?", {group}))
            return false;

        // Only members still in the programme or planned are taken. Those in another state, such
        // as recorded ones, keep their rows and their link to the group.
        QSqlQuery members = Sql::run(
            "select id from pdb_sendungen,pdb_group_recording where "
            "pdb_group_recording.sendungen_id=pdb_sendungen.id AND "
            "pdb_group_recording.periodical_recording_id=? AND pdb_sendungen.status in (?,?)",
            {group, Programme, Planned});
        if (!members.isActive())
            return false;
        QList<int> ids;
        while (members.next())
            ids.append(members.value(0).toInt());
        // The ids are copied and the select is finished first, so the deletes below do not run
        // while a query is still reading the same tables.
        members.finish();

        for (int id : ids) {
            // These two links go for this broadcast too; its own row and settings are kept by the
            // check that follows.
            if (!Sql::exec("delete from relation_sendung_wishlist where sendungen_id=?", {id}) ||
                !Sql::exec("delete from pdb_group_recording where periodical_recording_id=? AND "
                           "sendungen_id=? ",
                           {group, id}))
                return false;
            if (id == m_id)
                continue; // the broadcast it was ended from stays
            if (!Sql::exec("delete from pdb_sendungen where id=? AND id != ?", {id, m_id}) ||
                !Sql::exec("delete from pdb_recording_settings where sendungen_id=?", {id}))
                return false;
            removed.append(id);
        }
        if (!transaction.commit())
            return false;
    }

    // Reached only after the commit, so a failed deletion leaves timers and loaded records as they
    // were. This broadcast is never in the list, so the loop does not remove the record it runs
    // on.
    Database* db = Database::instance();
    for (int id : removed) {
        // A planned member that is gone must not record any more.
        RecordingControl::dropTimers(id);
        db->removeSendung(id);
    }
    db->emitUpdateRecording();
    return true;
}

// Gives the broadcast the settings of its group. Group settings share the table with those of
// broadcasts and are stored under the negated group id, so group 12 uses sendungen_id -12. Having
// no group, or a group without settings, counts as success.
bool cSendung::ensureRecordingSettings()
{
    QVariant group;
    // fetchFirst() keeps a failed statement apart from a missing row; firstValue() would report
    // both as no group.
    if (!Sql::fetchFirst(kGroupOfBroadcast, {m_id}, &group))
        return false;
    if (group.toInt() <= 0)
        return true;
    QVariant own;
    if (!Sql::fetchFirst("select 1 from pdb_recording_settings where sendungen_id=?",
                         {-group.toInt()}, &own))
        return false;
    return !own.isValid() || copyRecordingSettings(-group.toInt(), m_id);
}

// Finds the next date of the repeat rule at the time of day of m_datum. An invalid now stands for
// the current time; an invalid result means that no date was found. Example with days 0 and 2 at
// 20:00: when after is a coming Monday at 20:00, that day is used up, Tuesday is not listed and
// Wednesday 20:00 is returned.
QDateTime cSendung::getNextRepeatDate(const QDateTime& after, const QDateTime& now) const
{
    const QDateTime base = dateTimeFromString(m_datum);
    if (!base.isValid())
        return QDateTime(); // no time of day to carry
    const QTime time = base.time();
    const QDateTime current = now.isValid() ? now : QDateTime::currentDateTime();
    const QDateTime from = after.isValid() && after > current ? after : current;
    const QDate stepStart = after.isValid() ? after.date() : base.date();
    const auto listed = [this](const QDate& date) {
        return m_wiederholungTage.contains(weekday(date));
    };

    switch (m_wiederholungsArt) {
    case Weekly: {
        if (m_wiederholungTage.isEmpty())
            return QDateTime();
        const QDateTime sameDay(from.date(), time);
        // Without the comparison, passing in the previous result would return the same date again.
        if (listed(from.date()) && (!after.isValid() || after < sameDay)) {
            qCDebug(lcCatalogue) << "next " << sameDay << "current: " << current;
            return sameDay;
        }
        QDate day = stepStart;
        for (int step = 0; step < kWeeklySteps; ++step) {
            day = day.addDays(1);
            if (listed(day))
                return QDateTime(day, time);
        }
        return QDateTime();
    }
    case Monthly: {
        if (m_wiederholungTage.isEmpty() || m_wiederholungsArtDetails == 0)
            return QDateTime();
        // Turns the bits into week numbers: 0x05 has the bits 0x01 and 0x04 and gives weeks 1 and
        // 3.
        QList<int> weeks;
        for (int i = 0; i < 5; ++i) {
            if (m_wiederholungsArtDetails & kWeekBits[i])
                weeks.append(i + 1);
        }
        QDate day = stepStart;
        for (int step = 0; step < kMonthlySteps; ++step) {
            // The start day itself is not tried. With Monday and week 2, a start on Monday the 3rd
            // passes over the other weekdays to Monday the 10th, where (10 + 6) / 7 = 2 matches.
            day = day.addDays(1);
            if (listed(day) && weeks.contains(weekOfMonth(day)))
                return QDateTime(day, time);
        }
        return QDateTime();
    }
    default:
        return QDateTime();
    }
}

// Builds the rule followed by start and end time, for example "Mo, Mi, 20:15 - 21:00" before
// translation.
QString cSendung::getPeriodicalRecordingText() const
{
    QDateTime start = dateTimeFromString(m_datum);
    int length = m_dauer;
    const int group = Sql::firstValue(kGroupOfBroadcast, {m_id}).toInt();
    if (group > 0) {
        QSqlQuery order =
            Sql::run("select datum,dauer from pdb_periodical_recording where id = ?", {group});
        // Date and length are taken from the order together, and only when it has a date;
        // otherwise both stay those of the broadcast.
        if (order.isActive() && order.next() && !order.value(0).toString().isEmpty()) {
            start = dateTimeFromString(order.value(0).toString());
            length = order.value(1).toInt();
        }
    }

    const QString dayNames[] = {tr("Mo"), tr("Di"), tr("Mi"), tr("Do"),
                                tr("Fr"), tr("Sa"), tr("So")};
    const auto appendDays = [&](QString* text) {
        for (int day : m_wiederholungTage) {
            // Keeps a stored day outside 0 to 6 from reading past dayNames.
            if (day >= 0 && day < 7)
                *text += dayNames[day] + ", ";
        }
    };

    QString text;
    switch (m_wiederholungsArt) {
    case 0:
        // Separated from the times as the weekdays of the other kinds are.
        text = tr("Sondersendung") + ", ";
        break;
    case Weekly:
        appendDays(&text);
        break;
    case Monthly: {
        const QString weekNames[] = {tr("1.,"), tr("2.,"), tr("3.,"), tr("4.,"), tr("5.,")};
        text = tr("Jeden") + " ";
        for (int i = 0; i < 5; ++i) {
            if (m_wiederholungsArtDetails & kWeekBits[i])
                text += weekNames[i];
        }
        // Drops the comma of the last week: weeks 1 and 3 give "Jeden 1.,3." before the days.
        // Without a week it takes the space instead, which the next line puts back.
        text.chop(1);
        text += " ";
        appendDays(&text);
        break;
    }
    default:
        break;
    }
    // The length is in seconds. Only times are shown, so 23:30 with 3600 seconds reads "23:30 -
    // 00:30".
    return text + start.toString("hh:mm") + " - " + start.addSecs(length).toString("hh:mm");
}
