#pragma once

// What the benchmarks share: the spread of a round's figures, printed as one line, and the
// program's database opened in a temporary home.
#include "apppaths.h"
#include "database.h"
#include "testenv.h"

#include <algorithm>
#include <cstdio>

namespace BenchFigures
{
// Smallest, median and largest of a set of figures.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};

template <typename Values> Spread spreadOf(Values values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// "  <label>  <min> <median> <max> <unit>" with `decimals` places.
template <typename Values>
void printSpread(const char* label, const Values& values, int decimals, const char* unit)
{
    const Spread s = spreadOf(values);
    std::printf("  %-52s %10.*f %10.*f %10.*f %s\n", label, decimals, s.min, decimals, s.median,
                decimals, s.max, unit);
}

// Opens the program's database in a temporary home; false, with the reason on stderr, when it
// does not open.
inline bool openDatabase(const QString& config = QString())
{
    AppPaths::setProgramFolder(TestEnvironment::makeProgramFolder("benchplayer", config));
    if (Database::instance()->isOpen())
        return true;
    std::fprintf(stderr, "database not open: %s\n", qPrintable(Database::instance()->lastError()));
    return false;
}
} // namespace BenchFigures
