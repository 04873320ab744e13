// The endgame bitbases as the engine's options ask for them.
#pragma once

// Loads the library from directory with a cache of so many megabytes (see
// egbb_load) and hands its probe to the search, or takes the probe away
// when loading failed. Only while no search runs.
void bitbases_open(const char* directory, int megabytes);
