// Per-thread cache of evaluation scores by position key. The search meets
// the same position again and again (every iteration walks the last one's
// tree once more, and transpositions reach it by other move orders), and
// the score is a function of the position alone, so a score kept is the
// score the evaluation would compute. The lazy exits depend on the window
// as well: an entry keeps the rough scores each exit tests, and answers a
// window only from the steps it did reach.
#pragma once

#include <cstdint>

// What one evaluation of a position reached and computed.
enum score_cache_stage : std::uint8_t {
  score_stage_none = 0,   // an empty entry
  score_stage_first = 1,  // the first rough score (left at the first lazy exit)
  score_stage_second = 2, // both rough scores (left at the second lazy exit)
  score_stage_full = 3,   // the full score; the rough ones as far as lazy exits were allowed
};

struct score_cache_entry {
  std::uint64_t key;
  std::int16_t rough_first;   // the score the first lazy exit tests
  std::int16_t rough_second;  // the score the second lazy exit tests
  std::int16_t full;
  std::uint8_t stage;  // score_cache_stage
  std::uint8_t lazy;   // the position allows the lazy exits
};
static_assert(sizeof(score_cache_entry) == 16, "four entries to a cache line");

// A power of two; 64 KB. A smaller cache answers a few fewer evaluations,
// but the lines it no longer takes stay with the pawn and material tables
// and the search in the core's own cache: at 256 KB the bench searched
// about 1 % fewer nodes a second.
inline constexpr int score_cache_entry_count = 4096;

inline score_cache_entry& score_cache_slot(score_cache_entry* cache, std::uint64_t key) {
  return cache[key & (score_cache_entry_count - 1)];
}
