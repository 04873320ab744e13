// The outside endgame bitbase library, loaded at run time: egbbso.so, or on
// Windows egbbdll64.dll (egbbdll.dll for a 32-bit build).
#pragma once

#include <cstdint>

// probe_egbb_5men (side, white king, black king, piece 1, square 1, piece 2,
// square 2, piece 3, square 3) -> score for the side to move, 99999 = no answer.
using egbb_probe_function = int (*)(int, int, int, int, int, int, int, int, int);

// 1 while a library with both entry points is loaded. Written only by the
// main thread while no search runs; read by every search thread.
extern std::uint8_t bitbases_loaded;
extern egbb_probe_function egbb_probe;

// The library's no-answer result.
constexpr int egbb_no_answer = 99999;

// What a load found: no usable library (absent, unloadable, or without
// both entry points), a library that says it found no tables in the
// directory, or one that says it found some.
enum class egbb_status { not_loaded, no_tables, loaded };

// Loads directory + the library's file name (no separator added) with a
// cache of the given megabytes, closing a library loaded before. A library
// that found no tables stays loaded (its probes answer for themselves);
// writes nothing, the caller reports the status.
egbb_status egbb_load(const char* directory, int megabytes);
