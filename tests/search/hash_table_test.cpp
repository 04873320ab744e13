// The transposition table: sizing, replacement and update rules, score
// conversions, and the consistency of entries under concurrent writers.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <thread>
#include <vector>

#include "control/search_state.h"
#include "protocol/options.h"
#include "search/hash_table.h"

namespace {

// Keys whose low bits pick cluster `base`; the high bits tell them apart.
std::uint64_t key_in(std::uint32_t base, std::uint32_t tag) { return static_cast<std::uint64_t>(tag + 1) << 32 | base; }

struct small_table : ::testing::Test {
  void SetUp() override { hash_allocate_entries(16); }
  void TearDown() override { hash_allocate_entries(16); }
};

}  // namespace

TEST(hash_table_size, budget_from_megabytes) {
  struct row {
    long megabytes;
    std::uint64_t entries;
  };
  // 64-bit builds go up to 65536 MB, 2^32 entries: one past what 32 bits count.
  const bool wide = hash_max_megabytes == 65536;
  const std::uint64_t largest = wide ? std::uint64_t{1} << 32 : 1u << 26;
  const row rows[] = {
      {128, 1u << 23},
      {100, 1u << 22},
      {1024, 1u << 26},
      {4, 1u << 18},
      {5000, wide ? 1u << 28 : 1u << 26},
      {65536, largest},
      // Out of range: brought into the range.
      {0, 1u << 18},
      {3, 1u << 18},
      {-5, 1u << 18},
      {65537, largest},
      {LONG_MAX, largest},
  };
  for (const row& r : rows) EXPECT_EQ(hash_entries_for_megabytes(r.megabytes), r.entries) << r.megabytes;
}

TEST(hash_table_size, allocation_follows_the_hash_option_and_empties_the_table) {
  option_defaults();
  hash_allocate_entries(16);
  hash_write(key_in(1, 1), 5, 5, bound_exact, 5, threads[0].search);
  hash_new_search();
  option_store("Hash", "4");
  hash_allocate(options_read().hash_megabytes);
  EXPECT_EQ(hash_table.entry_count, (1u << 18) + 3);
  EXPECT_EQ(hash_table.index_mask, (1u << 18) - 1);
  EXPECT_EQ(hash_table.generation, 0);
  hash_entry e;
  EXPECT_FALSE(hash_probe(key_in(1, 1), e));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(hash_table.entries) % 64, 0u);
  option_defaults();
  hash_allocate_entries(16);
}

// A table large enough for large pages, settled before its first search
// or not, through searches, clears and the settle after a clear that
// handed the pages back: every clear leaves every entry empty, and what a
// search writes is found again.
TEST(hash_table_size, clears_of_settled_and_unsettled_tables_leave_them_empty) {
  const std::size_t n = std::size_t{1} << 22;  // 64 MB: handed back when unsettled
  auto fill = [] {
    for (std::uint32_t i = 0; i < 1000; i++) hash_write(key_in(i * 97, i), 1, 3, bound_exact, 7, threads[0].search);
  };
  auto empty = [] {
    for (std::size_t i = 0; i < hash_table.entry_count; i++)
      if (hash_read_slot(i).key != 0 || hash_read_slot(i).depth != hash_depth_empty) return false;
    return true;
  };
  for (const bool settle_first : {true, false}) {
    ASSERT_EQ(hash_allocate_entries(n), n);
    if (settle_first) hash_settle();
    bool settled = settle_first;
    EXPECT_EQ(hash_table.settled, settled);
    EXPECT_TRUE(empty());
    for (int search = 0; search < 3; search++) {
      hash_new_search();
      hash_settle();  // touched: a settled table stays so, an unsettled one stays small
      EXPECT_EQ(hash_table.settled, settled);
      fill();
      hash_entry e;
      EXPECT_TRUE(hash_probe(key_in(5 * 97, 5), e));
      hash_clear();
      EXPECT_TRUE(empty()) << "settled first " << settle_first << ", after the clear of search " << search;
      EXPECT_FALSE(hash_probe(key_in(5 * 97, 5), e));
      // The clear handed the unsettled table's pages back: it may be settled now.
      if (!settle_first && search == 1) {
        hash_settle();
        settled = true;
        EXPECT_TRUE(hash_table.settled);
        EXPECT_TRUE(empty());
      }
    }
  }
  hash_allocate_entries(16);
}

TEST_F(small_table, cleared_table_is_empty_with_spare_entries) {
  EXPECT_EQ(hash_table.entry_count, 19u);
  EXPECT_EQ(hash_table.index_mask, 15u);
  for (std::uint32_t i = 0; i < hash_table.entry_count; i++) {
    hash_entry e = hash_read_slot(i);
    EXPECT_EQ(e.key, 0u);
    EXPECT_EQ(e.move, 0);
    EXPECT_EQ(e.depth, -128);
    EXPECT_EQ(e.gen_bound, 0);
  }
  hash_entry e;
  EXPECT_FALSE(hash_probe(key_in(3, 7), e));
  EXPECT_EQ(hash_fill_permille(), 0.0);
}

TEST_F(small_table, write_then_probe_returns_what_was_written) {
  const std::uint64_t key = 0x0123456789ABCDEFull;
  hash_write(key, 0x1234, 7, bound_lower, -1234, threads[0].search);
  hash_entry e;
  ASSERT_TRUE(hash_probe(key, e));
  EXPECT_EQ(e.key, key);
  EXPECT_EQ(e.move, 0x1234);
  EXPECT_EQ(e.depth, 7);
  EXPECT_EQ(e.gen_bound & 3, bound_lower);
  EXPECT_EQ(e.gen_bound >> 4, 0);
  EXPECT_EQ(e.value, -1234);
  // Only the full key matches: the same low half with another high half
  // is another position.
  EXPECT_FALSE(hash_probe(key ^ (1ull << 40), e));
  EXPECT_FALSE(hash_probe(key ^ (1ull << 60), e));
}

// Keys of one cluster that agree in every bit up to 47 and differ only
// above: each is its own position, through first writes, updates and the
// replacement of one of them.
TEST_F(small_table, keys_alike_below_their_top_bits_stay_apart) {
  auto alike = [](std::uint64_t t) { return t << 48 | 0x0000BEEF00000009ull; };
  for (std::uint64_t t = 0; t < 4; t++) hash_write(alike(t), 0x100 + t, 5, bound_exact, 10 * t, threads[0].search);
  hash_write(alike(2), 0x200, 6, bound_lower, 99, threads[0].search);
  hash_write(alike(9), 0x300, 1, bound_exact, 0, threads[0].search);  // replaces the shallowest
  struct row {
    std::uint64_t top;
    int move;  // 0: not in the table
  };
  // The first of the shallowest cells, alike(0)'s, is the one replaced.
  const row rows[] = {{0, 0}, {1, 0x101}, {2, 0x200}, {3, 0x103}, {9, 0x300}, {5, 0}};
  for (const row& r : rows) {
    hash_entry e;
    const bool found = hash_probe(alike(r.top), e);
    EXPECT_EQ(found, r.move != 0) << r.top;
    if (!found) continue;
    EXPECT_EQ(e.key, alike(r.top));
    EXPECT_EQ(e.move, r.move) << r.top;
  }
}

TEST_F(small_table, the_last_cluster_uses_the_spare_entries) {
  for (std::uint32_t t = 0; t < 4; t++) hash_write(key_in(15, t), 100 + t, 5, bound_exact, 0, threads[0].search);
  for (std::uint32_t t = 0; t < 4; t++) {
    hash_entry e;
    ASSERT_TRUE(hash_probe(key_in(15, t), e));
    EXPECT_EQ(e.move, 100 + t);
  }
  EXPECT_EQ(hash_read_slot(18).key, key_in(15, 3));
}

TEST_F(small_table, update_of_a_deeper_entry_keeps_its_result) {
  const std::uint64_t key = key_in(2, 0);
  hash_write(key, 0, 9, bound_upper, 55, threads[0].search);
  hash_new_search();
  hash_write(key, 0x0AAA, 3, bound_lower, 77, threads[0].search);
  hash_entry e;
  ASSERT_TRUE(hash_probe(key, e));
  EXPECT_EQ(e.depth, 9);
  EXPECT_EQ(e.value, 55);
  EXPECT_EQ(e.gen_bound & 3, bound_upper);
  EXPECT_EQ(e.move, 0x0AAA);       // the empty move is filled
  EXPECT_EQ(e.gen_bound >> 4, 1);  // and the generation refreshed
  hash_write(key, 0x0BBB, 3, bound_lower, 77, threads[0].search);
  ASSERT_TRUE(hash_probe(key, e));
  EXPECT_EQ(e.move, 0x0AAA);  // a stored move is not replaced
}

TEST_F(small_table, update_at_equal_or_greater_depth_replaces_but_keeps_a_move_over_zero) {
  const std::uint64_t key = key_in(4, 0);
  hash_write(key, 0x0ABC, 4, bound_lower, 10, threads[0].search);
  hash_write(key, 0, 4, bound_upper, -20, threads[0].search);
  hash_entry e;
  ASSERT_TRUE(hash_probe(key, e));
  EXPECT_EQ(e.move, 0x0ABC);
  EXPECT_EQ(e.depth, 4);
  EXPECT_EQ(e.gen_bound & 3, bound_upper);
  EXPECT_EQ(e.value, -20);
  hash_write(key, 0x0DEF, 6, bound_exact, 30, threads[0].search);
  ASSERT_TRUE(hash_probe(key, e));
  EXPECT_EQ(e.move, 0x0DEF);
  EXPECT_EQ(e.depth, 6);
  EXPECT_EQ(e.gen_bound & 3, bound_exact);
  EXPECT_EQ(e.value, 30);
  // Exactly one entry holds the key.
  int copies = 0;
  for (std::uint32_t i = 4; i < 8; i++) copies += hash_read_slot(i).key == key;
  EXPECT_EQ(copies, 1);
}

TEST_F(small_table, first_writes_fill_empty_entries_in_order) {
  for (std::uint32_t t = 0; t < 4; t++) hash_write(key_in(0, t), 0, 20, bound_exact, 0, threads[0].search);
  for (std::uint32_t t = 0; t < 4; t++) EXPECT_EQ(hash_read_slot(t).key, key_in(0, t));
}

TEST_F(small_table, replacement_prefers_older_then_shallower_then_lower_bound) {
  struct write {
    int depth;
    int bound;
    int searches_ago;
  };
  struct scene {
    write entries[4];
    int victim;
  };
  const scene scenes[] = {
      {{{9, 3, 0}, {2, 3, 0}, {9, 3, 0}, {9, 3, 0}}, 1},     // shallowest
      {{{9, 3, 0}, {9, 3, 1}, {20, 3, 2}, {9, 3, 0}}, 2},    // oldest, however deep
      {{{5, 3, 0}, {5, 1, 0}, {5, 2, 0}, {5, 3, 0}}, 1},     // lowest bound code
      {{{5, 3, 0}, {5, 3, 0}, {5, 3, 0}, {5, 3, 0}}, 0},     // tie: earliest
      {{{5, 3, 0}, {-127, 0, 0}, {0, 1, 0}, {5, 3, 0}}, 1},  // a move hint goes early
      // 16 searches ago looks as young as the current one.
      {{{20, 3, 16}, {4, 3, 0}, {5, 3, 0}, {6, 3, 0}}, 1},
  };
  for (const scene& s : scenes) {
    hash_allocate_entries(16);
    int oldest = 0;
    for (const write& w : s.entries) oldest = w.searches_ago > oldest ? w.searches_ago : oldest;
    for (int ago = oldest; ago >= 0; ago--) {
      for (std::uint32_t t = 0; t < 4; t++)
        if (s.entries[t].searches_ago == ago)
          hash_write(key_in(8, t), 1, s.entries[t].depth, s.entries[t].bound, 0, threads[0].search);
      if (ago > 0) hash_new_search();
    }
    hash_write(key_in(8, 99), 1, 1, bound_exact, 0, threads[0].search);
    for (std::uint32_t t = 0; t < 4; t++) {
      hash_entry e;
      EXPECT_EQ(hash_probe(key_in(8, t), e), static_cast<int>(t) != s.victim)
          << "scene with victim " << s.victim << ", entry " << t;
    }
  }
}

TEST_F(small_table, fill_counts_entries_taken_in_this_search) {
  hash_new_search();  // as every go does before its search
  EXPECT_EQ(hash_fill_permille(), 0.0);
  hash_write(key_in(0, 0), 1, 1, bound_exact, 0, threads[0].search);
  hash_write(key_in(0, 0), 1, 2, bound_exact, 0, threads[0].search);  // same entry, same search
  hash_write(key_in(5, 0), 1, 1, bound_exact, 0, threads[0].search);
  EXPECT_DOUBLE_EQ(hash_fill_permille(), 1000.0 * 2 / 19);
  hash_new_search();
  EXPECT_EQ(hash_fill_permille(), 0.0);
  hash_write(key_in(0, 0), 1, 3, bound_exact, 0, threads[0].search);  // an old entry refreshed
  EXPECT_DOUBLE_EQ(hash_fill_permille(), 1000.0 / 19);
  for (std::uint32_t i = 0; i < 200; i++) hash_write(key_in(i % 16, i), 1, 1, bound_exact, 0, threads[0].search);
  EXPECT_LE(hash_fill_permille(), 1000.0);
  hash_clear();
  EXPECT_EQ(hash_table.generation, 0);
  EXPECT_EQ(hash_fill_permille(), 0.0);
}

TEST(hash_table_generation, wraps_and_ages_modulo_16) {
  hash_allocate_entries(16);
  EXPECT_EQ(hash_table.age_of[0], 0);
  EXPECT_EQ(hash_table.age_of[1], 15);
  EXPECT_EQ(hash_table.age_of[15], 1);
  for (int i = 0; i < 17; i++) hash_new_search();
  EXPECT_EQ(hash_table.generation, 1);
  EXPECT_EQ(hash_table.age_of[1], 0);
  EXPECT_EQ(hash_table.age_of[0], 1);
  EXPECT_EQ(hash_table.age_of[2], 15);
}

TEST(hash_scores, conversion_table) {
  struct row {
    int score, height, stored;
  };
  const row rows[] = {
      {0, 9, 0},
      {3000, 9, 3000},
      {-3000, 9, -3000},
      {29744, 50, 29744},  // capped bounds are never converted
      {-29744, 50, -29744},
      {29990, 5, 29995},  // mate in 10 plies from the root, found at height 5
      {-29990, 5, -29995},
      {4880, 3, 5000},  // known results move by 40 per ply
      {-4880, 3, -5000},
  };
  for (const row& r : rows) {
    EXPECT_EQ(score_to_hash(r.score, r.height), r.stored) << r.score << " at " << r.height;
    EXPECT_EQ(score_from_hash(r.stored, r.height), r.score) << r.stored << " at " << r.height;
  }
  EXPECT_EQ(score_from_hash(29995, 7), 29988);
  EXPECT_EQ(score_from_hash(5000, 10), 4600);
  EXPECT_EQ(score_from_hash(-5000, 10), -4600);
}

TEST(hash_scores, known_results_stay_known_however_deep) {
  for (int height = 0; height <= 256; height += 8)
    for (int v : {3001, 3500, 5000, 12000, 29000, 29743}) {
      const int win = score_from_hash(v, height);
      const int loss = score_from_hash(-v, height);
      EXPECT_GT(win, 3000) << v << " at " << height;
      EXPECT_LT(win, 29744) << v << " at " << height;
      EXPECT_LT(loss, -3000) << -v << " at " << height;
      EXPECT_GT(loss, -29744) << -v << " at " << height;
      // Storing never turns a known result into a mate score either.
      const int stored = score_to_hash(v, height);
      EXPECT_GT(stored, 3000);
      EXPECT_LT(stored, 29744) << v << " at " << height;
      EXPECT_LT(score_to_hash(-v, height), -3000);
      EXPECT_GT(score_to_hash(-v, height), -29744) << -v << " at " << height;
    }
}

// Writers hammer one cluster with entries whose data fields all derive from
// the key; a reader must never see a field that belongs to another write.
TEST(hash_table_threads, readers_never_see_mixed_entries) {
  hash_allocate_entries(16);
  std::atomic<bool> run{true};
  std::atomic<long> mismatches{0};
  std::atomic<long> hits{0};
  auto field_move = [](std::uint64_t k) { return static_cast<int>(k >> 40) & 0x7FFF; };
  auto field_depth = [](std::uint64_t k) { return static_cast<int>(k >> 36) & 63; };
  auto field_value = [](std::uint64_t k) { return (static_cast<int>(k >> 45) & 0x3FFF) - 8000; };
  auto make_key = [](std::uint32_t n) {
    std::uint64_t x = n * 0x9E3779B97F4A7C15ull;
    return (x & ~0xFFFFFFFFull) | 6;  // always cluster 6
  };
  std::vector<std::thread> runners;
  for (int w = 0; w < 3; w++)
    runners.emplace_back([&, w] {
      std::uint32_t n = w * 1000003u;
      while (run.load(std::memory_order_relaxed)) {
        const std::uint64_t k = make_key(n++ % 64);
        hash_write(k, field_move(k), field_depth(k), bound_exact, field_value(k), threads[w + 1].search);
      }
    });
  runners.emplace_back([&] {
    for (long i = 0; i < 2000000; i++) {
      const std::uint64_t k = make_key(static_cast<std::uint32_t>(i % 64));
      hash_entry e;
      if (!hash_probe(k, e)) continue;
      hits++;
      // Updates at a smaller depth keep depth and value but may fill a
      // move; every entry here carries its own key's fields only.
      if (e.move != field_move(k) || e.depth != field_depth(k) || e.value != field_value(k) ||
          (e.gen_bound & 3) != bound_exact)
        mismatches++;
    }
    run = false;
  });
  for (std::thread& t : runners) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_GT(hits.load(), 0);
}
