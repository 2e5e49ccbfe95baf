#pragma once

#include "mp3presets.h"
#include "recordingsteps.h"

class ComboBox;
class QString;

// The entries of the recording option boxes shared by the recording options dialog and the
// recording defaults page. The stored value of each box is the entry's index.
namespace RecordingOptionEntries
{
constexpr int LeadSteps = RecordingSteps::LeadCount;
constexpr int CutRules = RecordingSteps::CutRuleCount;
constexpr int Formats = 2;
constexpr int QualityPresets = Mp3Presets::Count;

// Lead (minutes earlier) and over-run ("+" minutes later): 0, 1, 2, 3, 4, 5, 10, 15, 30, 60.
void fillLead(ComboBox* box);
void fillOverrun(ComboBox* box);
// No cutting, every 5, 10, 15, 30, 60 minutes, every 700, 800 MB.
void fillCut(ComboBox* box);
// MP3, WAV.
void fillFormat(ComboBox* box);
// The ten MP3 quality presets.
void fillQuality(ComboBox* box);
// What a quality preset means; empty for an index without a preset.
QString qualityDescription(int index);
} // namespace RecordingOptionEntries
