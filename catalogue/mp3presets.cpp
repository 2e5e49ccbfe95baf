/*
 * Keeps the MP3 presets in one constant table and looks them up by index or by constant bit rate.
 * Both lookups return pointers into that table, which stay valid for the whole run and must not be
 * deleted.
 */
#include "mp3presets.h"

#include <iterator>

namespace
{
// 196 and 44000 stand as the settings pages offer them.
constexpr Mp3Presets::Preset kPresets[] = {
    {256, false, 48000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_ANZEIGE"},
    {256, true, 48000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL1_VBR_ANZEIGE"},
    {196, false, 44000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_ANZEIGE"},
    {196, true, 44000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL2_VBR_ANZEIGE"},
    {128, false, 44000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_ANZEIGE"},
    {128, true, 44000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL3_VBR_ANZEIGE"},
    {96, false, 32000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_ANZEIGE"},
    {96, true, 32000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL4_VBR_ANZEIGE"},
    {64, false, 16000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_ANZEIGE"},
    {64, true, 16000, "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR",
     "TEXT_POPUP_TIMER_SETTINGS_FORMAT_MP3_QUAL5_VBR_ANZEIGE"},
};
// find checks its index against Count, so a table of another length must not compile. New rows
// belong at the end, since a stored format setting is a position in the table.
static_assert(std::size(kPresets) == Mp3Presets::Count);
} // namespace

const Mp3Presets::Preset* Mp3Presets::find(int formatSetting)
{
    // Setting 3 gives the fourth row, 196 with the flag set, while -1 and 10 give null.
    if (formatSetting < 0 || formatSetting >= Count)
        return nullptr;
    return &kPresets[formatSetting];
}

const Mp3Presets::Preset* Mp3Presets::findConstant(int kbps)
{
    // The flagged rows are passed over, so 128 finds row 4 and never row 5. The rate must match
    // exactly: 192 gives null.
    for (const Preset& preset : kPresets)
        if (!preset.flag && preset.kbps == kbps)
            return &preset;
    return nullptr;
}
