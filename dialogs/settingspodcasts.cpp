/*
 * Shows the stored download choice and podcast folder, and writes both back together after each
 * click on a choice and each accepted folder. A click on a radio button goes straight to
 * slotSave(), while a typed or chosen folder first passes through slotTextChanged(), which has
 * FolderField check it. slotSave() reads its values from the widgets, so they must hold the new
 * state before it is called. After a failed write showStored() fills them from the store again.
 */
#include "settingspodcasts.h"

#include "button.h"
#include "database.h"
#include "folders.h"
#include "label.h"
#include "lineedit.h"
#include "radiobutton.h"
#include "settingspage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace
{
const char* const kChoiceKey = "PODCAST_SETTING";
const char* const kFolderKey = "PODCAST_ORDNER";
constexpr int kPodcastFolder = 1;
} // namespace

SettingsPodcasts::SettingsPodcasts(QWidget* parent)
    : QWidget(parent), m_title(new Label(SettingsPage::TitleFont,
                                         tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_TITEL"), this)),
      m_folderTitle(
          new Label(SettingsPage::TitleFont, tr("TEXT_CONFIG_SETTINGS_PODCAST_FOLDER"), this)),
      m_folder(new FolderField(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 5, 6, 4);
    outer->addWidget(m_title);
    // The order must match the Choice enum: the loop index becomes the index in m_choices that
    // choice() and showStored() use.
    const QString texts[] = {tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_CURRENT"),
                             tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_ALL"),
                             tr("TEXT_CONFIG_SETTINGS_PODCAST_DOWNLOAD_NONE")};
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        m_choices[i] = new RadioButton(this);
        auto* label = new Label(SettingsPage::TextFont, texts[i], this);
        label->setWordWrap(true);
        label->setFocusProxy(m_choices[i]);
        label->setClickable(true);
        m_choices[i]->setAccessibleName(m_choices[i]->accessibleName() + texts[i]);
        // The button's existing style sheet comes last, so where both set the same property with
        // equal weight, the existing rule wins.
        m_choices[i]->setStyleSheet(
            QStringLiteral("QRadioButton { padding-top: 1px;padding-right: -4px; } ") +
            m_choices[i]->styleSheet());
        row->addWidget(m_choices[i]);
        row->addWidget(label, 1);
        outer->addLayout(row);
        connect(m_choices[i], &QAbstractButton::clicked, this, &SettingsPodcasts::slotSave);
        // The text chooses as well, as it would on a plain radio button.
        connect(label, &Label::clicked, m_choices[i], &QAbstractButton::click);
    }
    outer->addSpacing(5);
    outer->addWidget(m_folderTitle);
    outer->addWidget(m_folder);
    outer->addItem(new QSpacerItem(20, 54, QSizePolicy::Minimum, QSizePolicy::Expanding));

    connect(m_folder, &FolderField::folderEntered, this, &SettingsPodcasts::slotTextChanged);
    connect(m_folder, &FolderField::chooseRequested, this, &SettingsPodcasts::slotOpenSaveDir);

    SettingsPage::addToTabOrder(this, {m_title, m_choices[0], m_choices[1], m_choices[2],
                                       m_folderTitle, m_folder->edit(), m_folder->button()});
}

// With no button checked the result is Newest, so slotSave() has a value to write even then.
int SettingsPodcasts::choice() const
{
    if (m_choices[None]->isChecked())
        return None;
    return m_choices[All]->isChecked() ? All : Newest;
}

void SettingsPodcasts::showStored()
{
    bool ok = false;
    int stored = Database::instance()->getSysVal(QLatin1String(kChoiceKey), true).toInt(&ok, 10);
    // Text that is no number, or a value above 2 such as 7, falls back to Newest. A negative value
    // passes this test and leaves the buttons as they are.
    if (!ok || stored > None)
        stored = Newest;
    if (stored >= 0)
        m_choices[stored]->setChecked(true);
    m_folder->setFolder(QDir::toNativeSeparators(Folders::getPath(kPodcastFolder)));
}

void SettingsPodcasts::load()
{
    showStored();
    // Writes back what is now shown, so a fallback to Newest also replaces the unusable stored
    // value.
    slotSave();
}

bool SettingsPodcasts::slotSave()
{
    SettingsWrite change;
    change.setText(QLatin1String(kChoiceKey), QString::number(choice()), true);
    change.setText(QLatin1String(kFolderKey), m_folder->folder(), false);
    if (change.commit())
        return true;
    SettingsPage::reportStoreFailure(this);
    showStored();
    return false;
}

void SettingsPodcasts::slotTextChanged(QString folder)
{
    const QString reason = FolderField::checkFolder(folder);
    if (!reason.isEmpty()) {
        m_folder->refuse(reason);
        return; // the stored folder stays
    }
    // The field must take the folder before the save, because slotSave() writes folder() and not
    // the text in the edit.
    m_folder->setFolder(folder.trimmed());
    slotSave();
}

void SettingsPodcasts::slotOpenSaveDir()
{
    const QString folder = FolderField::choose(this, tr(""), QDir::homePath());
    if (folder.isEmpty())
        return;
    m_folder->edit()->setText(QDir::toNativeSeparators(folder));
    slotTextChanged(QDir::toNativeSeparators(folder));
}
