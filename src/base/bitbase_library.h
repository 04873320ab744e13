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

// Loads directory + the library's file name (no separator added) with a cache of the
// given megabytes, closing a library loaded before. Writes
// "EgbbProbe not Loaded!" when it fails.
void egbb_load(const char* directory, int megabytes);
