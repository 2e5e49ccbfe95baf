/*
 * Lets the listener set ten band values by preset button or by slider, and stores them together
 * with the number of the preset. slotSetEq() and sliderMoved() are the two ways in: both settle
 * m_currentPreset, mark the buttons and end in slotSave(), which writes both keys as one change
 * and then announces it. load() goes the other way, from the database to the controls. The sliders
 * themselves hold the current band values; there is no second copy.
 */
#include "settingsequilizer.h"

#include "database.h"
#include "equilizerslider.h"
#include "label.h"
#include "settingspage.h"
#include "skinatlas.h"
#include "textbutton.h"

#include <QGridLayout>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <iterator>

namespace
{
// Holds the preset's index as decimal text, or -1 for bands set by hand.
const char* const kButtonKey = "EQ_BUTTON";
// Holds the ten band values as decimal numbers joined with commas, in slider order.
const char* const kValuesKey = "EQ_VALUES";
constexpr int kPresetFont = 15;

// The index here is also the row in kPresets, the button's number and the number stored under
// EQ_BUTTON. Reordering the presets would therefore give stored numbers another meaning.
const char* const kPresetKeys[SettingsEquilizer::Presets] = {
    "TEXT_CONFIG_EQUALIZER_PRESET_STD",    "TEXT_CONFIG_EQUALIZER_PRESET_POP",
    "TEXT_CONFIG_EQUALIZER_PRESET_ROCK",   "TEXT_CONFIG_EQUALIZER_PRESET_CLASSIC",
    "TEXT_CONFIG_EQUALIZER_PRESET_SOFT",   "TEXT_CONFIG_EQUALIZER_PRESET_REGGAE",
    "TEXT_CONFIG_EQUALIZER_PRESET_DANCE",  "TEXT_CONFIG_EQUALIZER_PRESET_CLUB",
    "TEXT_CONFIG_EQUALIZER_PRESET_TECHNO", "TEXT_CONFIG_EQUALIZER_PRESET_XTRABASS",
    "TEXT_CONFIG_EQUALIZER_PRESET_PARTY",  "TEXT_CONFIG_EQUALIZER_PRESET_CONCERT",
};

const char* const kSliderKeys[SettingsEquilizer::Bands] = {
    "TXT_EQ_SLIDER_60_HZ",    "TXT_EQ_SLIDER_170_HZ",  "TXT_EQ_SLIDER_310_HZ",
    "TXT_EQ_SLIDER_600_HZ",   "TXT_EQ_SLIDER_1000_HZ", "TXT_EQ_SLIDER_3000_HZ",
    "TXT_EQ_SLIDER_6000_HZ",  "TXT_EQ_SLIDER_8000_HZ", "TXT_EQ_SLIDER_10000_HZ",
    "TXT_EQ_SLIDER_12000_HZ",
};

// Band values of each preset, 60 Hz to 12 kHz.
constexpr int kPresets[SettingsEquilizer::Presets][SettingsEquilizer::Bands] = {
    {180, 180, 180, 180, 180, 180, 180, 180, 180, 180}, // STD
    {175, 185, 210, 215, 210, 170, 200, 200, 170, 170}, // POP
    {220, 205, 160, 150, 170, 180, 220, 240, 240, 240}, // ROCK
    {180, 180, 180, 180, 180, 180, 140, 140, 140, 120}, // CLASSIC
    {200, 180, 175, 170, 175, 200, 220, 230, 235, 240}, // SOFT
    {180, 180, 175, 200, 180, 200, 200, 180, 180, 180}, // REGGAE
    {240, 230, 200, 180, 180, 160, 150, 140, 140, 180}, // DANCE
    {180, 180, 200, 220, 220, 220, 200, 180, 180, 180}, // CLUB
    {220, 205, 180, 155, 165, 180, 215, 235, 230, 225}, // TECHNO
    {230, 230, 230, 200, 180, 160, 150, 140, 130, 130}, // XTRABASS
    {220, 220, 180, 180, 180, 180, 180, 180, 210, 210}, // PARTY
    {160, 180, 200, 210, 220, 220, 205, 200, 200, 195}, // CONCERT
};
} // namespace

// The minimum size keeps a layout from making the widget smaller than its picture, over which the
// sliders are placed at fixed pixel positions.
EquilizerWidget::EquilizerWidget(QWidget* parent)
    : QWidget(parent), m_picture(SkinAtlas::instance()->picture(SkinPicture::EqualiserBackground))
{
    resize(m_picture.size());
    setMinimumSize(m_picture.size());
}

void EquilizerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_picture);
}

// Gives an empty list for an index outside 0 to 11, so -1 for bands set by hand is a valid
// question. Index 2 gives 220, 205, 160 and so on.
QList<int> SettingsEquilizer::presetValues(int preset)
{
    if (preset < 0 || preset >= Presets)
        return {};
    return QList<int>(std::begin(kPresets[preset]), std::end(kPresets[preset]));
}

SettingsEquilizer::SettingsEquilizer(QWidget* parent)
    : QWidget(parent), m_picture(new EquilizerWidget(this)),
      m_presetTitle(
          new Label(SettingsPage::TitleFont, tr("TEXT_CONFIG_EQUALIZER_PRESET_TITEL"), this)),
      m_manualTitle(
          new Label(SettingsPage::TitleFont, tr("TEXT_CONFIG_EQUALIZER_MANUELL_TITEL"), this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 10, 4, 0);
    auto* presets = new QVBoxLayout();
    presets->addWidget(m_presetTitle);
    presets->addSpacing(4);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(8);
    for (int i = 0; i < Presets; ++i) {
        auto* button = new TextButton(i, SkinPicture::EqualiserPresetButton, this);
        button->setFontIndex(kPresetFont);
        button->setCaption(tr(kPresetKeys[i]));
        button->setAccessibleText(tr(kPresetKeys[i]));
        button->setToggle(true);
        connect(button, &Button::clicked, this, &SettingsEquilizer::slotSetEq);
        // Three buttons to a row: preset 7 lands in row 2, column 1, and the twelve fill four
        // rows.
        grid->addWidget(button, i / 3, i % 3);
        m_buttons.append(button);
    }
    // Column 3 holds no button. It takes the spare width, so the three button columns stay
    // together on the left.
    grid->setColumnStretch(3, 1);
    presets->addLayout(grid);
    outer->addLayout(presets);
    outer->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Fixed));
    outer->addWidget(m_manualTitle);
    outer->addSpacing(4);
    outer->addWidget(m_picture);
    outer->addStretch();

    for (int band = 0; band < Bands; ++band) {
        auto* slider = new equilizerSlider(m_picture);
        // The sliders are children of the picture and in no layout, so each is moved into place:
        // band 0 at x = 1, band 9 at x = 154.
        slider->move(1 + 17 * band, 0);
        slider->setAccessibleName(tr(kSliderKeys[band]));
        connect(slider, &QSlider::valueChanged, this, &SettingsEquilizer::sliderMoved);
        m_sliders.append(slider);
    }
    adjustSize();

    QList<QWidget*> order{m_presetTitle};
    // std::as_const keeps the loop from detaching, and so copying, the Qt list.
    for (TextButton* button : std::as_const(m_buttons))
        order.append(button);
    order.append(m_manualTitle);
    for (equilizerSlider* slider : std::as_const(m_sliders))
        order.append(slider);
    SettingsPage::addToTabOrder(this, order);
}

QList<int> SettingsEquilizer::values() const
{
    QList<int> values;
    for (const equilizerSlider* slider : m_sliders)
        values.append(slider->value());
    return values;
}

void SettingsEquilizer::showValues(const QList<int>& values)
{
    for (int band = 0; band < Bands; ++band) {
        // Without the blocker each setValue() that changes a slider would run sliderMoved(), which
        // drops the preset and saves a half-filled set of bands.
        const QSignalBlocker blocker(m_sliders[band]);
        // A missing entry falls back to 180, so an empty list sets every band to neutral.
        m_sliders[band]->setValue(values.value(band, Neutral));
    }
}

// Checks the button at index and unchecks the others; -1 matches none and clears them all. The
// hover bit is carried over, so the button under the pointer keeps its look.
void SettingsEquilizer::markPreset(int index)
{
    for (int i = 0; i < Presets; ++i)
        m_buttons[i]->setState((m_buttons[i]->state() & Button::Hover) |
                               (i == index ? Button::Checked : 0));
}

void SettingsEquilizer::load()
{
    Database* db = Database::instance();
    // Fewer than ten values mean every band neutral, as the loudspeaker output reads them.
    const QStringList pieces = db->getSysVal(QLatin1String(kValuesKey), true).split(',');
    QList<int> values;
    if (pieces.size() >= Bands) {
        // toInt() gives 0 for a piece that is no number, and qBound keeps the rest within the
        // range: 400 becomes 360. Pieces after the tenth are ignored.
        for (int band = 0; band < Bands; ++band)
            values.append(qBound(0, pieces[band].trimmed().toInt(nullptr, 10), 360));
    }
    // Has to come before the preset is chosen, because the fallback below compares the values the
    // sliders now hold.
    showValues(values);

    const QString stored = db->getSysVal(QLatin1String(kButtonKey), true);
    bool ok = false;
    // A stored -1 parses well and stays as it is, so bands set by hand mark no button even when
    // they equal the standard preset.
    int index = stored.toInt(&ok, 10);
    if (!ok) // nothing stored: the standard preset when the bands are its values
        index = this->values() == presetValues(0) ? 0 : -1;
    markPreset(index);
}

void SettingsEquilizer::slotSetEq(int index)
{
    if (index < 0 || index >= Presets)
        return;
    // slotSave() reads the preset from this member and the bands from the sliders, so both must be
    // set before it runs.
    m_currentPreset = index;
    showValues(presetValues(index));
    markPreset(index);
    slotSave();
}

// A single move by hand ends the preset, even if the bands still happen to match one.
void SettingsEquilizer::sliderMoved()
{
    m_currentPreset = -1;
    markPreset(-1);
    slotSave();
}

bool SettingsEquilizer::slotSave()
{
    QStringList texts;
    for (int value : values())
        texts.append(QString::number(value));
    SettingsWrite change;
    // Both texts are written with the flag set to true, as load() reads them.
    change.setText(QLatin1String(kButtonKey), QStringLiteral("%1").arg(m_currentPreset), true);
    change.setText(QLatin1String(kValuesKey), texts.join(','), true);
    const bool stored = change.commit();
    if (!stored) {
        SettingsPage::reportStoreFailure(this);
        load();
    }
    // Also after a failure: the output follows what is stored.
    Database::instance()->emitEQ_SettingsChanged();
    return stored;
}
