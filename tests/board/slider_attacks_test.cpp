// The sliders' reach by multiplication against a walk along each line, over
// random occupancies from an empty board to a full one, and on the edges
// where a line's ends need no table bit.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "board/slider_attacks.h"

namespace {

// The squares reached from (rank, file) by stepping (dr, df) until the
// first occupied square or the edge.
std::uint64_t walk(int square, std::uint64_t occupied, const int (*steps)[2]) {
  std::uint64_t reach = 0;
  for (int d = 0; d < 4; ++d) {
    int rank = square >> 3;
    int file = square & 7;
    for (;;) {
      rank += steps[d][0];
      file += steps[d][1];
      if (rank < 0 || rank > 7 || file < 0 || file > 7) break;
      const std::uint64_t bit = std::uint64_t{1} << (8 * rank + file);
      reach |= bit;
      if (occupied & bit) break;
    }
  }
  return reach;
}

constexpr int diagonal_steps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int straight_steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

void expect_walks(std::uint64_t occupied) {
  for (int square = 0; square < 64; ++square) {
    ASSERT_EQ(bishop_targets_over(square, occupied), walk(square, occupied, diagonal_steps))
        << "bishop on " << square << " occupied " << std::hex << occupied;
    ASSERT_EQ(rook_targets_over(square, occupied), walk(square, occupied, straight_steps))
        << "rook on " << square << " occupied " << std::hex << occupied;
  }
}

TEST(slider_attacks, agree_with_walks_over_random_occupancies) {
  std::mt19937_64 random(20270103);
  expect_walks(0);
  expect_walks(~std::uint64_t{0});
  for (int i = 0; i < 3000; ++i) {
    // Sparse, middling and dense boards: an AND of several draws thins them.
    std::uint64_t occupied = random();
    for (int thin = i % 4; thin > 0; --thin) occupied &= random();
    expect_walks(occupied);
  }
}

// The edges and corners hold the men that end a line without a table bit:
// every set of edge squares, the inside empty or full.
TEST(slider_attacks, lines_ending_on_the_edge) {
  constexpr std::uint64_t edge = 0xFF818181818181FF;
  constexpr std::uint64_t inside = ~edge;
  std::mt19937_64 random(7);
  for (int i = 0; i < 500; ++i) {
    const std::uint64_t men = random() & edge;
    expect_walks(men);
    expect_walks(men | inside);
  }
}

// The tables are built at compile time: the answers are constant
// expressions too.
static_assert(rook_targets_over(0, 0) == 0x01010101010101FE);
static_assert(bishop_targets_over(27, 0) == 0x8041221400142241);

}  // namespace
