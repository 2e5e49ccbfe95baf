#pragma once

// Registers the filter model of every list group with FilterModelFactory. The main window
// calls it once at start, before the first group is chosen.
void registerListModels();
