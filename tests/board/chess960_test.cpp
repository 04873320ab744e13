// Chess960 castling on the board: the paths each right needs, the three
// forms of the castling field, the published perft counts, and random games
// with every kind of castling made and unmade against a from-scratch board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/keys.h"
#include "board/make_move.h"
#include "board/move_text.h"
#include "board/perft.h"
#include "support/board_helpers.h"

namespace {
std::string square_name(int sq) {
  return {static_cast<char>('a' + sq_file(sq) - 4), static_cast<char>('1' + sq_rank(sq) - 4)};
}

int square_of(const char* name) { return sq_make(name[0] - 'a' + 4, name[1] - '1' + 4); }

std::string square_list(const std::uint8_t* squares) {
  std::string out;
  for (; *squares != 0; ++squares) {
    if (!out.empty()) out += ' ';
    out += square_name(*squares);
  }
  return out;
}

// The rook squares of the rights held, in right order ("-" for none held).
std::string rook_squares(const board_state& b) {
  std::string out;
  for (int r = 0; r < castle_right_count; ++r)
    if (b.castle_rights & (1 << r)) {
      if (!out.empty()) out += ' ';
      out += square_name(b.castle_paths[r].rook_from);
    }
  return out.empty() ? "-" : out;
}

struct epd_row {
  std::string fen;
  std::uint64_t count;
};

std::vector<epd_row> read_perft960() {
  std::ifstream in(VELMOR_SOURCE_DIR "/../shared/data/perft960.epd");
  std::vector<epd_row> rows;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t cut = line.find(" ;D4 ");
    if (cut == std::string::npos) continue;
    rows.push_back({line.substr(0, cut), std::stoull(line.substr(cut + 5))});
  }
  return rows;
}

// The FEN with its Shredder castling letters rewritten as X-FEN: K or Q for
// the outermost rook of a side, the file letter otherwise.
std::string xfen_of(const std::string& fen) {
  board_state& b = test_board_960(fen.c_str());
  std::string field;
  for (int r = 0; r < castle_right_count; ++r) {
    if (!(b.castle_rights & (1 << r))) continue;
    const castle_path& path = b.castle_paths[r];
    const int colour = r / 2;
    const int rook = white_rook + colour;
    const int step = r % 2 == 0 ? 1 : -1;
    bool outermost = true;
    for (int s = path.rook_from + step; b.occupant[s] != edge_code; s += step)
      if (b.occupant[s] == rook) outermost = false;
    char letter = outermost ? (r % 2 == 0 ? 'K' : 'Q') : static_cast<char>('A' + sq_file(path.rook_from) - 4);
    if (colour == black) letter = static_cast<char>(letter - 'A' + 'a');
    field += letter;
  }
  const std::size_t first = fen.find(' ');
  const std::size_t second = fen.find(' ', first + 1);
  const std::size_t third = fen.find(' ', second + 1);
  return fen.substr(0, second + 1) + (field.empty() ? "-" : field) + fen.substr(third);
}

// Back rank of Chess960 start number n (0..959), white letters.
std::string chess960_back_rank(int n) {
  std::string rank(8, ' ');
  rank[static_cast<std::size_t>(2 * (n % 4) + 1)] = 'B';
  n /= 4;
  rank[static_cast<std::size_t>(2 * (n % 4))] = 'B';
  n /= 4;
  auto place_in_empty = [&](int index, char piece) {
    for (char& c : rank)
      if (c == ' ' && index-- == 0) {
        c = piece;
        return;
      }
  };
  place_in_empty(n % 6, 'Q');
  n /= 6;
  static const int knights[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  place_in_empty(knights[n][1], 'N');
  place_in_empty(knights[n][0], 'N');
  place_in_empty(0, 'R');
  place_in_empty(0, 'K');
  place_in_empty(0, 'R');
  return rank;
}

// A start position from a back rank; with bare set, only the king and the
// rooks stand on the back ranks, so castling is there from the first move.
std::string chess960_fen(const std::string& back, bool bare) {
  std::string white_rank, black_rank, rights_white, rights_black;
  const std::size_t king = back.find('K');
  for (std::size_t f = 0; f < 8; ++f) {
    char c = back[f];
    if (bare && c != 'K' && c != 'R') c = '1';
    white_rank += c;
    black_rank += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  const std::size_t short_rook = back.find('R', king);
  const std::size_t long_rook = back.rfind('R', king);
  rights_white += static_cast<char>('A' + short_rook);
  rights_white += static_cast<char>('A' + long_rook);
  for (char c : rights_white) rights_black += static_cast<char>(c - 'A' + 'a');
  return black_rank + "/pppppppp/8/8/8/8/PPPPPPPP/" + white_rank + " w " + rights_white + rights_black + " - 0 1";
}

bool is_castle_in(const move_list& list, int mv) {
  for (int i = 0; i < list.count; ++i)
    if (list.moves[i] == mv) return true;
  return false;
}
}  // namespace

TEST(board_chess960, castling_paths_by_right_and_start_squares) {
  struct row {
    int right;
    const char* king;
    const char* rook;
    const char* empty;
    const char* safe;
    const char* lifted;
  };
  const row rows[] = {
      {0, "e1", "h1", "f1 g1", "f1", "-"},  // the classic squares keep their classic tests
      {1, "e1", "a1", "d1 c1 b1", "d1", "-"},
      {3, "e8", "a8", "d8 c8 b8", "d8", "-"},
      {0, "g1", "h1", "f1", "g1", "h1"},        // the king does not move
      {1, "e1", "d1", "c1", "e1 d1 c1", "d1"},  // the rook does not move
      {0, "f1", "g1", "", "f1 g1", "g1"},       // king and rook trade squares
      {1, "d1", "c1", "", "d1 c1", "c1"},
      {0, "b1", "c1", "d1 e1 f1 g1", "b1 c1 d1 e1 f1 g1", "c1"},  // the king crosses the rook's start
      {1, "b1", "a1", "c1 d1", "b1 c1", "a1"},
      {0, "e1", "g1", "f1", "e1 f1 g1", "g1"},  // an inner rook beside a classic king
      {3, "g8", "b8", "c8 d8 e8 f8", "g8 f8 e8 d8 c8", "b8"},
      {2, "f8", "h8", "g8", "f8 g8", "h8"},
  };
  for (const row& r : rows) {
    const castle_path path = castle_path_for(r.right, square_of(r.king), square_of(r.rook));
    const std::string label = std::string(r.king) + " " + r.rook;
    EXPECT_EQ(square_name(path.king_from), r.king) << label;
    EXPECT_EQ(square_name(path.rook_from), r.rook) << label;
    EXPECT_EQ(square_list(path.empty), r.empty) << label;
    EXPECT_EQ(square_list(path.safe), r.safe) << label;
    EXPECT_EQ(path.lifted == 0 ? "-" : square_name(path.lifted), r.lifted) << label;
  }
}

TEST(board_chess960, castling_field_forms_are_read_and_checked_against_the_board) {
  struct row {
    const char* fen;
    bool chess960;
    int rights;
    const char* rooks;
  };
  const char* const d1_king = "rnqkrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNQKRNBB w ";
  const std::string rows_d1[][2] = {{"EAea", "e1 a1 e8 a8"}, {"KQkq", "e1 a1 e8 a8"}, {"Ea", "e1 a8"}, {"Qk", "a1 e8"}};
  for (const auto& r : rows_d1) {
    const std::string fen = d1_king + r[0] + " - 0 1";
    EXPECT_EQ(rook_squares(test_board_960(fen.c_str())), r[1]) << fen;
    // Classic rules grant nothing to a king off the e-file.
    EXPECT_EQ(test_board(fen.c_str()).castle_rights, 0) << fen;
  }
  const row rows[] = {
      {"r3k2r/8/8/8/8/8/8/1R2K1RR w KQkq - 0 1", true, 15, "h1 b1 h8 a8"},  // K and Q: the outermost rooks
      {"r3k2r/8/8/8/8/8/8/1R2K1RR w GQkq - 0 1", true, 15, "g1 b1 h8 a8"},  // X-FEN: the inner rook by its file
      {"r3k2r/8/8/8/8/8/8/1R2K1RR w GQkq - 0 1", false, 12, "h8 a8"},       // classic rules: corners only
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", false, 15, "h1 a1 h8 a8"},   // Shredder letters of the corners
      {"4k3/8/8/8/8/8/4K3/R6R w HA - 0 1", true, 0, "-"},                   // king off its first rank
      {"4k3/8/8/8/8/8/8/R3K3 w HA - 0 1", true, 2, "a1"},                   // no rook on h1
      {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", true, 0, "-"},                     // no rook on the short side
      {"4k3/8/8/8/8/8/8/R3K3 w E - 0 1", true, 0, "-"},                     // the king's own file
      {"r3k2r/8/8/8/8/8/8/4K3 b ha - 0 1", true, 12, "h8 a8"},
      {"1r4kr/8/8/8/8/8/8/6K1 w hb - 0 1", true, 12, "h8 b8"},  // black only, king on g8
      {"8/8/8/8/8/8/8/K6k w - - 0 1", true, 0, "-"},
  };
  for (const row& r : rows) {
    board_state& b = r.chess960 ? test_board_960(r.fen) : test_board(r.fen);
    EXPECT_EQ(b.castle_rights, r.rights) << r.fen;
    EXPECT_EQ(rook_squares(b), r.rooks) << r.fen;
    EXPECT_EQ(b.chess960, r.chess960 ? 1 : 0) << r.fen;
  }
}

TEST(board_chess960, malformed_castling_fields_name_the_offending_letter) {
  struct row {
    const char* fen;
    int pos;
  };
  const row rows[] = {
      {"8/8/8/8/8/8/8/K6k w KQA - 0 1", 22},  // a third white letter
      {"8/8/8/8/8/8/8/K6k w HH - 0 1", 21},   // a letter twice
      {"8/8/8/8/8/8/8/K6k w aH - 0 1", 21},   // white after black
      {"8/8/8/8/8/8/8/K6k w KI - 0 1", 21},   // no file of the board
      {"8/8/8/8/8/8/8/K6k w qk - 0 1", 21},   // k after q, as K after Q
  };
  for (const row& r : rows) {
    const std::string message = "board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(r.pos) + "\\)";
    EXPECT_EXIT(test_board_960(r.fen), testing::ExitedWithCode(1), message) << r.fen;
    EXPECT_EXIT(test_board(r.fen), testing::ExitedWithCode(1), message) << r.fen;
  }
}

TEST(board_chess960, tools_choose_chess960_rules_only_where_classic_rules_cannot_grant_the_right) {
  struct row {
    const char* fen;
    int chess960;
    int rights;
  };
  const row rows[] = {
      {start_fen, 0, 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 0, 15},
      {"rnqkrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNQKRNBB w EAea - 0 1", 1, 15},
      {"rnqkrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNQKRNBB w KQkq - 0 1", 1, 15},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w Qkq - 0 1", 0, 14},
      {"r3k2r/8/8/8/8/8/8/R3K1R1 w Gkq - 0 1", 1, 13},
      {"rnqkrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNQKRNBB w - - 0 1", 0, 0},
  };
  std::unique_ptr<board_state> b(new board_state());
  for (const row& r : rows) {
    board_from_any_fen(*b, r.fen);
    EXPECT_EQ(b->chess960, r.chess960) << r.fen;
    EXPECT_EQ(b->castle_rights, r.rights) << r.fen;
  }
}

TEST(board_chess960, published_perft_counts_in_shredder_and_x_fen_forms) {
  const std::vector<epd_row> rows = read_perft960();
  ASSERT_EQ(rows.size(), 22u);
  for (const epd_row& r : rows) {
    EXPECT_EQ(perft(test_board_960(r.fen.c_str()), 4), r.count) << r.fen;
    const std::string xfen = xfen_of(r.fen);
    EXPECT_EQ(perft(test_board_960(xfen.c_str()), 4), r.count) << xfen;
  }
}

TEST(board_chess960, position_key_holds_the_rights_as_in_standard_chess) {
  const char* with = "rnqkrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNQKRNBB w EAea - 0 1";
  const char* some = "rnqkrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNQKRNBB w Ea - 0 1";
  const char* none = "rnqkrnbb/pppppppp/8/8/8/8/PPPPPPPP/RNQKRNBB w - - 0 1";
  const std::uint64_t key_none = test_board_960(none).hash_key;
  EXPECT_EQ(test_board_960(with).hash_key, key_none ^ rights_xor[15]);
  EXPECT_EQ(test_board_960(some).hash_key, key_none ^ rights_xor[castle_white_short | castle_black_long]);
}

TEST(board_chess960, legal_castling_by_position) {
  struct row {
    const char* fen;
    const char* castles;  // the legal castling moves, king takes rook
  };
  const row rows[] = {
      {"4k3/8/8/8/8/8/8/1RK5 w B - 0 1", "c1b1"},
      {"4k3/8/8/8/8/8/8/rRK5 w B - 0 1", ""},  // the rook leaves b1 and a1 sees the king
      {"4k3/8/8/8/8/8/8/1K5R w H - 0 1", "b1h1"},
      {"4kr2/8/8/8/8/8/8/1K5R w H - 0 1", ""},  // f1 on the king's way is attacked
      {"4k3/8/8/8/8/8/8/R5K1 w A - 0 1", "g1a1"},
      {"4k3/8/8/8/8/8/8/RN4K1 w A - 0 1", ""},      // b1 is on the rook's way only
      {"4k3/8/8/8/8/8/8/5KR1 w G - 0 1", "f1g1"},   // the king lands on the rook's square
      {"4k3/8/8/2b5/8/8/8/5KR1 w G - 0 1", ""},     // ... which is attacked
      {"4k3/8/8/8/8/8/8/1KR5 w C - 0 1", "b1c1"},   // the king crosses its rook's start
      {"4k3/8/8/8/8/8/8/3R1K2 w D - 0 1", "f1d1"},  // the rook stays where it is
      {"4k3/8/8/8/8/8/8/RK4R1 w GA - 0 1", "b1g1 b1a1"},
      {"4k3/8/8/8/8/8/8/RK3r2 w A - 0 1", ""},  // in check
      {"r3k2r/8/8/8/8/8/8/4K3 b ha - 0 1", "e8h8 e8a8"},
      {"rk6/8/8/8/8/8/8/R3K3 b a - 0 1", "b8a8"},
  };
  for (const row& r : rows) {
    board_state& b = test_board_960(r.fen);
    move_list list;
    list_legal(b, list);
    std::string castles;
    for (int i = 0; i < list.count; ++i)
      if (mv_is_castle(list.moves[i])) {
        if (!castles.empty()) castles += ' ';
        castles += board_move_string(b, list.moves[i]);
      }
    EXPECT_EQ(castles, r.castles) << r.fen;
  }
}

TEST(board_chess960, move_text_is_king_takes_rook_and_reads_back) {
  // Every legal move of every published position survives text and back.
  for (const epd_row& r : read_perft960()) {
    board_state& b = test_board_960(r.fen.c_str());
    move_list list;
    list_legal(b, list);
    for (int i = 0; i < list.count; ++i) {
      const std::string text = board_move_string(b, list.moves[i]);
      EXPECT_EQ(parse_move_text(text.c_str(), b), list.moves[i]) << r.fen << " " << text;
    }
  }
  struct row {
    const char* fen;
    bool chess960;
    const char* text;
    int expected;
  };
  const row rows[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", true, "e1h1", mv_make_kind(sq_e1, sq_g1, move_castle)},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", true, "e1g1", mv_make(sq_e1, sq_g1)},  // two steps are no castling
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", false, "e1g1", mv_make_kind(sq_e1, sq_g1, move_castle)},
      {"4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", true, "e1g1", mv_make_kind(sq_e1, sq_g1, move_castle)},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", true, "e1h1", mv_make(sq_e1, sq_h1)},  // no right: no castling
      {"4k3/8/8/8/8/8/8/6KR w H - 0 1", true, "g1h1", mv_make_kind(sq_g1, sq_g1, move_castle)},
  };
  for (const row& r : rows) {
    board_state& b = r.chess960 ? test_board_960(r.fen) : test_board(r.fen);
    EXPECT_EQ(parse_move_text(r.text, b), r.expected) << r.fen << " " << r.text;
  }
  board_state& classic = test_board("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(board_move_string(classic, mv_make_kind(sq_e1, sq_g1, move_castle)), "e1g1");
  board_state& b = test_board_960("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
  EXPECT_EQ(board_move_string(b, mv_make_kind(sq_e1, sq_g1, move_castle)), "e1h1");
}

TEST(board_chess960, a_castling_check_is_a_quiet_check) {
  board_state& b = test_board_960("5k2/8/8/8/8/8/8/6KR w H - 0 1");
  const int castle = mv_make_kind(sq_g1, sq_g1, move_castle);
  EXPECT_TRUE(gives_check(b, castle));
  move_list checks;
  checks.count = 0;
  list_quiet_checks(b, checks);
  EXPECT_TRUE(is_castle_in(checks, castle));
}

// Random games from Chess960 starts, most of them with only kings and rooks
// on the back ranks so that castling comes early: every legal move made and
// unmade against a from-scratch board, and every castling move the rights
// allow judged alike by the generator and the single-move tests.
TEST(board_chess960, random_games_make_and_unmake_every_kind_of_castling) {
  std::mt19937 random(960);
  std::unique_ptr<board_state> before(new board_state());
  bool king_still = false, rook_still = false, swapped = false, crossed = false;
  for (int game = 0; game < 120; ++game) {
    const std::string fen = chess960_fen(chess960_back_rank(static_cast<int>(random() % 960)), game % 4 != 0);
    board_state& b = test_board_960(fen.c_str());
    for (int ply = 0; ply < 60; ++ply) {
      move_list list;
      list_legal(b, list);
      if (list.count == 0) break;
      std::memcpy(before.get(), &b, sizeof(board_state));
      for (int i = 0; i < list.count; ++i) {
        const int mv = list.moves[i];
        undo_record undo;
        make_move(b, mv, undo);
        ASSERT_EQ(board_inconsistency(b), "") << fen << " ply " << ply << " " << board_move_string(b, mv);
        // Every right still held has its king and rook on their squares.
        for (int r = 0; r < castle_right_count; ++r) {
          if (!(b.castle_rights & (1 << r))) continue;
          ASSERT_EQ(b.occupant[b.castle_paths[r].king_from], white_king + r / 2) << fen;
          ASSERT_EQ(b.occupant[b.castle_paths[r].rook_from], white_rook + r / 2) << fen;
        }
        unmake_move(b, mv, undo);
        ASSERT_EQ(board_difference(b, *before), "") << fen << " ply " << ply << " " << board_move_string(b, mv);
      }
      // Each right of the mover as a castling move: pseudo-legal exactly
      // when generated, legal exactly when listed as legal.
      move_list castles;
      castles.count = 0;
      if (!in_check(b)) list_castlings(b, castles);
      for (int side = 0; side < 2; ++side) {
        const int right = 2 * b.side_to_move + side;
        if (!(b.castle_rights & (1 << right))) continue;
        const int mv = mv_make_kind(b.castle_paths[right].king_from, castle_king_to[right], move_castle);
        const bool generated = is_castle_in(castles, mv);
        EXPECT_EQ(hash_move_ok(b, mv), generated) << fen;
        EXPECT_EQ(killer_move_ok(b, mv), generated) << fen;
        EXPECT_EQ(in_full_list(b, mv), generated) << fen;
        EXPECT_EQ(generated && keeps_king_safe(b, mv), is_castle_in(list, mv)) << fen;
      }
      // Castle whenever possible half of the time, else a random move.
      int chosen = list.moves[random() % static_cast<unsigned>(list.count)];
      for (int i = 0; i < list.count; ++i)
        if (mv_is_castle(list.moves[i]) && random() % 2 == 0) chosen = list.moves[i];
      if (mv_is_castle(chosen)) {
        const int right = castle_right_of(mv_to(chosen));
        const int king_from = mv_from(chosen), king_to = mv_to(chosen);
        const int rook_from = b.castle_paths[right].rook_from, rook_to = castle_rook_to[right];
        king_still |= king_from == king_to;
        rook_still |= rook_from == rook_to;
        swapped |= king_to == rook_from && rook_to == king_from;
        crossed |= (rook_from - king_from) * (rook_from - king_to) < 0;
      }
      undo_record undo;
      make_move(b, chosen, undo);
    }
  }
  EXPECT_TRUE(king_still);
  EXPECT_TRUE(rook_still);
  EXPECT_TRUE(swapped);
  EXPECT_TRUE(crossed);
}
