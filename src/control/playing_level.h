// Playing levels: how a search is limited and its move chosen so that the
// engine plays like a weaker player of a given rating, not like a strong
// engine that throws games now and then.
#pragma once

#include <cstdint>

// The rating range offered, on the scale of the calibration matches
// (README): the lowest level sees one move ahead and chooses almost at
// random among its ten best; the highest is full strength, as with the
// levels switched off.
constexpr int level_elo_min = 1000;
constexpr int level_elo_max = 2250;

// What a level asks of one search and of the choice of its move.
struct level_record {
  bool active = false;           // false: full strength, nothing limited
  std::uint64_t node_limit = 0;  // nodes of the whole search
  int depth_limit = 0;           // iterations, 0 for none (the lowest levels)
  int candidate_lines = 1;       // root lines searched to choose from
  int spread_cp = 0;             // scale of the misjudgement added to each line's score
  int max_loss_cp = 0;           // never a move judged this much worse than the best
  int mate_sight = 0;            // a mate in this many moves or fewer is always played
};

// The level for a rating, clamped to the range; full strength at the top.
// Pure: the same rating always gives the same record.
level_record level_for_elo(int elo);

// The line a player of the level would choose. values holds the lines'
// scores from the side to move's view, best first (mate scores as the
// search gives them), count >= 1. The choice depends only on the values,
// the level and seed: the same seed gives the same line. Never returns a
// line whose score is below the best by more than max_loss_cp, and always
// the best line when it mates within mate_sight moves.
int level_pick_line(const int* values, int count, const level_record& level, std::uint64_t seed);

// A seed for one choice from the session's seed and the position's key.
std::uint64_t level_seed(std::uint64_t session_seed, std::uint64_t position_key);
