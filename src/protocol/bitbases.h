// The endgame bitbases as the engine's options ask for them.
#pragma once

#include "base/bitbase_library.h"

// Loads the library from directory with a cache of so many megabytes (see
// egbb_load) and hands its probe to the search, or takes the probe away
// when loading failed. Only while no search runs. Writes nothing.
egbb_status bitbases_open(const char* directory, int megabytes);

// The info string lines that tell a GUI what a load from directory found:
// not loaded, loaded but without tables, or loaded.
void bitbases_report(egbb_status status, const char* directory);
