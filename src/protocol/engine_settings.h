// The engine's tables, threads, book and bitbases as the options ask for
// them: set up once before the first search, changed by setoption (each
// option's change running only what that option needs), emptied by
// ucinewgame and Clear Hash.
#pragma once

#include "base/bitbase_library.h"

// engine_init has run. Written and read only by the main thread.
extern bool init_done;

// The deferred one-time set-up: tables, threads, book, the info lines of
// every search; runs at most once.
void engine_init();

// Forgets what earlier games taught the engine: the transposition table,
// the material and pawn tables and the move-ordering tables are emptied
// (ucinewgame, Clear Hash). Only after engine_init, while no search runs.
void engine_forget_games();

// Loads the bitbase library from the "Bitbases Path" and "Bitbases Cache
// Size" values, or takes the probe away when that fails; what it found.
// Writes nothing. No search runs.
egbb_status engine_load_bitbases();

// The megabytes the table was last sized for; 0 while none was, when it is
// (or will be) the default size. What uci lists for a Hash it did not take.
long hash_megabytes_in_use();

// A command line that begins with "setoption " (the line is modified).
// A value equal to the one last sent under the same name changes nothing.
// While a search runs or its result is held (search_runs), every option is
// refused with an "info string" and keeps its value.
void handle_setoption(char* line, bool search_runs);
