#include "control/playing_level.h"

#include <cstdint>

#include "eval/score.h"

namespace {

// The level's limits grow smoothly with the rating: nodes double every
// level_nodes_doubling_elo points from level_nodes_at_min, the spread and
// the largest loss shrink linearly to nothing at the top.
constexpr std::uint64_t level_nodes_at_min = 64;
constexpr int level_nodes_doubling_elo = 150;
constexpr int level_spread_at_min = 200;
constexpr int level_max_loss_at_min = 400;
constexpr int level_max_loss_at_top = 40;
constexpr int level_mate_sight_step_elo = 400;
constexpr int level_depth_at_min = 2;
constexpr int level_depth_step_elo = 150;
constexpr int level_lines_weak = 6;      // below level_weak_elo
constexpr int level_lines_strong = 4;
constexpr int level_weak_elo = 1400;

// Fixed-point arithmetic only, so that every platform picks the same move.
std::uint64_t mix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A misjudgement of about one spread: the sum of four uniform 16-bit
// draws, centred, has a standard deviation of 37837.
constexpr std::int64_t irwin_hall_sd = 37837;
int misjudgement(std::uint64_t draw, int spread) {
  std::int64_t sum = 0;
  for (int i = 0; i < 4; ++i) sum += static_cast<std::int64_t>((draw >> (16 * i)) & 0xFFFF);
  return static_cast<int>((sum - 2 * 65536) * spread / irwin_hall_sd);
}

int linear(int elo, int at_min, int at_top) {
  const int span = level_elo_max - level_elo_min;
  return at_min + static_cast<int>(static_cast<long long>(at_top - at_min) * (elo - level_elo_min) / span);
}

}  // namespace

level_record level_for_elo(int elo) {
  level_record level;
  if (elo < level_elo_min) elo = level_elo_min;
  if (elo >= level_elo_max) return level;
  level.active = true;
  const int steps = elo - level_elo_min;
  // 2^(steps / doubling) in 1/1024 steps of the fraction.
  std::uint64_t nodes = level_nodes_at_min << (steps / level_nodes_doubling_elo);
  const int fraction = (steps % level_nodes_doubling_elo) * 1024 / level_nodes_doubling_elo;
  // 2^f ~ 1 + f (0.6565 + 0.3435 f) on [0, 1), well inside a per cent.
  const std::uint64_t scale = 1024 + static_cast<std::uint64_t>(fraction) * (672 + 352 * fraction / 1024) / 1024;
  level.node_limit = nodes * scale / 1024;
  level.depth_limit = level_depth_at_min + steps / level_depth_step_elo;
  level.candidate_lines = elo < level_weak_elo ? level_lines_weak : level_lines_strong;
  level.spread_cp = linear(elo, level_spread_at_min, 0);
  // The largest loss falls fast at first: a club player already sees a
  // piece left hanging.
  const long long left = level_elo_max - elo;
  const long long span = level_elo_max - level_elo_min;
  level.max_loss_cp = level_max_loss_at_top +
                      static_cast<int>((level_max_loss_at_min - level_max_loss_at_top) * left * left / (span * span));
  level.mate_sight = 1 + steps / level_mate_sight_step_elo;
  return level;
}

int level_pick_line(const int* values, int count, const level_record& level, std::uint64_t seed) {
  if (count <= 1 || !level.active) return 0;
  // A mate the player sees is played. One beyond his sight only looks
  // good: better than the next line by half his largest loss.
  int best = values[0];
  if (best > score_mate_band) {
    if ((score_mate + 1 - best) / 2 <= level.mate_sight) return 0;
    if (values[1] <= score_mate_band) best = values[1] + level.max_loss_cp / 2;
  }
  int chosen = 0;
  int chosen_judged = 0;
  for (int i = 0; i < count; ++i) {
    const int value = i == 0 ? best : values[i];
    // A line the search found mated is never chosen over a better one.
    if (i > 0 && (value < -score_mate_band || best - value > level.max_loss_cp)) continue;
    const int judged = value + misjudgement(mix64(seed + static_cast<std::uint64_t>(i)), level.spread_cp);
    if (i == 0 || judged > chosen_judged) {
      chosen = i;
      chosen_judged = judged;
    }
  }
  return chosen;
}

std::uint64_t level_seed(std::uint64_t session_seed, std::uint64_t position_key) {
  return mix64(session_seed ^ mix64(position_key));
}
