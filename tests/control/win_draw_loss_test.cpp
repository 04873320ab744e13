// The win/draw/loss model as a function: three per mille figures that sum
// to a thousand, mirror each other between the two sides, rise with the
// score, draw more with less material, and reach the extremes at mates.
#include <gtest/gtest.h>

#include "control/win_draw_loss.h"
#include "eval/score.h"
#include "support/board_helpers.h"

TEST(win_draw_loss, sums_mirrors_and_rises_with_the_score) {
  for (const int material : {0, 10, 24, 40, 62, 78, 100}) {
    wdl_record previous = wdl_from_score(-2000, material);
    for (int score = -2000; score <= 2000; score += 25) {
      const wdl_record wdl = wdl_from_score(score, material);
      const wdl_record mirror = wdl_from_score(-score, material);
      ASSERT_EQ(wdl.win + wdl.draw + wdl.loss, 1000) << score << " " << material;
      EXPECT_GE(wdl.draw, 0);
      EXPECT_NEAR(wdl.win, mirror.loss, 1) << score;
      EXPECT_GE(wdl.win, previous.win) << score;
      EXPECT_LE(wdl.loss, previous.loss) << score;
      previous = wdl;
    }
  }
  EXPECT_GT(wdl_from_score(0, 16).draw, wdl_from_score(0, 78).draw) << "endings are drawn more often";
  EXPECT_GT(wdl_from_score(900, 40).win, 990);
}

TEST(win_draw_loss, mates_give_the_extremes_and_material_is_counted_as_the_model_counts_it) {
  const wdl_record mating = wdl_from_score(score_mate - 3, 40);
  const wdl_record mated = wdl_from_score(-score_mate + 2, 40);
  EXPECT_EQ(mating.win, 1000);
  EXPECT_EQ(mated.loss, 1000);
  EXPECT_EQ(wdl_known_draw.draw, 1000);
  EXPECT_EQ(wdl_material(test_board("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1")), 78);
  EXPECT_EQ(wdl_material(test_board("8/8/8/4k3/8/8/3QK3/8 w - - 0 1")), 9);
  EXPECT_EQ(wdl_material(test_board("8/p7/8/4k3/8/8/2BNK3/R7 w - - 0 1")), 12);
}
