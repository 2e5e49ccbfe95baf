#include "recordingoptionentries.h"

#include "combobox.h"
#include "mp3presets.h"

#include <QCoreApplication>

#include <iterator>

namespace
{
constexpr int kLeadMinutes[] = {0, 1, 2, 3, 4, 5, 10, 15, 30, 60};
static_assert(std::size(kLeadMinutes) == RecordingOptionEntries::LeadSteps);

// Cut entries after "no cutting": every n minutes, then every n megabytes.
constexpr int kCutMinutes[] = {5, 10, 15, 30, 60};
constexpr int kCutMegabytes[] = {700, 800};
static_assert(1 + std::size(kCutMinutes) + std::size(kCutMegabytes) ==
              RecordingOptionEntries::CutRules);

QString text(const char* key)
{
    return QCoreApplication::translate("RecordingOptionEntries", key);
}

QString withNumber(const char* key, int number)
{
    return text(key).arg(number, 0, 10, QLatin1Char(' '));
}
} // namespace

void RecordingOptionEntries::fillLead(ComboBox* box)
{
    for (int minutes : kLeadMinutes)
        box->addItem(withNumber("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS", -minutes));
}

void RecordingOptionEntries::fillOverrun(ComboBox* box)
{
    for (int minutes : kLeadMinutes)
        box->addItem("+" + withNumber("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS", minutes));
}

void RecordingOptionEntries::fillCut(ComboBox* box)
{
    box->addItem(text("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS1"));
    for (int minutes : kCutMinutes)
        box->addItem(withNumber("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN", minutes));
    for (int megabytes : kCutMegabytes)
        box->addItem(withNumber("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB", megabytes));
}

void RecordingOptionEntries::fillFormat(ComboBox* box)
{
    box->addItem(text("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3"));
    box->addItem(text("TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV"));
}

void RecordingOptionEntries::fillQuality(ComboBox* box)
{
    for (int index = 0; index < QualityPresets; ++index)
        box->addItem(text(Mp3Presets::find(index)->key));
}

QString RecordingOptionEntries::qualityDescription(int index)
{
    const Mp3Presets::Preset* preset = Mp3Presets::find(index);
    return preset ? text(preset->descriptionKey) : QString();
}
