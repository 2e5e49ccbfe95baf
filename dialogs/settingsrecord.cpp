/*
 * Builds the two screens of recording defaults and keeps them in step with the store. A change in
 * a box reaches save() directly, or through onFormatChanged() for format and quality, and a folder
 * reaches it through takeFolder() once it was accepted. save() copies the boxes into m_settings
 * and writes that, the disk-space entry and the folder as one unit. In the other direction
 * showStored() fills the widgets from m_settings, the system values and the folder table, with
 * m_filling set so that filling does not cause a write.
 */
#include "settingsrecord.h"

#include "bubblepopup.h"
#include "button.h"
#include "combobox.h"
#include "database.h"
#include "folders.h"
#include "label.h"
#include "lineedit.h"
#include "optionshost.h"
#include "recordingoptionentries.h"
#include "settingspage.h"
#include "skinapi.h"

#include <QDir>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace
{
// Holds the index of the chosen box entry, not a size: 3 stands for kLimits[2], which is 20 GB.
// Reordering the limits or inserting one would change the meaning of values already stored.
const char* const kDiskSpaceKey = "MaxFileSystemSpace";
const char* const kFolderKey = "AUFNAHME_ORDNER";
constexpr int kRecordingsFolder = 2;
constexpr int kStepFont = 14;
constexpr int kLinkFont = 13;
constexpr int kDisabledState = 4;
// Disk-space limits after "no limit", in gigabytes.
constexpr int kLimits[] = {5, 10, 20, 40, 60, 80};

ComboBox* makeBox(QWidget* parent)
{
    auto* box = new ComboBox(SettingsPage::FieldFont, parent);
    box->setMinimumHeight(SettingsPage::FieldHeight);
    return box;
}

Label* makeTitle(const QString& text, QWidget* parent)
{
    return new Label(SettingsPage::TitleFont, text, parent);
}

// A row with margins left 5 and the given right margin.
QHBoxLayout* makeRow(int right)
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(5, 0, right, 0);
    return row;
}

// An index within the box's entries; anything else shows (and stores) the first entry.
int entryIndex(const ComboBox* box, int index)
{
    // The disk-space box has seven entries, so a stored 9 or -1 selects entry 0, "no limit".
    return index >= 0 && index < box->count() ? index : 0;
}
} // namespace

SettingsRecord::SettingsRecord(QWidget* parent)
    : QWidget(parent), m_screens(new QStackedWidget(this)),
      m_overtimeTitle(makeTitle(tr("TEXT_CONFIG_SETTINGS_RECORD_OVERTIME"), this)),
      m_startLabel(
          new Label(SettingsPage::TextFont, tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_START"), this)),
      m_lead(makeBox(this)),
      m_stopLabel(
          new Label(SettingsPage::TextFont, tr("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_STOP"), this)),
      m_overrun(makeBox(this)), m_cutTitle(makeTitle(tr("TEXT_CONFIG_SETTINGS_RECORD_CUT"), this)),
      m_cut(makeBox(this)),
      m_formatTitle(makeTitle(tr("TEXT_CONFIG_SETTINGS_RECORD_FORMAT"), this)),
      m_format(makeBox(this)), m_quality(makeBox(this)),
      m_description(new Label(SettingsPage::TextFont, QString(), this)),
      m_diskSpaceTitle(makeTitle(tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE"), this)),
      m_help(new Button(SkinPicture::HelpButton, this)), m_diskSpace(makeBox(this)),
      m_folderTitle(makeTitle(tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"), this)),
      m_folder(new FolderField(this)), m_step(new Label(kStepFont, QString(), this)),
      m_back(new Label(kLinkFont, tr("TEXT_SETTINGS_FIRST_BACK"), this)),
      m_forward(new Label(kLinkFont, tr("TEXT_SETTINGS_FIRST_FORWARD"), this))
{
    RecordingOptionEntries::fillLead(m_lead);
    RecordingOptionEntries::fillOverrun(m_overrun);
    RecordingOptionEntries::fillCut(m_cut);
    RecordingOptionEntries::fillFormat(m_format);
    RecordingOptionEntries::fillQuality(m_quality);
    m_diskSpace->addItem(tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_NOLIMIT"));
    for (int gigabytes : kLimits)
        m_diskSpace->addItem(
            tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_GB").arg(gigabytes, 0, 10, QLatin1Char(' ')));

    // Screen 1: lead and over-run, cutting, format.
    auto* first = new QWidget(m_screens);
    // The labels and boxes were created with the page as parent. Adding them to this layout makes
    // them children of the screen, so they appear and disappear with it.
    auto* firstLayout = new QVBoxLayout(first);
    firstLayout->setContentsMargins(0, 0, 0, 0);
    firstLayout->addWidget(m_overtimeTitle);
    // Both labels get the width of the start text and are right-aligned, so the two boxes below
    // each other begin at the same x position.
    const int labelWidth = m_startLabel->textWidth(m_startLabel->text());
    for (auto [label, box] : {std::pair{m_startLabel, m_lead}, std::pair{m_stopLabel, m_overrun}}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(labelWidth);
        label->setFocusProxy(box);
        box->setAccessibleName(m_overtimeTitle->text() + label->text());
        QHBoxLayout* row = makeRow(30);
        row->addWidget(label);
        row->addWidget(box);
        row->addStretch();
        firstLayout->addLayout(row);
    }
    firstLayout->addSpacing(10);
    firstLayout->addWidget(m_cutTitle);
    QHBoxLayout* cutRow = makeRow(30);
    cutRow->addWidget(m_cut);
    cutRow->addStretch();
    firstLayout->addLayout(cutRow);
    firstLayout->addSpacing(10);
    firstLayout->addWidget(m_formatTitle);
    QHBoxLayout* formatRow = makeRow(0);
    formatRow->addWidget(m_format);
    formatRow->addWidget(m_quality);
    formatRow->addStretch();
    firstLayout->addLayout(formatRow);
    m_description->setFontState(kDisabledState);
    m_description->setWordWrap(true);
    m_description->setFocusPolicy(Qt::NoFocus);
    firstLayout->addWidget(m_description);
    firstLayout->addStretch();
    m_cut->setAccessibleName(m_cutTitle->text());
    m_format->setAccessibleName(m_formatTitle->text());
    m_quality->setAccessibleName(m_formatTitle->text());
    m_cutTitle->setFocusProxy(m_cut);
    m_formatTitle->setFocusProxy(m_format);

    // Screen 2: disk-space limit and folder.
    auto* second = new QWidget(m_screens);
    auto* secondLayout = new QVBoxLayout(second);
    secondLayout->setContentsMargins(0, 0, 0, 0);
    auto* diskRow = new QHBoxLayout();
    diskRow->addWidget(m_diskSpaceTitle, 1);
    m_help->setFocusPolicy(Qt::NoFocus);
    m_help->setAccessibleText(m_diskSpaceTitle->text() + tr("TEXT_HILFE"));
    diskRow->addWidget(m_help);
    secondLayout->addLayout(diskRow);
    auto* diskSpaceRow = new QHBoxLayout();
    diskSpaceRow->addWidget(m_diskSpace);
    diskSpaceRow->addStretch();
    secondLayout->addLayout(diskSpaceRow);
    secondLayout->addSpacing(10);
    secondLayout->addWidget(m_folderTitle);
    secondLayout->addWidget(m_folder);
    // Takes up the spare height, which keeps the disk-space and folder rows at the top of the
    // screen.
    secondLayout->addItem(new QSpacerItem(20, 94, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_diskSpace->setAccessibleName(m_diskSpaceTitle->text());
    m_folder->edit()->setAccessibleName(m_folderTitle->text());
    m_diskSpaceTitle->setFocusProxy(m_diskSpace);
    m_folderTitle->setFocusProxy(m_folder->edit());

    m_screens->addWidget(first);
    m_screens->addWidget(second);

    // Step row.
    auto* stepRow = new QHBoxLayout();
    stepRow->setSpacing(3);
    m_step->setFocusPolicy(Qt::NoFocus);
    stepRow->addWidget(m_step);
    stepRow->addStretch();
    auto* links = new QHBoxLayout();
    links->setSpacing(1);
    auto* separator = new Label(kLinkFont, QStringLiteral("|"), this);
    separator->setAlignment(Qt::AlignCenter);
    separator->setEnabled(false);
    separator->setFocusPolicy(Qt::NoFocus);
    for (Label* link : {m_back, m_forward}) {
        link->setClickable(true);
        link->setHandCursor(true);
    }
    links->addWidget(m_back);
    links->addWidget(separator);
    links->addWidget(m_forward);
    stepRow->addLayout(links);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 5, 6, 4);
    // The stretch gives all extra height to the screens, so the step row stays at the bottom edge
    // on both of them.
    outer->addWidget(m_screens, 1);
    outer->addLayout(stepRow);

    // Connected once: load() fills the boxes without announcing it.
    connect(m_format, &QComboBox::currentIndexChanged, this, &SettingsRecord::onFormatChanged);
    // Quality shares the slot with format because the description text depends on it too. The slot
    // ends in save(), so neither box needs a second connection for storing; the boxes without
    // dependent widgets go to save() directly.
    connect(m_quality, &QComboBox::currentIndexChanged, this, &SettingsRecord::onFormatChanged);
    for (ComboBox* box : {m_lead, m_overrun, m_cut, m_diskSpace})
        connect(box, &QComboBox::currentIndexChanged, this, &SettingsRecord::save);
    connect(m_folder, &FolderField::folderEntered, this, &SettingsRecord::takeFolder);
    connect(m_folder, &FolderField::chooseRequested, this, &SettingsRecord::slotOpenSaveDir);
    connect(m_folder->edit(), &LineEdit::resized, this, &SettingsRecord::onResizeLineEdit);
    connect(m_help, &Button::hoverActionStart, this, &SettingsRecord::slotShowHelpUseHddCache);
    connect(m_back, &Label::clicked, this, &SettingsRecord::slotBack);
    connect(m_forward, &Label::clicked, this, &SettingsRecord::slotNext);

    // Row 0 is the defaults row. It is read here and again after a failed write; load() relies on
    // this copy and does not read the row itself.
    m_settings.load(0);
    // The first screen, without the focus: the page is made while the tree has it.
    setStep(1);

    // The list covers both screens at once. Qt passes over widgets that are not visible when
    // tabbing, so the hidden screen and a hidden quality box need no change of the order when the
    // step changes.
    SettingsPage::addToTabOrder(this, {m_overtimeTitle, m_startLabel, m_lead, m_stopLabel,
                                       m_overrun, m_cutTitle, m_cut, m_formatTitle, m_format,
                                       m_quality, m_diskSpaceTitle, m_diskSpace, m_folderTitle,
                                       m_folder->edit(), m_folder->button(), m_back, m_forward});
}

// Fills the widgets without running their slots. The quality box and its description are therefore
// not adjusted to the format here, and callers follow up with onFormatChanged().
void SettingsRecord::showStored()
{
    m_filling = true;
    // The first five values come from m_settings in memory, the disk-space entry from the
    // database. Text there that is no number gives 0 and so "no limit".
    const std::pair<ComboBox*, int> values[] = {
        {m_lead, m_settings.getAnfangVerlaengern()},
        {m_overrun, m_settings.getEndeVerlaengern()},
        {m_cut, m_settings.getSchneiden()},
        {m_format, m_settings.getAufnahmeFormat()},
        {m_quality, m_settings.getFormatSetting()},
        {m_diskSpace,
         Database::instance()->getSysVal(QLatin1String(kDiskSpaceKey), true).toInt(nullptr, 10)}};
    for (const auto& [box, index] : values) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(entryIndex(box, index));
    }
    m_folder->setFolder(QDir::toNativeSeparators(Folders::getPath(kRecordingsFolder)));
    m_filling = false;
}

void SettingsRecord::load()
{
    showStored();
    // Adjusts the quality box and description to the format just shown, and stores the page
    // through the save() at its end. This also writes back any index that entryIndex() replaced.
    onFormatChanged(0);
}

bool SettingsRecord::save()
{
    // While showStored() is filling the page, the boxes hold a mix of old and new values. A save
    // reached in that time writes nothing and counts as a success.
    if (m_filling)
        return true;
    m_settings.setAnfangVerlaengern(m_lead->currentIndex());
    m_settings.setEndeVerlaengern(m_overrun->currentIndex());
    m_settings.setSchneiden(m_cut->currentIndex());

    // MP3 needs the encoder library; without it (and no wish to fetch it) WAV stays.
    if (m_format->currentIndex() != m_settings.getAufnahmeFormat() &&
        m_format->currentIndex() == 0 && !SettingsPage::host()->checkLameEncDll()) {
        // With the signal blocked, onFormatChanged() runs once, by the explicit call below,
        // instead of twice. That call comes back into save(), where index 1 no longer meets the
        // MP3 condition, so the nested save goes on to write WAV. m_settings still holds the
        // earlier format at this point, which is what the condition compares against.
        const QSignalBlocker blocker(m_format);
        m_format->setCurrentIndex(1);
        onFormatChanged(1); // shows the WAV look and stores it
        return true;
    }

    // The unit has to be open before m_settings.save() runs below. That call is evaluated first
    // and only its result is handed to add(), so a unit created later would not include the write.
    SettingsWrite change;
    // Id 0 directs the write to the same defaults row that load(0) reads.
    m_settings.setSendungenId(0);
    m_settings.setAufnahmeFormat(m_format->currentIndex());
    m_settings.setFormatSetting(m_quality->currentIndex());
    change.add(m_settings.save());
    change.setText(QLatin1String(kDiskSpaceKey), QString::number(m_diskSpace->currentIndex()),
                   true);
    // Stored with forward slashes: on Windows "D:\Music" is written as "D:/Music". showStored()
    // turns the path back into the native form for display.
    change.setText(QLatin1String(kFolderKey), QDir::fromNativeSeparators(m_folder->folder()),
                   false);
    if (change.commit())
        return true;
    SettingsPage::reportStoreFailure(this);
    // m_settings already carries the values that were not stored, so it must be read again before
    // showStored() copies it into the boxes.
    m_settings.load(0);
    showStored();
    onFormatChanged(0);
    return false;
}

// The argument is ignored and the boxes are read instead, so it makes no difference that callers
// pass 0 or 1. Only format entry 0, MP3, has a quality: for the others the quality box is hidden
// and the description is blank.
void SettingsRecord::onFormatChanged(int)
{
    if (m_format->currentIndex() != 0) {
        m_quality->hide();
        m_description->setText(QStringLiteral(" "));
    } else {
        m_quality->show();
        m_description->setText(QStringLiteral(" ") + RecordingOptionEntries::qualityDescription(
                                                         m_quality->currentIndex()));
    }
    save();
}

void SettingsRecord::onResizeLineEdit()
{
    Button* button = m_folder->button();
    // Keeps the button 2 pixels from the right end and the top of the edit: at an edit width of
    // 200 and a button width of 18 it sits at x = 180.
    button->move(m_folder->edit()->width() - button->width() - 2, 2);
}

void SettingsRecord::takeFolder(const QString& folder)
{
    const QString reason = FolderField::checkFolder(folder);
    if (!reason.isEmpty()) {
        m_folder->refuse(reason);
        return; // the stored folder stays; recordings keep their paths in any case
    }
    // save() reads the folder from the field, so the field must take it first. Surrounding spaces
    // are cut off here and do not reach the store.
    m_folder->setFolder(folder.trimmed());
    save();
}

void SettingsRecord::slotOpenSaveDir()
{
    const QString folder = FolderField::choose(this, tr("TEXT_CONFIG_SETTINGS_RECORD_FOLDER"),
                                               m_folder->edit()->text());
    // Done before the check for a cancelled dialog, so the button's state is reset whether or not
    // a folder was chosen.
    m_folder->button()->setState(0);
    if (folder.isEmpty())
        return;
    m_folder->edit()->setText(QDir::toNativeSeparators(folder));
    takeFolder(QDir::toNativeSeparators(folder));
}

void SettingsRecord::slotShowHelpUseHddCache()
{
    m_bubble = SettingsPage::showHelpBubble(
        this, m_help,
        SettingsPage::withPlayerName(tr("TEXT_CONFIG_SETTINGS_RECORD_DISKSPACE_HELP")));
}

// Steps count from 1 and the stacked screens from 0, so step 2 shows index 1. The link that leads
// to the screen already shown is the selected one. The focus is left alone, which lets the
// constructor use this method too; slotNext() and slotBack() move it themselves.
void SettingsRecord::setStep(int step)
{
    m_screens->setCurrentIndex(step - 1);
    m_step->setText(tr("TEXT_SETTINGS_FIRST_STEP").arg(step).arg(2));
    m_back->setSelected(step == 1);
    m_forward->setSelected(step == 2);
}

void SettingsRecord::slotNext()
{
    setStep(2);
    // Follows the switch of screens, so the title is on the visible screen when it is given the
    // focus.
    m_diskSpaceTitle->setFocus(Qt::OtherFocusReason);
}

void SettingsRecord::slotBack()
{
    setStep(1);
    m_overtimeTitle->setFocus(Qt::OtherFocusReason);
}
