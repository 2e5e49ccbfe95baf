#pragma once

#include <iterator>

// What the stored indexes of a recording's lead, over-run and cut settings stand for, for the
// option boxes that offer them and the pages that show them.
namespace RecordingSteps
{
// Lead and over-run: minutes per index.
inline constexpr int LeadMinutes[] = {0, 1, 2, 3, 4, 5, 10, 15, 30, 60};
inline constexpr int LeadCount = int(std::size(LeadMinutes));

// Cut rules after index 0 ("no cutting"): every n minutes, then every n megabytes.
inline constexpr int CutMinutes[] = {5, 10, 15, 30, 60};
inline constexpr int CutMegabytes[] = {700, 800};
inline constexpr int CutRuleCount = 1 + int(std::size(CutMinutes) + std::size(CutMegabytes));

// The minutes of a lead or over-run index; -1 outside the table.
constexpr int leadMinutes(int index)
{
    return index >= 0 && index < LeadCount ? LeadMinutes[index] : -1;
}

// The number of a cut rule (minutes or megabytes) and whether it counts megabytes; 0 for
// "no cutting" and outside the rules.
constexpr int cutAmount(int rule)
{
    constexpr int minuteRules = int(std::size(CutMinutes));
    if (rule >= 1 && rule <= minuteRules)
        return CutMinutes[rule - 1];
    if (rule > minuteRules && rule < CutRuleCount)
        return CutMegabytes[rule - 1 - minuteRules];
    return 0;
}
constexpr bool cutByMegabytes(int rule)
{
    return rule > int(std::size(CutMinutes)) && rule < CutRuleCount;
}
} // namespace RecordingSteps
