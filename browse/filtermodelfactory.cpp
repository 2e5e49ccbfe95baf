/*
 * Keeps one creator function per list group in a process-wide table and calls it when a model of
 * that group is asked for.
 */
#include "filtermodelfactory.h"

#include <array>

namespace
{
constexpr int kGroupCount = 20;

std::array<FilterModelFactory::Creator, kGroupCount + 1>& creators()
{
    // Built on first use, so it is ready for the earliest registration; slot 0 stays empty.
    static std::array<FilterModelFactory::Creator, kGroupCount + 1> table;
    return table;
}

bool validGroup(int group)
{
    return group >= 1 && group <= kGroupCount;
}
} // namespace

void FilterModelFactory::registerModel(int group, Creator creator)
{
    if (validGroup(group))
        creators()[group] = std::move(creator);
}

bool FilterModelFactory::isRegistered(int group)
{
    return validGroup(group) && bool(creators()[group]);
}

AbstractFilterModel* FilterModelFactory::create(int group)
{
    return isRegistered(group) ? creators()[group]() : nullptr;
}
