#pragma once

// The ten MP3 quality presets of the recording options; a recording's format setting is the
// preset's index. Each pairs the encoder's parameters with the texts that name it.
namespace Mp3Presets
{
struct Preset {
    int kbps;
    bool flag;                  // the encoder's second parameter (the variable-rate entries)
    int fourth;                 // the encoder's fourth parameter
    const char* key;            // text key of the entry
    const char* descriptionKey; // text key of what the entry means
};

constexpr int Count = 10;

// The preset of a format setting; null outside 0..Count-1.
const Preset* find(int formatSetting);
// The constant-rate preset of that rate in kbit/s; null when none has it.
const Preset* findConstant(int kbps);
} // namespace Mp3Presets
