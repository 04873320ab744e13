// The score scale every layer from the evaluation up shares, in centipawns
// for the side to move.
#pragma once

// Mated now; a mate in n plies from the root scores score_mate - n.
constexpr int score_mate = 30000;
// Beyond this every score is a mate; static scores stay within it.
constexpr int score_mate_band = 29744;
// Beyond this a score is a known result (a won or lost ending).
constexpr int score_known = 3000;
// A known result never shrinks closer to zero than this, however deep.
constexpr int score_known_floor = score_known + 1;
// No score yet: below any score a search returns.
constexpr int score_none = -32767;
