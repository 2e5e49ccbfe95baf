/*
 * Appends translated entries to combo boxes in the order of the step and preset tables, so a row's
 * position is the value that gets stored. The boxes should be empty beforehand, since nothing here
 * clears them.
 */
#include "recordingoptionentries.h"

#include "combobox.h"
#include "mp3presets.h"

#include <QCoreApplication>

namespace
{
// Free functions have no tr(), so the translation context is named here and must match the one in
// the translation files.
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
    // The minutes are negated for display: 5 is shown as -5, while 0 stays 0.
    for (int minutes : RecordingSteps::LeadMinutes)
        box->addItem(withNumber("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS", -minutes));
}

void RecordingOptionEntries::fillOverrun(ComboBox* box)
{
    for (int minutes : RecordingSteps::LeadMinutes)
        box->addItem("+" + withNumber("TEXT_POPUP_TIMER_SETTINGS_OVERTIME_PARAMS", minutes));
}

void RecordingOptionEntries::fillCut(ComboBox* box)
{
    // The order fixes the stored index: 0 is no cutting, 1 to 5 are the minute steps, 6 and 7 the
    // sizes.
    box->addItem(text("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS1"));
    for (int minutes : RecordingSteps::CutMinutes)
        box->addItem(withNumber("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MIN", minutes));
    for (int megabytes : RecordingSteps::CutMegabytes)
        box->addItem(withNumber("TEXT_POPUP_TIMER_SETTINGS_CUT_PARAMS2_MB", megabytes));
}

void RecordingOptionEntries::fillFormat(ComboBox* box)
{
    box->addItem(text("TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3"));
    box->addItem(text("TEXT_POPUP_TIMER_SETTINGS_FORMAT_WAV"));
}

void RecordingOptionEntries::fillQuality(ComboBox* box)
{
    // Relies on find() returning a preset for each index below QualityPresets; the result is used
    // unchecked.
    for (int index = 0; index < QualityPresets; ++index)
        box->addItem(text(Mp3Presets::find(index)->key));
}

QString RecordingOptionEntries::qualityDescription(int index)
{
    const Mp3Presets::Preset* preset = Mp3Presets::find(index);
    return preset ? text(preset->descriptionKey) : QString();
}
