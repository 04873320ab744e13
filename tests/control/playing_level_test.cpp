// Playing levels as pure rules: what each rating limits, and which line a
// level chooses from the values of its candidate lines.
#include <gtest/gtest.h>

#include "control/playing_level.h"
#include "eval/score.h"

namespace {

// These tests call the level rules directly with ratings, line values and seeds, so no board or
// search is needed. A rating goes through level_for_elo to a level_record, which level_pick_line
// then applies to a list of values to return the index of one line. Since that choice varies with
// the seed, the middle tests tally it over many seeds through choices and compare the counts. Here
// neighbouring ratings 50 apart are compared, so the order holds along the whole sampled range.
TEST(playing_level, limits_grow_with_the_rating_and_vanish_at_the_top) {
  level_record previous = level_for_elo(level_elo_min);
  EXPECT_TRUE(previous.active);
  // A rating below the minimum gets the same node limit as the minimum itself.
  EXPECT_EQ(level_for_elo(level_elo_min - 500).node_limit, previous.node_limit);
  for (int elo = level_elo_min + 50; elo < level_elo_max; elo += 50) {
    const level_record level = level_for_elo(elo);
    ASSERT_TRUE(level.active) << elo;
    EXPECT_GE(level.node_limit, previous.node_limit) << elo;
    // No depth limit (0) is the deepest of all.
    if (previous.depth_limit == 0) {
      EXPECT_EQ(level.depth_limit, 0) << elo;
    } else if (level.depth_limit != 0) {
      EXPECT_GE(level.depth_limit, previous.depth_limit) << elo;
    }
    EXPECT_LE(level.spread_cp, previous.spread_cp) << elo;
    EXPECT_LE(level.max_loss_cp, previous.max_loss_cp) << elo;
    EXPECT_GE(level.mate_sight, previous.mate_sight) << elo;
    EXPECT_LE(level.candidate_lines, previous.candidate_lines) << elo;
    previous = level;
  }
  // The loop accepts equal neighbours, so constant limits would pass it; this demands real growth.
  EXPECT_GT(level_for_elo(level_elo_max - 1).node_limit, 100 * level_for_elo(level_elo_min).node_limit);
  EXPECT_EQ(level_for_elo(level_elo_min).depth_limit, 1) << "a beginner looks one move ahead";
  EXPECT_FALSE(level_for_elo(level_elo_max).active);
  EXPECT_FALSE(level_for_elo(level_elo_max + 1000).active);
}

// How often each line is chosen over many seeds.
std::vector<int> choices(const std::vector<int>& values, const level_record& level, int seeds = 4000) {
  // The counts add up to seeds, so with the default a count of 4000 means that every seed chose
  // that line.
  std::vector<int> count(values.size(), 0);
  for (int s = 0; s < seeds; ++s)
    ++count[static_cast<std::size_t>(
        level_pick_line(values.data(), static_cast<int>(values.size()), level, level_seed(42, static_cast<std::uint64_t>(s))))];
  return count;
}

TEST(playing_level, weaker_levels_stray_more_but_never_past_their_largest_loss) {
  const std::vector<int> values = {50, 30, 0, -40};
  const level_record weak = level_for_elo(level_elo_min);
  const level_record club = level_for_elo(1800);
  const std::vector<int> weak_count = choices(values, weak);
  const std::vector<int> club_count = choices(values, club);
  EXPECT_GT(weak_count[0], 0);
  // Indexes 2 and 3 lie 50 and 90 below the best value of 50.
  EXPECT_GT(weak_count[2] + weak_count[3], club_count[2] + club_count[3]);
  EXPECT_GT(club_count[0], weak_count[0]);
  for (const int elo : {level_elo_min, 1400, 1800, 2400}) {
    const level_record level = level_for_elo(elo);
    // Just within the largest loss, and just past it.
    const std::vector<int> edge = {100, 100 - level.max_loss_cp, 99 - level.max_loss_cp, -2000 - level.max_loss_cp};
    const std::vector<int> count = choices(edge, level);
    EXPECT_EQ(count[2], 0) << elo;
    EXPECT_EQ(count[3], 0) << elo;
    // Only the lowest level must actually reach the line that loses exactly L; the others may
    // leave it unchosen.
    if (elo == level_elo_min) {
      EXPECT_GT(count[1], 0);
    }
  }
}

TEST(playing_level, mates_in_sight_are_played_and_mated_lines_avoided) {
  const level_record weak = level_for_elo(level_elo_min);
  const level_record strong = level_for_elo(2600);
  const int mate_in_1 = score_mate - 1;
  // Mate scores count plies: a mate in three moves takes five, the mating side's three and two
  // replies.
  const int mate_in_3 = score_mate - 5;
  const std::vector<int> mate_now = {mate_in_1, 20, 10, 0};
  const std::vector<int> mate_later = {mate_in_3, 20, 10, 0};
  EXPECT_EQ(choices(mate_now, weak)[0], 4000);
  EXPECT_EQ(choices(mate_later, strong)[0], 4000);
  EXPECT_LT(choices(mate_later, weak)[0], 4000) << "a mate in three is beyond the lowest level's sight";
  const std::vector<int> later = choices(mate_later, weak);
  for (std::size_t i = 1; i < later.size(); ++i) EXPECT_GT(later[0], later[i]) << "but it still looks best";
  // The best line is itself losing at -100, yet neither line that gets mated may be chosen in its
  // place.
  const std::vector<int> mated_second = {-100, -score_mate + 2, -score_mate + 4};
  EXPECT_EQ(choices(mated_second, weak)[0], 4000);
}

TEST(playing_level, the_same_seed_gives_the_same_line) {
  const std::vector<int> values = {10, 8, 5, 0, -20, -40};
  const level_record level = level_for_elo(level_elo_min);
  for (std::uint64_t key = 0; key < 200; ++key) {
    // The unsigned product wraps modulo 2^64, which spreads small consecutive keys over the full
    // 64 bits.
    const std::uint64_t seed = level_seed(7, key * 0x9E3779B97F4A7C15ull);
    EXPECT_EQ(level_pick_line(values.data(), 6, level, seed), level_pick_line(values.data(), 6, level, seed));
  }
  EXPECT_NE(level_seed(7, 1), level_seed(8, 1));
  EXPECT_NE(level_seed(7, 1), level_seed(7, 2));
  const level_record full = level_for_elo(level_elo_max);
  // At the top rating the level is inactive and index 0, here the highest value, is taken.
  EXPECT_EQ(level_pick_line(values.data(), 6, full, 123), 0);
}

}  // namespace
