#include "control/playing_level.h"

#include <array>
#include <bit>
#include <cstdint>

#include "control/search_state.h"
#include "eval/score.h"

namespace {

// The levels measured against the calibration opponent (README, tools/
// calibrate_levels.py): each rating with the search and the choice that
// played at it. Between two anchors every figure is interpolated (nodes
// geometrically), so strength rises smoothly with the rating. The anchors
// below the opponent's range were placed by matches against the lowest
// level measured against it.
struct level_anchor {
  int elo;
  int depth;  // 0: none; the lowest levels see one or two moves ahead
  std::uint32_t nodes;
  int lines;
  int spread_cp;
  int max_loss_cp;
  int mate_sight;
};
constexpr std::array<level_anchor, 10> level_anchors = {{
    {level_elo_min, 1, 1000, 8, 500, 950, 1},
    {1060, 1, 1000, 6, 220, 500, 1},
    {1150, 2, 1000, 5, 150, 350, 1},
    {1400, 0, 2773, 5, 75, 186, 1},
    {1500, 0, 5000, 4, 60, 150, 2},
    {1780, 0, 16000, 4, 39, 108, 2},
    {1930, 0, 85000, 4, 15, 57, 4},
    {2000, 0, 121502, 4, 11, 41, 5},
    {2215, 0, 490000, 1, 0, 0, 8},
    {level_elo_max, 0, 3000000, 1, 0, 0, 9},
}};

// A level's candidates are searched as principal variations.
static_assert([] {
  for (const level_anchor& anchor : level_anchors)
    if (anchor.lines < 1 || anchor.lines > max_lines) return false;
  return true;
}());

// log2 in 1/64ths of a bit, and back: integers only, so that every
// platform limits the same level to the same nodes.
constexpr int sixtyfourths = 64;
constexpr std::array<std::uint32_t, sixtyfourths> pow2_fraction = [] {
  // 2^(k/64) in 1/65536, by its exponential series.
  std::array<std::uint32_t, sixtyfourths> t{};
  for (int k = 0; k < sixtyfourths; ++k) {
    const double x = 0.6931471805599453 * k / sixtyfourths;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 1; n < 20; ++n) {
      term *= x / n;
      sum += term;
    }
    t[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(sum * 65536.0 + 0.5);
  }
  return t;
}();

int log2_sixtyfourths(std::uint64_t n) {
  const int whole = 63 - std::countl_zero(n);
  // The fraction: the largest k with 2^(whole + k/64) <= n.
  const std::uint64_t scaled = (n << 16) >> whole;  // n / 2^whole in 1/65536; n < 2^40 here
  int k = sixtyfourths - 1;
  while (k > 0 && pow2_fraction[static_cast<std::size_t>(k)] > scaled) --k;
  return whole * sixtyfourths + k;
}

std::uint64_t pow2_sixtyfourths(int x) {
  const int whole = x / sixtyfourths;
  return (static_cast<std::uint64_t>(pow2_fraction[static_cast<std::size_t>(x % sixtyfourths)]) << whole) >> 16;
}

int between(int from, int to, int step, int steps) {
  return from + static_cast<int>(static_cast<long long>(to - from) * step / steps);
}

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

}  // namespace

level_record level_for_elo(int elo) {
  level_record level;
  if (elo < level_elo_min) elo = level_elo_min;
  if (elo >= level_elo_max) return level;
  std::size_t i = 0;
  while (level_anchors[i + 1].elo <= elo) ++i;
  const level_anchor& low = level_anchors[i];
  const level_anchor& high = level_anchors[i + 1];
  const int step = elo - low.elo;
  const int steps = high.elo - low.elo;
  level.active = true;
  // A depth limit, where a level has one, holds up to the next anchor: the
  // node limit alone would cut the first iteration short of its lines.
  level.depth_limit = low.depth;
  level.node_limit = pow2_sixtyfourths(between(log2_sixtyfourths(low.nodes), log2_sixtyfourths(high.nodes), step, steps));
  // Fewer lines and a clearer eye come with the rating: rounded towards the
  // weaker anchor's figures so that no figure jumps past the stronger one.
  level.candidate_lines = between(low.lines, high.lines, step, steps);
  level.spread_cp = between(low.spread_cp, high.spread_cp, step, steps);
  level.max_loss_cp = between(low.max_loss_cp, high.max_loss_cp, step, steps);
  level.mate_sight = between(low.mate_sight, high.mate_sight, step, steps);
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
