#include "control/win_draw_loss.h"

#include <bit>
#include <cmath>

#include "board/types.h"
#include "eval/score.h"

namespace {

// The model's constants, as tools/wdl/fit.py printed them for the games in
// tools/wdl/games.txt.gz: with t = clamp(material, 10, 78) / 58,
//   win  = 1 / (1 + exp((a(t) - x) / b(t))),  loss = 1 / (1 + exp((a(t) + x) / b(t))),
//   a(t) = a0 + a1 t + a2 t^2,  b(t) = b0 + b1 t + b2 t^2.
constexpr double wdl_a0 = 228.365, wdl_a1 = -254.193, wdl_a2 = 100.459;
constexpr double wdl_b0 = 84.757, wdl_b1 = -23.122, wdl_b2 = 26.559;
constexpr int wdl_material_least = 10;
constexpr int wdl_material_most = 78;
constexpr double wdl_material_norm = 58.0;

int per_mille(double probability) { return static_cast<int>(std::lround(probability * 1000.0)); }

}  // namespace

wdl_record wdl_from_score(int score, int material) {
  if (score > score_mate_band) return {1000, 0, 0};
  if (score < -score_mate_band) return {0, 0, 1000};
  if (material < wdl_material_least) material = wdl_material_least;
  if (material > wdl_material_most) material = wdl_material_most;
  const double t = material / wdl_material_norm;
  const double a = wdl_a0 + (wdl_a1 + wdl_a2 * t) * t;
  const double b = wdl_b0 + (wdl_b1 + wdl_b2 * t) * t;
  const double x = score;
  wdl_record wdl;
  wdl.win = per_mille(1.0 / (1.0 + std::exp((a - x) / b)));
  wdl.loss = per_mille(1.0 / (1.0 + std::exp((a + x) / b)));
  // Rounding may leave the two edges a per mille over the whole.
  if (wdl.win + wdl.loss > 1000) wdl.loss = 1000 - wdl.win;
  wdl.draw = 1000 - wdl.win - wdl.loss;
  return wdl;
}

int wdl_material(const board_state& board) {
  auto both = [&](int white_kind) {
    return std::popcount(board.men_of_kind[white_kind]) + std::popcount(board.men_of_kind[white_kind + 1]);
  };
  return both(kind_white_pawn) + 3 * (both(kind_white_knight) + both(kind_white_bishop)) +
         5 * both(kind_white_rook) + 9 * both(kind_white_queen);
}
