#pragma once

#include <functional>

class AbstractFilterModel;

// Creates the filter model of a list group. The concrete models live above the list framework:
// they register one creator per group at start (registerListModels of the lists library), and
// FilterManager asks here when a group is first chosen.
class FilterModelFactory
{
public:
    using Creator = std::function<AbstractFilterModel*()>;

    // Replaces the creator of a group (1-20); other numbers are ignored.
    static void registerModel(int group, Creator creator);
    static bool isRegistered(int group);
    // A new model without parent, or null when the group has no creator.
    static AbstractFilterModel* create(int group);
};
