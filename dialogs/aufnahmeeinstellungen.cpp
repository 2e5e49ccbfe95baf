/*
 * Shows the recording options of a list of broadcasts and writes the edited options back to the
 * database. The constructor filters the ids and loads the settings to show, and buildContent
 * creates the boxes and selects their entries from those settings. onOk lets checkEntries look for
 * empty boxes and only then calls store. A box index is itself the stored value, so reordering the
 * entries would change the meaning of saved data. Regular recordings use the same settings under
 * their negated id.
 */
#include "aufnahmeeinstellungen.h"

#include "browsedialogs.h"
#include "bubblepopup.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "dbtransaction.h"
#include "label.h"
#include "log.h"
#include "logcategories.h"
#include "recordingoptionentries.h"
#include "sendung.h"
#include "skinatlas.h"
#include "sqlhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVariant>

#include <iterator>

namespace
{
constexpr int kLabelFont = 32;
constexpr int kWarningFont = 35;
constexpr int kBoxFont = 34;
constexpr int kDescriptionFont = 41;
constexpr int kDisabledState = 4;
constexpr int kHelpFrames = 5;
constexpr int kBubbleWidth = 480;
constexpr int kDescriptionIndent = 19;

ComboBox* makeBox(QWidget* container, int minimumWidth)
{
    auto* box = new ComboBox(kBoxFont, container);
    box->setMinimumSize(minimumWidth, 22);
    return box;
}

// A row of the grid's middle column: 2 pixels, then the widgets.
QHBoxLayout* makeRow(int spacing)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addSpacing(2);
    return row;
}
} // namespace

AufnahmeEinstellungen::AufnahmeEinstellungen(const QList<int>& broadcastIds, bool group,
                                             QWidget* parent)
    : PopupWidget(parent), m_group(group), m_host(parent)
{
    // Key 0 is the defaults row and negative keys are regular recordings: neither is a broadcast.
    for (int id : broadcastIds) {
        if (id > 0)
            m_ids.append(id);
        else
            qCDebug(lcDialogs).noquote()
                << QStringLiteral("AufnahmeEinstellungen: ignoring broadcast id %1").arg(id);
    }
    if (m_ids.isEmpty())
        return; // shows the defaults; OK refuses to store them anywhere

    // The first id that passed the filter decides what is shown: for the list 0, 12, 15 that is
    // 12. The result can be null, so buildContent tests it before use.
    m_first = Database::instance()->getSendung(m_ids.first());
    if (!m_group) {
        m_settings.load(m_ids.first());
        return;
    }
    const int groupId = groupOf(m_ids.first());
    // A regular recording with id 7 is loaded under key -7. A broadcast that belongs to none falls
    // back to key 0, the defaults.
    m_settings.load(groupId > 0 ? -groupId : 0);
}

int AufnahmeEinstellungen::groupOf(int broadcastId)
{
    return Sql::firstValue(QStringLiteral("select periodical_recording_id from pdb_group_recording "
                                          "where pdb_group_recording.sendungen_id = ?"),
                           {broadcastId})
        .toInt();
}

QString AufnahmeEinstellungen::titleText() const
{
    return tr("TEXT_POPUP_TIMER_SETTINGS_TITEL");
}

QString AufnahmeEinstellungen::buttonText() const
{
    return tr("TEXT_POPUP_SAVE");
}

// The caption takes no focus itself and stays on one line, so a translated text widens its column
// instead of wrapping.
Label* AufnahmeEinstellungen::addLabel(const QString& text, QWidget* container)
{
    auto* label = new Label(kLabelFont, text, container);
    label->setFocusPolicy(Qt::NoFocus);
    label->setWordWrap(false);
    return label;
}

void AufnahmeEinstellungen::buildContent(QWidget* container)
{
    m_container = container;
    // Only the starting size; it can grow further down once the grid's needs are known.
    resize(383, 269);
    container->setContentsMargins(32, 0, 15, 0);
    auto* grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(3);
    grid->setHorizontalSpacing(7);
    const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;

    // Lead and over-run.
    Label* overtime = addLabel(tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME"), container);
    Label* startLabel = addLabel(tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_START"), container);
    Label* stopLabel = addLabel(tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_STOP"), container);
    m_lead = makeBox(container, 70);
    m_overrun = makeBox(container, 70);
    RecordingOptionEntries::fillLead(m_lead);
    RecordingOptionEntries::fillOverrun(m_overrun);
    startLabel->setFocusProxy(m_lead);
    stopLabel->setFocusProxy(m_overrun);
    auto* overtimeRow = makeRow(4);
    overtimeRow->addWidget(startLabel);
    overtimeRow->addWidget(m_lead);
    overtimeRow->addStretch();
    overtimeRow->addWidget(stopLabel);
    overtimeRow->addWidget(m_overrun);
    const QRect helpRect = SkinAtlas::instance()->pictureRect(SkinPicture::HelpButton);
    grid->addWidget(overtime, 1, 0, labelAlignment);
    grid->addLayout(overtimeRow, 1, 1);
    // The help picture holds its frames side by side, so one button is a fifth of its width. The
    // spacer keeps that much room in the third column, where the help button stands in the format
    // row.
    grid->addItem(new QSpacerItem(helpRect.width() / kHelpFrames, helpRect.height(),
                                  QSizePolicy::Fixed, QSizePolicy::Fixed),
                  1, 2);
    grid->addItem(new QSpacerItem(1, 20, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0, 1, 3);

    // Cutting.
    Label* cutLabel = addLabel(tr("TEXT_POPUP_TIMER_SETTINGS_CUT"), container);
    m_cut = makeBox(container, 130);
    m_cut->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    RecordingOptionEntries::fillCut(m_cut);
    cutLabel->setFocusProxy(m_cut);
    auto* cutRow = makeRow(0);
    cutRow->addWidget(m_cut);
    cutRow->addStretch();
    grid->addWidget(cutLabel, 3, 0, labelAlignment);
    grid->addLayout(cutRow, 3, 1);
    grid->addItem(new QSpacerItem(1, 20, QSizePolicy::Minimum, QSizePolicy::Fixed), 4, 0, 1, 3);

    // Format and MP3 quality.
    Label* formatLabel = addLabel(tr("TEXT_POPUP_TIMER_SETTINGS_FORMAT"), container);
    m_format = makeBox(container, 60);
    RecordingOptionEntries::fillFormat(m_format);
    m_quality = makeBox(container, 170);
    RecordingOptionEntries::fillQuality(m_quality);
    formatLabel->setFocusProxy(m_format);
    m_help = new Button(SkinPicture::HelpButton, container);
    auto* formatRow = makeRow(5);
    formatRow->addWidget(m_format);
    formatRow->addWidget(m_quality);
    grid->addWidget(formatLabel, 5, 0, labelAlignment);
    grid->addLayout(formatRow, 5, 1);
    grid->addWidget(m_help, 5, 2);
    // Starts empty; onFormatChanged fills it with the text for the chosen quality.
    m_description = new Label(kDescriptionFont, QString(), container);
    m_description->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(m_description, 6, 1);
    grid->addItem(new QSpacerItem(1, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 7, 0, 1, 3);

    // Shutting down afterwards.
    m_shutdown = new Button(SkinPicture::CheckBox, container);
    m_shutdown->setToggle(true);
    Label* shutdownLabel = addLabel(tr("TEXT_POPUP_TIMER_SETTINGS_SHUTDOWN"), container);
    grid->addWidget(m_shutdown, 8, 0, labelAlignment);
    grid->addWidget(shutdownLabel, 8, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);

    // Wider where the skin's fonts need it, so that no control is cut off.
    const QMargins margins = container->contentsMargins();
    // The grid's minimum leaves out the container's margins and the two bars, so both are added.
    // Each dimension then grows on its own: a need of 410 by 250 turns 383 by 269 into 410 by 269.
    const QSize needed = grid->minimumSize().grownBy(margins) + QSize(0, 2 * BarHeight);
    resize(size().expandedTo(needed));

    // The start and stop captions do not say what they refer to when read out alone, so the row's
    // caption goes in front.
    m_lead->setAccessibleName(overtime->text() + startLabel->text());
    m_overrun->setAccessibleName(overtime->text() + stopLabel->text());
    m_cut->setAccessibleName(cutLabel->text());
    m_format->setAccessibleName(formatLabel->text());
    m_shutdown->setAccessibleText(shutdownLabel->text());
    // Format and quality share one caption, so a fault in either box marks the same label. Every
    // box that boxes() returns needs an entry here, because checkEntries uses the label without a
    // null test.
    m_labels = {{m_lead, startLabel},
                {m_overrun, stopLabel},
                {m_cut, cutLabel},
                {m_format, formatLabel},
                {m_quality, formatLabel}};

    // A stored value without an entry leaves its box empty (index -1).
    m_lead->setCurrentIndex(m_settings.getAnfangVerlaengern());
    m_overrun->setCurrentIndex(m_settings.getEndeVerlaengern());
    m_cut->setCurrentIndex(m_settings.getSchneiden());
    m_format->setCurrentIndex(m_settings.getAufnahmeFormat());
    m_quality->setCurrentIndex(m_settings.getFormatSetting());
    // Only a stored 1 checks the button; any other value shows as off, and store writes back 0 or
    // 1.
    m_shutdown->setState(m_settings.getRunterfahren() == 1 ? Button::Checked : 0);

    // A running recording keeps its start, file and format; it can still be lengthened or
    // followed by a shutdown. A box without a valid entry stays usable so it can be mended.
    if (m_first && m_first->getStatus() == cSendung::Recording) {
        for (Label* label : {startLabel, cutLabel, formatLabel})
            label->setFontState(kDisabledState);
        for (ComboBox* box : {m_lead, m_cut, m_quality, m_format})
            box->setEnabled(box->currentIndex() < 0);
    }

    // The signals are connected only after the boxes have their start values, so the quality box
    // and its description are brought into line once by hand.
    onFormatChanged(0);
    connect(m_quality, &QComboBox::currentIndexChanged, this,
            &AufnahmeEinstellungen::onFormatChanged);
    connect(m_format, &QComboBox::currentIndexChanged, this,
            &AufnahmeEinstellungen::onFormatChanged);
    connect(m_help, &Button::hoverActionStart, this, &AufnahmeEinstellungen::slotShowFormatSetting);
}

// Null for a box that is not in m_labels, which is also the case for every box before buildContent
// has run.
Label* AufnahmeEinstellungen::labelOf(const ComboBox* box) const
{
    for (const auto& entry : m_labels) {
        if (entry.first == box)
            return entry.second;
    }
    return nullptr;
}

// The order matters: checkEntries gives the focus to the first faulty box of this list.
QList<ComboBox*> AufnahmeEinstellungen::boxes() const
{
    return {m_lead, m_overrun, m_cut, m_format, m_quality};
}

// Serves both the format and the quality box, so the index passed in is ignored and both boxes are
// read afresh. Only format index 0 has quality presets; an empty format box, index -1, hides them
// as well.
void AufnahmeEinstellungen::onFormatChanged(int)
{
    if (m_format->currentIndex() != 0) {
        m_quality->hide();
        m_description->setText(QStringLiteral(" "));
        return;
    }
    m_quality->show();
    const int quality = m_quality->currentIndex();
    QString text(kDescriptionIndent, QLatin1Char(' '));
    text += RecordingOptionEntries::qualityDescription(quality);
    m_description->setText(text);
}

void AufnahmeEinstellungen::slotShowFormatSetting()
{
    // The pointer clears itself when the bubble is deleted. Closing an open one first keeps a
    // second hover from stacking bubbles.
    if (m_bubble)
        m_bubble->close();
    m_bubble = new BubblePopup(true, tr("TEXT_BUBBLE_HELP_TIMER_FORMAT"), this, kBubbleWidth);
    // pos() is relative to the button's parent, so the parent has to do the mapping. The bubble's
    // right edge then lies 61 pixels right of the button's left edge and its bottom edge 6 pixels
    // below the button's top.
    const QPoint anchor = m_help->parentWidget()->mapToGlobal(m_help->pos());
    m_bubble->move(anchor.x() - m_bubble->width() + 61, anchor.y() - m_bubble->height() + 6);
    connect(m_help, &Button::hoverActionEnd, m_bubble.data(), &QWidget::close);
}

bool AufnahmeEinstellungen::checkEntries()
{
    // Captions marked by an earlier attempt get their normal font back first, so only the faults
    // of this attempt stand out.
    for (Label* label : std::as_const(m_warned))
        label->setSkinFont(SkinAtlas::instance()->font(kLabelFont));
    m_warned.clear();
    ComboBox* firstFault = nullptr;
    for (ComboBox* box : boxes()) {
        if (box->currentIndex() >= 0 && box->currentIndex() < box->count())
            continue;
        // A faulty box may be disabled by a running recording or, like the quality box, hidden by
        // the format. It has to be usable and visible again, or the user could not choose an
        // entry.
        box->setEnabled(true);
        box->show();
        Label* label = labelOf(box);
        label->setSkinFont(SkinAtlas::instance()->font(kWarningFont));
        // Being a set, m_warned holds the shared caption once even when format and quality are
        // both empty.
        m_warned.insert(label);
        if (!firstFault)
            firstFault = box;
    }
    if (firstFault)
        firstFault->setFocus(Qt::OtherFocusReason);
    return !firstFault;
}

// Copies the boxes into m_settings and then saves that one object several times, changing only its
// id in between. It relies on checkEntries having passed, as an empty box would put -1 into the
// settings.
bool AufnahmeEinstellungen::store()
{
    m_settings.setAnfangVerlaengern(m_lead->currentIndex());
    m_settings.setEndeVerlaengern(m_overrun->currentIndex());
    m_settings.setSchneiden(m_cut->currentIndex());
    m_settings.setAufnahmeFormat(m_format->currentIndex());
    m_settings.setFormatSetting(m_quality->currentIndex());
    m_settings.setRunterfahren(m_shutdown->isChecked() ? 1 : 0);

    // Every broadcast of the list gets the options, or none does.
    DbTransaction transaction;
    // After the first failure the && skips every later save, so a transaction that did not start
    // writes nothing.
    bool written = transaction.isActive();
    for (int id : m_ids) {
        m_settings.setSendungenId(id);
        written = written && m_settings.save();
    }
    if (m_group) {
        // Only the regular recording of the first broadcast is updated, under its negated id; the
        // other broadcasts' groups are not looked up.
        const int groupId = groupOf(m_ids.first());
        if (groupId > 0) {
            m_settings.setSendungenId(-groupId);
            written = written && m_settings.save();
        }
    }
    // A failed save also skips the commit, so a part of the list is never committed alone.
    if (!written || !transaction.commit()) {
        qCDebug(lcDialogs).noquote()
            << QStringLiteral("AufnahmeEinstellungen: recording options not stored: %1")
                   .arg(transaction.lastError());
        return false;
    }
    // Armed recordings move their start and stop to the new lead and over-run.
    for (int id : m_ids) {
        // Reached only after the commit, so a failed store leaves armed recordings as they were.
        // An id without a broadcast object is passed over.
        if (cSendung* sendung = Database::instance()->getSendung(id))
            sendung->RefreshSettings();
    }
    return true;
}

void AufnahmeEinstellungen::onOk()
{
    if (!checkEntries())
        return;
    // The empty list is turned away before store, which would call first() on it when the group
    // flag is set. The popup stays open after a failure, so the chosen entries are not lost.
    if (m_ids.isEmpty() || !store()) {
        BrowseDialogForm::showNotice(m_host, tr("TEXT_POPUP_GENERAL_FAIL_TITEL"),
                                     tr("TEXT_POPUP_TIMER_SETTINGS_NOT_SAVED_TEXT"), 1);
        return;
    }
    // Set before closing, so that code reacting to the close already sees isSaved() as true.
    m_saved = true;
    PopupWidget::onClose();
}
