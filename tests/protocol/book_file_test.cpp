// The book reader on files the tests write themselves: entry layout, the
// binary search, the weighted choice, and files that cannot be read.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "protocol/book.h"
#include "support/book_files.h"

namespace {

class book_file_test : public ::testing::Test {
 protected:
  std::vector<std::string> paths;

  std::string write(const std::string& name, const std::vector<book_record>& entries, int extra = 0) {
    paths.push_back(write_book_file(name, entries, extra));
    return paths.back();
  }

  void open(const std::string& name, const std::vector<book_record>& entries, int extra = 0) {
    book_open_file(write(name, entries, extra).c_str());
    ASSERT_TRUE(book_is_open());
  }

  // How often each book move came out of this many lookups.
  std::map<int, int> pick_counts(std::uint64_t key, int picks) {
    std::map<int, int> counts;
    for (int i = 0; i < picks; i++) counts[book_lookup(key)]++;
    return counts;
  }

  void TearDown() override {
    book_close();
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

const std::uint16_t e2e4 = book_move_code("e2e4"), d2d4 = book_move_code("d2d4"), g1f3 = book_move_code("g1f3");

TEST_F(book_file_test, entries_are_read_big_endian_field_by_field) {
  open("layout", {{0x0102030405060708ULL, 0x1112, 0x2122}, {0xF1F2F3F4F5F6F7F8ULL, 0x8182, 0xFFFE}});
  EXPECT_EQ(book_entry_count, 2);
  book_entry entry;
  ASSERT_TRUE(book_read_entry(1, entry));
  EXPECT_EQ(entry.key, 0xF1F2F3F4F5F6F7F8ULL);
  EXPECT_EQ(entry.move, 0x8182);
  EXPECT_EQ(entry.weight, 0xFFFE);
  EXPECT_EQ(entry.learn_count, 0x1234);
  EXPECT_EQ(entry.learn_score, 0x5678);
  ASSERT_TRUE(book_read_entry(0, entry));
  EXPECT_EQ(entry.key, 0x0102030405060708ULL);
  EXPECT_EQ(entry.move, 0x1112);
  EXPECT_EQ(entry.weight, 0x2122);
  for (std::int64_t outside : {std::int64_t{-1}, std::int64_t{2}, std::int64_t{1} << 40})
    EXPECT_FALSE(book_read_entry(outside, entry)) << outside;
}

TEST_F(book_file_test, only_whole_entries_count) {
  struct size_case {
    int entries, extra_bytes;
    std::int64_t expected;
  };
  const size_case cases[] = {{0, 0, 0}, {0, 15, 0}, {1, 0, 1}, {1, 1, 1}, {3, 15, 3}, {4, 0, 4}};
  for (const size_case& c : cases) {
    std::vector<book_record> entries;
    for (int i = 0; i < c.entries; i++) entries.push_back({0x100u + i, e2e4, 1});
    open("sizes", entries, c.extra_bytes);
    EXPECT_EQ(book_entry_count, c.expected) << c.entries << " entries + " << c.extra_bytes << " bytes";
    if (c.expected == 0) {
      EXPECT_EQ(book_lookup(0x100), 0) << "a book without entries has nothing to play";
    }
    book_close();
  }
}

TEST_F(book_file_test, seventeen_bytes_hold_one_playable_entry) {
  open("seventeen", {{0xABCDEF, e2e4, 1}}, 1);
  EXPECT_EQ(book_entry_count, 1);
  EXPECT_EQ(book_lookup(0xABCDEF), e2e4);
  EXPECT_EQ(book_lookup(0xABCDEE), 0);
}

TEST_F(book_file_test, missing_or_unreadable_files_mean_no_book) {
  const std::string missing = ::testing::TempDir() + "velmor_no_such_book.bin";
  const std::string directory = ::testing::TempDir();
  for (const char* name : {missing.c_str(), "", directory.c_str(), static_cast<const char*>(nullptr)}) {
    book_open_file(name);
    EXPECT_FALSE(book_is_open()) << (name ? name : "(null)");
    EXPECT_EQ(book_entry_count, 0);
    EXPECT_EQ(book_lookup(1), 0);
  }
  book_close();  // closing without a book is harmless
  EXPECT_FALSE(book_is_open());
}

TEST_F(book_file_test, close_and_reopen_switch_books) {
  open("first", {{7, e2e4, 1}});
  book_close();
  EXPECT_FALSE(book_is_open());
  EXPECT_EQ(book_entry_count, 0);
  EXPECT_EQ(book_lookup(7), 0);
  open("second", {{7, d2d4, 1}, {8, g1f3, 1}});
  EXPECT_EQ(book_entry_count, 2);
  EXPECT_EQ(book_lookup(7), d2d4);
}

// Runs of different lengths at the start, middle and very end of the file,
// keys on both sides of the sign bit, and keys that fall between them.
TEST_F(book_file_test, binary_search_finds_every_run_and_nothing_else) {
  const std::vector<book_record> entries = {
      {0, e2e4, 1},
      {5, d2d4, 1},
      {5, g1f3, 1},
      {6, e2e4, 2},
      {0x7FFFFFFFFFFFFFFFULL, d2d4, 1},
      {0x8000000000000000ULL, g1f3, 1},
      {0x8000000000000001ULL, e2e4, 1},
      {0x8000000000000001ULL, d2d4, 1},
      {0x8000000000000001ULL, g1f3, 1},
      {0xFFFFFFFFFFFFFFFFULL, d2d4, 1},
      {0xFFFFFFFFFFFFFFFFULL, g1f3, 5},
  };
  book_seed(2024);
  for (int extra : {0, 7}) {
    open("search", entries, extra);
    std::map<std::uint64_t, std::vector<int>> runs;
    for (const book_record& e : entries) runs[e.key].push_back(e.move);
    for (const auto& [key, moves] : runs) {
      std::map<int, int> counts = pick_counts(key, 300);
      EXPECT_EQ(counts.count(0), 0u) << std::hex << key;
      for (int move : moves) EXPECT_GT(counts[move], 0) << std::hex << key << " never played " << book_move_text(move);
      EXPECT_EQ(counts.size(), moves.size()) << std::hex << key << " played a move of another position";
    }
    for (std::uint64_t absent : {1ULL, 4ULL, 7ULL, 0x7FFFFFFFFFFFFFFEULL, 0x8000000000000002ULL, 0xFFFFFFFFFFFFFFFEULL})
      EXPECT_EQ(book_lookup(absent), 0) << std::hex << absent;
    book_close();
  }
  // A single entry, hit and missed on either side.
  open("single", {{0x8000000000000000ULL, e2e4, 3}});
  EXPECT_EQ(book_lookup(0x8000000000000000ULL), e2e4);
  EXPECT_EQ(book_lookup(0x7FFFFFFFFFFFFFFFULL), 0);
  EXPECT_EQ(book_lookup(0xFFFFFFFFFFFFFFFFULL), 0);
}

TEST_F(book_file_test, moves_are_chosen_in_proportion_to_their_weights) {
  open("weights", {{42, e2e4, 1}, {42, d2d4, 3}, {43, g1f3, 1}});
  book_seed(12345);
  std::map<int, int> counts = pick_counts(42, 8000);
  ASSERT_EQ(counts.size(), 2u);
  double ratio = static_cast<double>(counts[d2d4]) / counts[e2e4];
  EXPECT_GT(ratio, 2.6);
  EXPECT_LT(ratio, 3.4);
}

TEST_F(book_file_test, weight_zero_is_never_played) {
  open("zero", {{10, e2e4, 0}, {20, e2e4, 0}, {20, d2d4, 0}, {30, e2e4, 0}, {30, d2d4, 1}, {30, g1f3, 0}});
  book_seed(99);
  EXPECT_EQ(pick_counts(10, 200), (std::map<int, int>{{0, 200}})) << "only entry of its position";
  EXPECT_EQ(pick_counts(20, 200), (std::map<int, int>{{0, 200}})) << "every entry of weight 0";
  EXPECT_EQ(pick_counts(30, 500), (std::map<int, int>{{d2d4, 500}})) << "beside a playable entry";
}

TEST_F(book_file_test, heavy_runs_do_not_overflow_the_weight_sum) {
  std::vector<book_record> entries(40000, {77, e2e4, 65535});
  entries.push_back({77, d2d4, 65535});
  open("heavy", entries);
  book_seed(5);
  std::map<int, int> counts = pick_counts(77, 3);
  EXPECT_EQ(counts.count(0), 0u);
}

// Files that cannot serve as a book are refused when opened; a book that
// fails to read later answers no move. Nothing here may end the process.
TEST_F(book_file_test, pipes_devices_and_files_that_lie_about_their_size_are_no_book) {
  const std::string pipe = ::testing::TempDir() + "velmor_book_pipe_" + std::to_string(getpid());
  std::remove(pipe.c_str());
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  paths.push_back(pipe);
  // A file under /sys states a size of a whole page and holds a line.
  const char* const refused[] = {pipe.c_str(), "/dev/stdin", "/dev/zero", "/dev/null",
                                 "/sys/kernel/mm/transparent_hugepage/enabled"};
  for (const char* name : refused) {
    book_open_file(name);
    EXPECT_FALSE(book_is_open()) << name;
    EXPECT_EQ(book_lookup(1), 0) << name;
  }
}

TEST_F(book_file_test, a_book_cut_short_under_the_reader_gives_no_move) {
  const std::string path = write("shrinks", {{1, e2e4, 1}, {2, d2d4, 1}, {3, g1f3, 1}});
  book_open_file(path.c_str());
  ASSERT_EQ(book_entry_count, 3);
  ASSERT_EQ(truncate(path.c_str(), 40), 0);
  // The entry count is still the one read at opening: every read past the
  // file's new end fails and is reported, never taken for data.
  EXPECT_EQ(book_lookup(3), 0);
  EXPECT_TRUE(book_read_failed);
  EXPECT_EQ(book_lookup(1), e2e4) << "the entry still in the file is read";
  EXPECT_FALSE(book_read_failed);
}

// Offsets beyond 4 GiB, in a sparse file of 5 GiB: its first entries are
// zeros and its last entry holds the key looked up.
TEST_F(book_file_test, entries_beyond_four_gigabytes_are_found) {
  const std::string path = write("large", {});
  const std::int64_t entries = (std::int64_t{5} << 30) / 16;
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  unsigned char last[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x03, 0x1C, 0, 1, 0, 0, 0, 0};
  // The 64-bit call: a 32-bit build's off_t would wrap the offset.
  const bool written = pwrite64(fd, last, sizeof last, static_cast<off64_t>((entries - 1) * 16)) == 16;
  ::close(fd);
  if (!written) GTEST_SKIP() << "the temporary directory holds no 5 GiB sparse file";
  book_open_file(path.c_str());
  ASSERT_TRUE(book_is_open());
  EXPECT_EQ(book_entry_count, entries);
  EXPECT_EQ(book_lookup(0x123456789ABCDEF0ULL), 0x031C);
  EXPECT_EQ(book_lookup(0x123456789ABCDEEFULL), 0);
  EXPECT_FALSE(book_read_failed);
}

// The choice depends on the engine's own generator only: one seed gives
// one sequence of moves on every platform, whatever the C library's rand().
TEST_F(book_file_test, a_seed_fixes_the_sequence_of_choices) {
  open("seeded", {{9, e2e4, 1}, {9, d2d4, 1}, {9, g1f3, 1}});
  auto sequence = [](std::uint64_t seed) {
    book_seed(seed);
    std::vector<int> moves;
    for (int i = 0; i < 64; i++) moves.push_back(book_lookup(9));
    return moves;
  };
  EXPECT_EQ(sequence(3), sequence(3));
  EXPECT_NE(sequence(3), sequence(4));
  std::srand(1);
  const std::vector<int> first = sequence(3);
  std::srand(2);
  EXPECT_EQ(sequence(3), first);
}

TEST(book_move_match, castling_and_promotions_follow_the_book_encoding) {
  auto engine = [](const char* text, int kind, int promotion = 0) {
    return kind << 14 | promotion << 12 | (book_move_code(text) & 0xFFF);
  };
  constexpr int normal = 0, castling = 1, promotion = 2, en_passant = 3;
  struct match_case {
    const char* book;
    int engine_move;
    bool matches;
  };
  const match_case cases[] = {
      {"e2e4", engine("e2e4", normal), true},         {"e2e4", engine("e2e3", normal), false},
      {"e5f6", engine("e5f6", en_passant), true},     {"e1h1", engine("e1g1", castling), true},
      {"e1a1", engine("e1c1", castling), true},       {"e8h8", engine("e8g8", castling), true},
      {"e8a8", engine("e8c8", castling), true},       {"e1a1", engine("e1g1", castling), false},
      {"e1h1", engine("e1c1", castling), false},      {"e8h8", engine("e1g1", castling), false},
      {"e1g1", engine("e1g1", castling), true},       {"e1h1", engine("e1f1", normal), false},
      {"e1h1", engine("e1h1", normal), true},         {"e7e8q", engine("e7e8", promotion, 3), true},
      {"e7e8r", engine("e7e8", promotion, 2), true},  {"e7e8b", engine("e7e8", promotion, 1), true},
      {"e7e8n", engine("e7e8", promotion, 0), true},  {"e7e8n", engine("e7e8", promotion, 3), false},
      {"e7e8q", engine("e7e8", promotion, 0), false}, {"b2a1q", engine("b2a1", promotion, 3), true},
      {"b2a1q", engine("b2b1", promotion, 3), false}, {"e7e8q", engine("e7e8", normal), false},
  };
  for (const match_case& c : cases)
    EXPECT_EQ(book_move_matches(book_move_code(c.book), c.engine_move), c.matches)
        << c.book << " vs engine move 0x" << std::hex << c.engine_move;
  // Bits above the promotion field belong to no move.
  EXPECT_FALSE(book_move_matches(0x8000 | book_move_code("e2e4"), engine("e2e4", normal)));
  EXPECT_FALSE(book_move_matches(0x5000 | book_move_code("e7e8"), engine("e7e8", promotion, 3)));
}

}  // namespace
