/*
 * Runs the form that creates a planned broadcast by hand or edits a stored one. buildContent makes
 * and fills the fields, and loadSendung, which needs them, may then replace the defaults with a
 * stored record. onOk turns the fields into a start and an end and either marks what is wrong or
 * calls store. As save returns no result, store reads the data back to learn whether it worked,
 * and only then arms the timer and closes the form. m_sendung decides between the two modes: null
 * means that a new record is made.
 */
#include "manuellaufnahme.h"

#include "browsedialogs.h"
#include "channel.h"
#include "combobox.h"
#include "database.h"
#include "label.h"
#include "lineedit.h"
#include "recordingclock.h"
#include "sendung.h"
#include "skinatlas.h"
#include "sqlhelpers.h"
#include "texthelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSqlQuery>

#include <memory>

namespace
{
constexpr int kLabelFont = 32;
constexpr int kFieldFont = 34;
constexpr int kMarkedFont = 35;
// Number of years offered, counting the current one: in 2030 the list runs from 2030 to 2033.
constexpr int kYears = 4;

// Whole-text patterns of the time fields (the validators anchor them the same way).
const QRegularExpression& hoursPattern()
{
    // anchoredPattern puts the alternatives in a group before anchoring them, so both must match
    // the whole text: "07" and "23" pass, "7", "24" and "123" do not.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[01][0-9]|2[0-3]")));
    return pattern;
}

const QRegularExpression& minutesPattern()
{
    // Takes "00" to "59"; a single digit does not match.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-5][0-9]")));
    return pattern;
}

// The field's value when it holds two digits the pattern takes, else -1.
int twoDigits(const LineEdit* field, const QRegularExpression& pattern)
{
    // The pattern is checked before the conversion, so "07" gives 7 while "7" and an empty field
    // give -1, which no valid time can equal.
    return pattern.match(field->text()).hasMatch() ? field->text().toInt() : -1;
}

void setLabelFont(Label* label, int fontIndex)
{
    // Without a font of that index the label keeps the one it has.
    if (const Font* font = SkinAtlas::instance()->font(fontIndex))
        label->setSkinFont(font);
}

Label* noFocusLabel(const QString& text, QWidget* parent)
{
    auto* label = new Label(kLabelFont, text, parent);
    label->setWordWrap(false);
    label->setFocusPolicy(Qt::NoFocus);
    return label;
}

// The station's name as stored in a broadcast's name (HTML) and as the title shows it.
QString stationName(int stationId)
{
    const cChannel* channel = Database::instance()->getChannel(stationId);
    return channel ? channel->getDisplayName() : QString();
}
QString plainStationName(int stationId)
{
    // An unknown station gives an empty text, so callers need no null check.
    const cChannel* channel = Database::instance()->getChannel(stationId);
    return channel ? channel->getPlainDisplayName() : QString();
}
} // namespace

ManuellAufnahme::ManuellAufnahme(int stationId, QWidget* host)
    : PopupWidget(host), m_stationId(stationId), m_host(host)
{
}

QString ManuellAufnahme::titleText() const
{
    // Width 0 means no padding, so the fill character has no effect here.
    return tr("TEXT_POPUP_TIMER_MANUELL_TITEL")
        .arg(plainStationName(m_stationId), 0, QLatin1Char(' '));
}

QString ManuellAufnahme::buttonText() const
{
    return tr("TEXT_POPUP_TIMERBTN");
}

void ManuellAufnahme::buildContent(QWidget* container)
{
    auto* grid = new QGridLayout(container);
    grid->setVerticalSpacing(11);
    grid->setHorizontalSpacing(9);
    grid->setContentsMargins(0, 0, 0, 0);
    // This spacer and its twin in row 6 share the spare height, which keeps the form vertically
    // centred.
    grid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);

    // Ties a caption to its field: focus given to the label goes on to the field, and the field
    // carries the caption as its accessible name.
    auto addCaption = [&](const QString& text, int row, QWidget* buddy) {
        auto* label = new Label(kLabelFont, text, container);
        label->setWordWrap(false);
        label->setFocusProxy(buddy);
        buddy->setAccessibleName(text);
        grid->addWidget(label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
        return label;
    };

    m_name = new LineEdit(kFieldFont, QString(), container);
    m_name->setMinimumSize(200, 22);
    addCaption(tr("TEXT_POPUP_TIMER_MANUELL_SENDUNG"), 1, m_name);
    grid->addWidget(m_name, 1, 1);

    m_genre = new ComboBox(kFieldFont, container);
    m_genre->setMinimumSize(200, 22);
    addCaption(tr("TEXT_POPUP_ADDOWN_GENRE"), 2, m_genre);
    grid->addWidget(m_genre, 2, 1);
    grid->addItem(new QSpacerItem(1, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 3, 0);

    auto* dateRow = new QHBoxLayout();
    dateRow->setSpacing(5);
    // Goes through the addresses of the members so that each new box is stored in its own member.
    // The order here is also the order on screen.
    for (ComboBox** box : {&m_day, &m_month, &m_year}) {
        *box = new ComboBox(kFieldFont, container);
        (*box)->setMinimumSize(30, 22);
        dateRow->addWidget(*box);
    }
    dateRow->addStretch();
    addCaption(tr("TEXT_POPUP_TIMER_MANUELL_DATE"), 4, m_day);
    grid->addLayout(dateRow, 4, 1);

    m_timeLabel = noFocusLabel(tr("TEXT_POPUP_TIMER_MANUELL_TIME"), container);
    grid->addWidget(m_timeLabel, 5, 0, Qt::AlignRight | Qt::AlignVCenter);
    m_fromLabel = noFocusLabel(tr("TEXT_POPUP_TIMER_MANUELL_TIME_FROM"), container);
    m_tillLabel = noFocusLabel(tr("TEXT_POPUP_TIMER_MANUELL_TIME_TILL"), container);
    auto* timeRow = new QHBoxLayout();
    timeRow->setSpacing(2);
    // The field owns its validator. textEdited is emitted for typing only, so the setText calls in
    // loadSendung do not make the focus jump.
    auto addTimeField = [&](const QRegularExpression& pattern) {
        auto* field = new LineEdit(kFieldFont, QString(), container);
        field->setMinimumSize(22, 22);
        field->setMaxLength(2);
        field->setValidator(new QRegularExpressionValidator(pattern, field));
        connect(field, &QLineEdit::textEdited, this, &ManuellAufnahme::lineedit_text_changed);
        timeRow->addWidget(field);
        return field;
    };
    timeRow->addWidget(m_fromLabel);
    m_fromHours = addTimeField(hoursPattern());
    timeRow->addWidget(noFocusLabel(QStringLiteral(":"), container));
    m_fromMinutes = addTimeField(minutesPattern());
    timeRow->addWidget(noFocusLabel(QStringLiteral(" "), container));
    timeRow->addWidget(m_tillLabel);
    m_tillHours = addTimeField(hoursPattern());
    timeRow->addWidget(noFocusLabel(QStringLiteral(":"), container));
    m_tillMinutes = addTimeField(minutesPattern());
    timeRow->addStretch();
    grid->addLayout(timeRow, 5, 1);
    grid->addItem(new QSpacerItem(1, 1, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);

    m_fromLabel->setFocusProxy(m_fromHours);
    m_tillLabel->setFocusProxy(m_tillHours);
    m_fromHours->setAccessibleName(m_timeLabel->text() + m_fromLabel->text());
    m_fromMinutes->setAccessibleName(m_fromLabel->text());
    m_tillHours->setAccessibleName(m_tillLabel->text());
    m_tillMinutes->setAccessibleName(m_tillLabel->text());
    // Comes last because it fills the genre and date boxes made above.
    fillLists();
}

void ManuellAufnahme::fillLists()
{
    // The first entry carries 0, which store saves as the genre when nothing was chosen.
    m_genre->addItem(tr("TEXT_POPUP_CHOOSE"), 0);
    // The left join leaves the relation's columns null for a genre that no row names as main_id,
    // and the where clause keeps just those. A genre that appears as main_id is left out of the
    // list.
    QSqlQuery query = Sql::run(QStringLiteral(
        "SELECT define_sendung_genre.id, define_sendung_genre.name FROM define_sendung_genre "
        "LEFT JOIN relation_sendung_genre_genre on define_sendung_genre.id = "
        "relation_sendung_genre_genre.main_id WHERE relation_sendung_genre_genre.id IS NULL "
        "ORDER BY define_sendung_genre.name"));
    while (query.next())
        m_genre->addItem(query.value(1).toString(), query.value(0).toInt());

    // The list has 31 days whatever the month; enteredTime rejects dates that do not exist. Index
    // 0 is day 1, so readers add 1 and writers subtract 1.
    for (int day = 1; day <= 31; ++day)
        m_day->addItem(QStringLiteral("%1.").arg(day, 2, 10, QLatin1Char('0')));
    // Filled and read back by index, so any locale's month names work.
    const QLocale locale;
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(locale.monthName(month, QLocale::LongFormat));
    // onOk compares with the same clock, so the default date and the check for a past end agree.
    const QDate today = RecordingClock::now().date();
    // Years carry their number as item data, unlike days and months, because their index depends
    // on the current year.
    for (int year = 0; year < kYears; ++year)
        m_year->addItem(QString::number(today.year() + year), today.year() + year);
    m_day->setCurrentIndex(today.day() - 1);
    m_month->setCurrentIndex(today.month() - 1);
    m_year->setCurrentIndex(0);
}

bool ManuellAufnahme::loadSendung(int id)
{
    cSendung* sendung = Database::instance()->getSendung(id);
    // m_name is null until buildContent has run, so a call made too early fails here instead of
    // using missing fields.
    if (!sendung || !m_name)
        return false;
    // From here on store updates this record instead of creating one, and the record's station
    // replaces the one given to the constructor.
    m_sendung = sendung;
    m_stationId = sendung->getChannelId();
    m_name->setText(sendung->getSendungName());
    const int genre = m_genre->findData(sendung->getGenre());
    // Index 0 is the "choose" entry and -1 means not found; in both cases the selection is left
    // alone.
    if (genre > 0)
        m_genre->setCurrentIndex(genre);

    const QDateTime start = dateTimeFromString(sendung->getDatum());
    // With an unreadable date the record still counts as loaded; the form keeps today's date and
    // empty time fields.
    if (start.isValid()) {
        m_day->setCurrentIndex(start.date().day() - 1);
        m_month->setCurrentIndex(start.date().month() - 1);
        // A year outside the list leaves no year chosen: such a timer must be given a new day.
        m_year->setCurrentIndex(m_year->findData(start.date().year()));
        // The stored duration is one second longer than the entered span, which the format without
        // seconds hides: 20:00 plus 3601 seconds is 21:00:01 and shows as 21 and 00.
        const QDateTime end = start.addSecs(sendung->getDauer());
        m_fromHours->setText(start.toString(QStringLiteral("hh")));
        m_fromMinutes->setText(start.toString(QStringLiteral("mm")));
        m_tillHours->setText(end.toString(QStringLiteral("hh")));
        m_tillMinutes->setText(end.toString(QStringLiteral("mm")));
    }
    return true;
}

void ManuellAufnahme::lineedit_text_changed()
{
    // The field is found through sender(), so a direct call, which has no sender, does nothing.
    auto* field = qobject_cast<LineEdit*>(sender());
    if (!field || field->text().size() != 2)
        return;
    const QList<LineEdit*> order = {m_fromHours, m_fromMinutes, m_tillHours, m_tillMinutes};
    const int position = order.indexOf(field);
    // The last field has position 3 of 4 and no successor, so the focus stays there.
    if (position >= 0 && position + 1 < order.size())
        order.at(position + 1)->setFocus(Qt::TabFocusReason);
}

QDateTime ManuellAufnahme::enteredTime(const LineEdit* hours, const LineEdit* minutes) const
{
    const int hour = twoDigits(hours, hoursPattern());
    const int minute = twoDigits(minutes, minutesPattern());
    // With no year chosen the data converts to 0, and QDate has no year 0, so the date is invalid.
    // 31 February is rejected by the same check.
    const QDate date(m_year->currentData().toInt(), m_month->currentIndex() + 1,
                     m_day->currentIndex() + 1);
    if (hour < 0 || minute < 0 || !date.isValid())
        return QDateTime();
    return QDateTime(date, QTime(hour, minute));
}

// The main time caption is marked on each call, which covers two complete times whose end has
// passed. "From" and "till" are marked only when their own side is invalid. A field gets the error
// style when its side is invalid and it holds fewer than two characters: with "7" and "30" as
// start, only the hours field does. An invalid date therefore marks the labels but no completely
// filled field.
void ManuellAufnahme::markTimes(bool startValid, bool endValid)
{
    setLabelFont(m_timeLabel, kMarkedFont);
    setLabelFont(m_fromLabel, startValid ? kLabelFont : kMarkedFont);
    setLabelFont(m_tillLabel, endValid ? kLabelFont : kMarkedFont);
    for (LineEdit* field : {m_fromHours, m_fromMinutes, m_tillHours, m_tillMinutes}) {
        const bool ofStart = field == m_fromHours || field == m_fromMinutes;
        field->setErrorStyle(!(ofStart ? startValid : endValid) && field->text().size() < 2);
    }
}

void ManuellAufnahme::onOk()
{
    const QDateTime start = enteredTime(m_fromHours, m_fromMinutes);
    QDateTime end = enteredTime(m_tillHours, m_tillMinutes);
    // From 23:30 to 00:15 the end first falls 23 hours and 15 minutes before the start; one day
    // more makes it a span of 45 minutes.
    if (start.isValid() && end.isValid() && end < start)
        end = end.addDays(1);
    // Only the end has to lie ahead, so a broadcast that has already begun can still be entered.
    if (start.isValid() && end.isValid() && RecordingClock::now() < end) {
        store(start, end);
        return;
    }
    markTimes(start.isValid(), end.isValid());
}

bool ManuellAufnahme::isStoredAsSet(const cSendung& sendung)
{
    // Reads the row with a query of its own, because the record in memory holds the new values
    // even when the update failed. A missing row or a failed query counts as not stored.
    QSqlQuery query(Database::instance()->connection());
    query.prepare(QStringLiteral("select datum, dauer, sendung_name, genre, status, channel_id "
                                 "from pdb_sendungen where id = ?"));
    query.addBindValue(sendung.getId());
    return query.exec() && query.next() && query.value(0).toString() == sendung.getDatum() &&
           query.value(1).toInt() == sendung.getDauer() &&
           query.value(2).toString() == sendung.getSendungName() &&
           query.value(3).toInt() == sendung.getGenre() &&
           query.value(4).toInt() == sendung.getStatus() &&
           query.value(5).toInt() == sendung.getChannelId();
}

void ManuellAufnahme::store(const QDateTime& start, const QDateTime& end)
{
    // Owns a new record only until this method returns. m_sendung must never point to it, which is
    // why the cached record is fetched by id after saving.
    std::unique_ptr<cSendung> created;
    cSendung* sendung = m_sendung;
    if (sendung) {
        // The running timer is stopped before its times change; both the success path and the
        // failure path below arm it again where needed.
        sendung->AbortTimer(false);
    } else {
        created = std::make_unique<cSendung>();
        sendung = created.get();
    }
    sendung->setChannelId(m_stationId);
    sendung->setDatum(dateTimeToString(start));
    QString name = m_name->text();
    // The default name contains the start time taken from the record, so setDatum has to come
    // first.
    if (name.isEmpty())
        name = stationName(m_stationId) + QStringLiteral(", ") + timeStringUhr(sendung->getDatum());
    sendung->setSendungName(name);
    // The end second is counted too: 20:00 to 20:15 gives 901. onOk has made sure that the end is
    // not before the start.
    sendung->setDauer(int(start.secsTo(end)) + 1);
    sendung->setGenre(m_genre->currentData().toInt());
    sendung->setStatus(cSendung::Planned);
    sendung->save(true);
    if (!created && !isStoredAsSet(*sendung)) {
        // The update failed (save reports nothing): the row and its timer stay as they were,
        // the listener is told and keeps the entries.
        sendung->loadById(sendung->getId());
        // The status now comes from the reloaded record, so the timer is armed again only for a
        // broadcast still stored as planned.
        if (sendung->getStatus() == cSendung::Planned)
            sendung->StartTimer();
        BrowseDialogForm::showNotice(m_host, tr("TEXT_POPUP_TIMER_FAIL_TITEL"),
                                     tr("TEXT_POPUP_TIMER_FAIL_TEXT"), 1);
        return;
    }
    if (created) {
        const int id = created->getId();
        // An id of 0 or less counts as not stored. A positive id must also lead to a record from
        // the database object, since that one outlives this call.
        sendung = id > 0 ? Database::instance()->getSendung(id) : nullptr;
        if (!sendung) {
            // Nothing was stored: say so and keep the entries.
            BrowseDialogForm::showNotice(m_host, tr("TEXT_POPUP_TIMER_FAIL_TITEL"),
                                         tr("TEXT_POPUP_TIMER_FAIL_TEXT"), 1);
            return;
        }
        // A later save on this form then updates the same broadcast instead of adding a second
        // one.
        m_sendung = sendung;
    }
    m_sendung->StartTimer();
    BrowseDialogForm::showNotice(m_host, tr("TEXT_POPUP_TIMER_OK_TITEL"),
                                 tr("TEXT_POPUP_TIMER_OK_TEXT"), 0);
    onClose();
}
