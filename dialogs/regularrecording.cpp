/*
 * Edits the repeat rule of one broadcast and applies it. buildContent() creates the widgets, fills
 * in their texts and then loads the stored rule; onOk() goes the other way, writing the boxes back
 * to the broadcast, saving it and turning it into a group of recordings whose planned members get
 * their timers started. The broadcast is looked up by id each time and no pointer to it is kept,
 * so both directions cope with one that has disappeared.
 */
#include "regularrecording.h"

#include "button.h"
#include "combobox.h"
#include "database.h"
#include "label.h"
#include "sendung.h"
#include "skinatlas.h"
#include "sqlhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace
{
constexpr int kLabelFont = 32;
constexpr int kFieldFont = 34;
constexpr int kMarkedFont = 35;
constexpr int kRegularRecordingEntry = 4;

// Grid places of the weekdays (Monday first): two columns, Thursday alone in the last row.
struct Place {
    int row;
    int column;
};
constexpr Place kDayPlaces[RegularRecording::kDays] = {{2, 1}, {3, 1}, {4, 1}, {5, 1},
                                                       {2, 2}, {3, 2}, {4, 2}};
} // namespace

RegularRecording::RegularRecording(int broadcastId, QWidget* host)
    : PopupWidget(host), m_broadcastId(broadcastId)
{
}

QString RegularRecording::titleText() const
{
    return tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_TITEL");
}

QString RegularRecording::buttonText() const
{
    return tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_EINPLANNEN");
}

// Returns the box and hands its caption back through label; placing both in a layout is left to
// the caller. Keyboard focus given to the caption goes on to the box.
Button* RegularRecording::addCheckBox(QWidget* parent, Label** label)
{
    auto* box = new Button(SkinPicture::CheckBox, parent);
    box->setToggle(true);
    *label = new Label(kLabelFont, QString(), parent);
    (*label)->setWordWrap(false);
    (*label)->setFocusProxy(box);
    return box;
}

void RegularRecording::buildContent(QWidget* container)
{
    // Two columns of weekday names beside the captions need more room than the default frame.
    resize(DefaultWidth + 70, DefaultHeight + 30);
    auto* outer = new QVBoxLayout(container);
    outer->setSpacing(0);
    outer->setContentsMargins(15, 8, 45, 0);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(11);
    grid->setVerticalSpacing(9);
    outer->addLayout(grid);
    outer->addStretch();

    m_modeLabel = new Label(kLabelFont, QString(), container);
    m_modeLabel->setWordWrap(false);
    m_mode = new ComboBox(kFieldFont, container);
    m_mode->setFixedSize(170, 20);
    grid->addWidget(m_modeLabel, 0, 0);
    grid->addWidget(m_mode, 0, 1, 1, 2);
    // Rows 1 and 6 hold only spacers, which set the mode, the days and the weeks apart.
    grid->addItem(new QSpacerItem(1, 9), 1, 0);

    m_dayLabel = new Label(kLabelFont, QString(), container);
    m_dayLabel->setWordWrap(false);
    grid->addWidget(m_dayLabel, 2, 0);
    for (int day = 0; day < kDays; ++day) {
        auto* row = new QHBoxLayout();
        m_days[day] = addCheckBox(container, &m_dayLabels[day]);
        row->addWidget(m_days[day]);
        row->addWidget(m_dayLabels[day]);
        row->addStretch();
        const Place place = kDayPlaces[day];
        // Day 3 is alone in its row and spans both day columns, so its name does not widen the
        // first one.
        grid->addLayout(row, place.row, place.column, 1, day == 3 ? 2 : 1);
    }
    grid->addItem(new QSpacerItem(40, 1), 5, 3);
    grid->addItem(new QSpacerItem(1, 9), 6, 0);

    m_weekLabel = new Label(kLabelFont, QString(), container);
    m_weekLabel->setFocusPolicy(Qt::NoFocus);
    // The caption spans rows 7 and 8 while the strip uses row 7 only, which gives a wrapped
    // caption room to grow downwards.
    grid->addWidget(m_weekLabel, 7, 0, 2, 1, Qt::AlignTop);
    m_weekStrip = new QWidget(container);
    m_weekStrip->setFixedHeight(QFontMetrics(*SkinAtlas::instance()->font(kLabelFont)).height());
    auto* strip = new QHBoxLayout(m_weekStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    for (int week = 0; week < kWeeks; ++week) {
        m_weeks[week] = addCheckBox(m_weekStrip, &m_weekLabels[week]);
        strip->addWidget(m_weeks[week]);
        strip->addWidget(m_weekLabels[week]);
    }
    strip->addStretch();
    grid->addWidget(m_weekStrip, 7, 1, 1, 2);

    connect(m_mode, &QComboBox::currentIndexChanged, this,
            &RegularRecording::slotModeComboxIndexChanged);
    // Called directly so that the week row starts hidden whether or not the box reports a change.
    // The order matters after this: retranslate() adds the two modes, and loadFromBroadcast() can
    // select Monthly only once that entry exists.
    slotModeComboxIndexChanged(Weekly);
    retranslate();
    loadFromBroadcast();
}

void RegularRecording::retranslate()
{
    m_modeLabel->setText(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE"));
    // Read before clear(), which drops the selection. On the first call the box is empty and the
    // index is -1, so Weekly is chosen.
    const int mode = m_mode->currentIndex();
    m_mode->clear();
    m_mode->addItem(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_WEEK"));
    m_mode->addItem(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_MODE_MONTH"));
    m_mode->setCurrentIndex(mode == Monthly ? Monthly : Weekly);
    m_modeLabel->setFocusProxy(m_mode);
    m_mode->setAccessibleName(m_modeLabel->text());

    m_dayLabel->setText(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY"));
    const QString dayTexts[kDays] = {tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MO"),
                                     tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DI"),
                                     tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_MI"),
                                     tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_DO"),
                                     tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_FR"),
                                     tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SA"),
                                     tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_DAY_SO")};
    for (int day = 0; day < kDays; ++day) {
        m_dayLabels[day]->setText(dayTexts[day]);
        m_days[day]->setAccessibleText(dayTexts[day]);
    }

    m_weekLabel->setText(tr("TEXT_POPUP_TIMER_REC_REGULAR_SENDEZEIT_WEEK"));
    const QString weekTexts[kWeeks] = {tr("1"), tr("2"), tr("3"), tr("4"), tr("5")};
    for (int week = 0; week < kWeeks; ++week) {
        m_weekLabels[week]->setText(weekTexts[week]);
        // The box itself carries just a number, so its accessible text is the week caption
        // followed by that number.
        m_weeks[week]->setAccessibleText(m_weekLabel->text() + weekTexts[week]);
    }
}

void RegularRecording::slotModeComboxIndexChanged(int index)
{
    // Clearing the mode box reports index -1, which must not alter what is visible.
    if (index != Weekly && index != Monthly)
        return;
    // Hiding the weeks leaves their check marks in place, so switching to Weekly and back loses
    // nothing; onOk() reads them in Monthly mode only.
    m_weekLabel->setVisible(index == Monthly);
    m_weekStrip->setVisible(index == Monthly);
}

void RegularRecording::loadFromBroadcast()
{
    const cSendung* sendung = Database::instance()->getSendung(m_broadcastId);
    if (!sendung)
        return;
    // The stored kinds are 3 for monthly and 2 for weekly; with another value the box stays as it
    // is.
    if (sendung->getWiederholungsArt() == 3)
        m_mode->setCurrentIndex(Monthly);
    else if (sendung->getWiederholungsArt() == 2)
        m_mode->setCurrentIndex(Weekly);
    // One bit per week, the lowest for the first: a stored 5 is binary 101 and checks the first
    // and third week.
    for (int week = 0; week < kWeeks; ++week) {
        if (sendung->getWiederholungsArtDetails() & (1 << week))
            m_weeks[week]->setState(Button::Checked);
    }
    for (int day : sendung->getWiederholungTage()) {
        // A stored day outside 0 to 6 is skipped, as it would index past the array.
        if (day >= 0 && day < kDays)
            m_days[day]->setState(Button::Checked);
    }
}

void RegularRecording::onOk()
{
    cSendung* sendung = Database::instance()->getSendung(m_broadcastId);
    if (!sendung)
        return;
    QList<int> days;
    for (int day = 0; day < kDays; ++day) {
        if (m_days[day]->isChecked())
            days.append(day);
    }
    // A rule needs at least one weekday. Without one the day caption takes the marked font,
    // nothing is stored and the dialog stays open for a correction.
    if (days.isEmpty()) {
        m_dayLabel->setSkinFont(SkinAtlas::instance()->font(kMarkedFont));
        return;
    }
    sendung->setWiederholungTage(days);
    if (m_mode->currentIndex() == Monthly) {
        // Builds the mask that loadFromBroadcast() reads: the first and third week give 1 | 4 = 5.
        int weeks = 0;
        for (int week = 0; week < kWeeks; ++week) {
            if (m_weeks[week]->isChecked())
                weeks |= 1 << week;
        }
        sendung->setWiederholungsArtDetails(weeks);
        sendung->setWiederholungsArt(3);
    } else {
        sendung->setWiederholungsArt(2);
        // Clears the week mask so that weeks from an earlier monthly rule do not stay with a
        // weekly one.
        sendung->setWiederholungsArtDetails(0);
    }
    // The rule is saved before the group is made, so the stored row already holds it when its id
    // is passed on as the template.
    sendung->save(true);

    m_groupId = Database::instance()->savePeriodicalRecording(
        sendung->getId(), kRegularRecordingEntry, 0, 0, QString(), sendung->getGenre());
    // An id of 0 means that no group was stored, so there are no members to start.
    if (m_groupId != 0) {
        // Picks the members of the new group whose status is Planned. The values are bound in the
        // order of the question marks: the status in the join first, then the group id.
        const QVariantList planned = Sql::column(
            QStringLiteral("select sendungen_id from pdb_group_recording join pdb_sendungen on "
                           "pdb_sendungen.id = pdb_group_recording.sendungen_id AND "
                           "pdb_sendungen.status = ? where "
                           "pdb_group_recording.periodical_recording_id = ?"),
            {int(cSendung::Planned), m_groupId});
        for (const QVariant& id : planned) {
            // A member that can't be loaded is passed over, and the rest still get their timers.
            if (cSendung* member = Database::instance()->getSendung(id.toInt()))
                member->StartTimer();
        }
    }
    // Also reached when no group was stored; savedGroupId() then returns 0 and tells the caller.
    PopupWidget::onOk();
}
