// The exchange evaluation against the one it replaced, which found each
// man bearing on the square by testing every nearest man on the lines: the
// same values, the same threshold answers, on every move of many positions.
// The replaced code is kept here whole, as the slow reference.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/move_text.h"
#include "board/movegen.h"
#include "board/occupancy.h"
#include "board/types.h"
#include "support/eval_positions.h"

namespace {

// One colour's men bearing on the square, most valuable code first, so the
// next capturer is the last entry. A colour has at most 16 men and each
// joins at most once, so 16 squares always suffice.
struct attacker_list {
  int count;
  int squares[16];
};

void insert_attacker(attacker_list& list, const board_state& board, int square) {
  if (list.count >= 16) return;
  const int code = board.occupant[square];
  int at = 0;
  while (at < list.count && board.occupant[list.squares[at]] >= code) ++at;
  for (int i = list.count; i > at; --i) list.squares[i] = list.squares[i - 1];
  list.squares[at] = square;
  ++list.count;
}

int take_cheapest(attacker_list& list) { return list.squares[--list.count]; }

// Every man that can bear on target with occupied as the men on the board:
// the nearest man on each line from it and the men a knight's move away.
// Some of them cannot (a knight on a line, a pawn facing the wrong way),
// none is missed.
// A line up the board meets its nearest man at its lowest bit. The board
// turned upside down (bytes swapped: bit i to i ^ 56) makes the three lines
// down lines up, so that they too need only the lowest bit; the line to
// the left alone needs the highest.
square_set candidates_for(square_set occupied, int target) {
  constexpr int right = 0, up_left = 1, up = 2, up_right = 3, left = 4;
  const int t = sq_index(target);
  const int flipped_t = t ^ 56;
  const square_set flipped = __builtin_bswap64(occupied);
  const square_set ups =
      nearest_man<right>(line_beyond[right][t] & occupied) | nearest_man<up_left>(line_beyond[up_left][t] & occupied) |
      nearest_man<up>(line_beyond[up][t] & occupied) | nearest_man<up_right>(line_beyond[up_right][t] & occupied);
  const square_set downs = nearest_man<up_left>(line_beyond[up_left][flipped_t] & flipped) |
                           nearest_man<up>(line_beyond[up][flipped_t] & flipped) |
                           nearest_man<up_right>(line_beyond[up_right][flipped_t] & flipped);
  const square_set nearest_left = nearest_man<left>(line_beyond[left][t] & occupied);
  return ups | __builtin_bswap64(downs) | nearest_left | (knight_targets[t] & occupied);
}

// By square difference, the men other than pawns that attack along it
// (delta_attackers without the pawn bits: the pawns join the lists apart).
constexpr std::array<int, 239> piece_attackers = [] {
  std::array<int, 239> t{};
  for (int d = 0; d < 239; ++d) t[d] = delta_attackers[d] & ~(flag_white_pawn | flag_black_pawn);
  return t;
}();

// By bit index, the square, in the width the tables are indexed with.
constexpr std::array<std::size_t, 64> square_of_bit = [] {
  std::array<std::size_t, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = static_cast<std::size_t>(sq_of_index(i));
  return t;
}();

// Of the candidates (one colour's men, nothing between them and target),
// the pieces that bear on target, as the set of their places in the piece
// list. The delta alone decides, and without a branch, as whether a man
// attacks follows the position.
unsigned attacker_places(const board_state& board, int target, square_set candidates) {
  const std::size_t target_delta = static_cast<std::size_t>(target + delta_offset);
  unsigned places = 0;
  for (; candidates != 0; candidates &= candidates - 1) {
    const std::size_t square = square_of_bit[std::countr_zero(candidates)];
    const unsigned hit = (piece_attackers[target_delta - square] & board.occupant[square]) != 0;
    places |= hit << board.list_index[square];
  }
  return places;
}

// The pawns of colour that bear on target: bit 0 for the one on the file
// to the right of target, bit 1 for the one to the left.
int pawn_attackers(const board_state& board, int target, int colour) {
  const int back = target - pawn_step[colour];
  const int pawn = pawn_code[colour];
  return (board.occupant[back + 1] == pawn) | (board.occupant[back - 1] == pawn) << 1;
}

// The bit of pawn_attackers that stands for square: the mover, when it is
// a pawn taking on target, is on its way already.
int pawn_at(int square, int target, int colour) {
  const int back = target - pawn_step[colour];
  return (square == back + 1) | (square == back - 1) << 1;
}

// Writes colour's attackers into list: the pieces at places in list order
// (the piece list runs from the king down by value), then the pawns.
void list_attackers(attacker_list& list, const board_state& board, int target, int colour, unsigned places,
                    int pawns) {
  int n = 0;
  for (; places != 0; places &= places - 1) list.squares[n++] = board.piece_list[colour][std::countr_zero(places)];
  const int back = target - pawn_step[colour];
  if (pawns & 1) list.squares[n++] = back + 1;
  if (pawns & 2) list.squares[n++] = back - 1;
  list.count = n;
}

// The slider standing behind square on its line to target, or 0.
[[gnu::always_inline]] inline int slider_behind(const board_state& board, int square, int target) {
  const int line = line_of_delta[target - square + delta_offset];
  if (line < 0) return 0;
  const int s = first_man(board, square, line_opposite(line));
  return (board.occupant[s] & step_sliders[line_steps[line] + 17]) ? s : 0;
}

// Puts a man ahead of the listed men of its own code: he joined the
// exchange before them.
void insert_ahead_of_equals(attacker_list& list, const board_state& board, int square) {
  const int code = board.occupant[square];
  int at = 0;
  while (at < list.count && board.occupant[list.squares[at]] > code) ++at;
  for (int i = list.count; i > at; --i) list.squares[i] = list.squares[i - 1];
  list.squares[at] = square;
  ++list.count;
}

// The x-ray step: a slider standing behind square on the line to target
// joins its colour's list once the man on square has gone in.
void uncover_behind(attacker_list lists[2], const board_state& board, int square, int target) {
  const int s = slider_behind(board, square, target);
  // The colour read from its bit, so that the compiler too sees an index
  // of 0 or 1.
  if (s != 0) insert_attacker(lists[(board.occupant[s] & flag_black) != 0], board, s);
}

int exchange_reply(attacker_list lists[2], const board_state& board, int side, int target, int value) {
  if (lists[side].count == 0) return 0;
  const int a = take_cheapest(lists[side]);
  uncover_behind(lists, board, a, target);
  if (value == 10000) return 10000;
  int worth = exchange_value[board.occupant[a]];
  int gain = value;
  if (worth == 100 && last_rank_sq[target]) {
    gain = value + 900;
    worth = 1000;
  }
  int reply = 0;
  attacker_list& other = lists[side ^ 1];
  if (other.count != 0) {
    const int b = take_cheapest(other);
    uncover_behind(lists, board, b, target);
    if (worth == 10000) {
      reply = 10000;
    } else {
      int taken = exchange_value[board.occupant[b]];
      if (taken == 100 && last_rank_sq[target]) {
        worth += 900;
        taken = 1000;
      }
      reply = worth - exchange_reply(lists, board, side, target, taken);
      if (reply < 0) reply = 0;
    }
  }
  return gain - reply > 0 ? gain - reply : 0;
}

// The exchange of a move. Bounded, it may stop as soon as its first steps
// show which side of threshold the whole exchange falls on, and then
// returns a value on that side instead of the exact one.
template <bool bounded>
int exchange_run(const board_state& board, int move, int threshold) {
  // Castling takes nothing and its king lands where no enemy attacks.
  if (mv_is_castle(move)) return 0;
  const int from = mv_from(move);
  const int to = mv_to(move);
  const int mover = board.occupant[from];
  const int c = code_colour(mover);
  const int o = c ^ 1;
  const bool promotion = mv_is_promotion(move);
  int m = exchange_value[promotion ? mv_promo_code(move) : mover];
  int gain = exchange_value[board.occupant[to]];
  if (promotion) gain += m - 100;
  if (mv_is_en_passant(move)) gain += 100;

  // Bounds from the first steps. Away from the first and last ranks (where
  // a pawn that takes also promotes), the mover is the most the move can
  // lose, and whatever follows the first recapture wins back at most the
  // man that made it; an enemy pawn that can take back is that man.
  const bool bounds_hold = bounded && !last_rank_sq[to];
  auto bound_after_recapture = [&](int recapturer_value) {
    const int loss = m - recapturer_value;
    return gain - (loss > 0 ? loss : 0);
  };
  if (bounds_hold && gain - m >= threshold) return gain - m;
  const int enemy_pawns = pawn_attackers(board, to, o);
  if (bounds_hold && enemy_pawns != 0) {
    const int bound = bound_after_recapture(100);
    if (bound < threshold) return bound;
  }

  // The men bearing on the square once the mover has left: the slider it
  // uncovers is the nearest man on its line now, and a candidate like the
  // others. A pawn taken en passant still stands in the way of the slider
  // behind it.
  const square_set candidates = candidates_for(board.occupied & ~sq_set[from], to) & ~sq_set[from];
  const unsigned enemy_places = attacker_places(board, to, candidates & board.men_of[o]);
  const int behind_taken = mv_is_en_passant(move) ? slider_behind(board, to ^ 16, to) : 0;
  if (enemy_places == 0 && enemy_pawns == 0 && (behind_taken == 0 || code_colour(board.occupant[behind_taken]) != o))
    return gain;

  // The sliders that the move itself uncovers (behind the mover, and behind
  // a pawn taken en passant) join ahead of the men found bearing on the
  // square; the later of the two goes in first so that it ends up second.
  // The one behind the mover leaves its colour's places for that.
  const int uncovered[2] = {slider_behind(board, from, to), behind_taken};
  const unsigned uncovered_place = uncovered[0] != 0 ? 1u << board.list_index[uncovered[0]] : 0u;
  const bool uncovered_enemy = uncovered[0] != 0 && code_colour(board.occupant[uncovered[0]]) == o;
  auto add_uncovered = [&](attacker_list& list, int colour) {
    for (int i = 1; i >= 0; --i)
      if (uncovered[i] != 0 && code_colour(board.occupant[uncovered[i]]) == colour)
        insert_ahead_of_equals(list, board, uncovered[i]);
  };

  attacker_list lists[2];
  list_attackers(lists[o], board, to, o, enemy_places & ~(uncovered_enemy ? uncovered_place : 0u), enemy_pawns);
  add_uncovered(lists[o], o);
  if (bounds_hold && m != exchange_value[white_king]) {
    const int bound = bound_after_recapture(exchange_value[board.occupant[lists[o].squares[lists[o].count - 1]]]);
    if (bound < threshold) return bound;
  }
  const unsigned own_places = attacker_places(board, to, candidates & board.men_of[c]);
  const int own_pawns = pawn_attackers(board, to, c) & ~pawn_at(from, to, c);

  // Nothing of the mover's side to take back with: the first recapture
  // ends the exchange, unless it lets in a slider of the mover's side.
  if (own_places == 0 && own_pawns == 0 && (behind_taken == 0 || code_colour(board.occupant[behind_taken]) != c)) {
    const int a = lists[o].squares[lists[o].count - 1];
    const int x = slider_behind(board, a, to);
    if (x == 0 || code_colour(board.occupant[x]) != c) {
      if (m == 10000) return gain - 10000;
      // A pawn that takes back on the last rank promotes, and the queen
      // it becomes is lost too.
      return gain - m - (exchange_value[board.occupant[a]] == 100 && last_rank_sq[to] ? 900 : 0);
    }
  }
  list_attackers(lists[c], board, to, c, own_places & ~(uncovered_enemy ? 0u : uncovered_place), own_pawns);
  add_uncovered(lists[c], c);

  const int a = take_cheapest(lists[o]);
  uncover_behind(lists, board, a, to);
  if (m == 10000) return gain - 10000;
  int v = exchange_value[board.occupant[a]];
  if (v == 100 && last_rank_sq[to]) {
    v = 1000;
    m += 900;
  }
  const int loss = m - exchange_reply(lists, board, c, to, v);
  return gain - (loss > 0 ? loss : 0);
}

int walked_exchange_score(const board_state& board, int move) { return exchange_run<false>(board, move, 0); }

bool walked_exchange_at_least(const board_state& board, int move, int threshold) {
  return exchange_run<true>(board, move, threshold) >= threshold;
}

// Positions where the order of the men decides: batteries on files and
// diagonals, men of both colours stacked behind one another, en passant
// with sliders behind both pawns, recaptures that promote.
const char* const crowded_fens[] = {
    "3r3k/8/1B6/2B2n2/3p4/4B3/5b2/7K w - - 0 1",
    "8/3NRn2/2NBRBN1/3RrR2/2NPKPN1/3N1N2/8/k7 w - - 0 1",
    "1k1r4/1q1r4/3n4/2Bp1b2/3R4/2NQ1N2/3R4/1K1R4 w - - 0 1",
    "2q1r1k1/4r3/1b6/2PpP3/1B1R4/B2R4/3Q4/6K1 w - d6 0 1",
    "4k3/8/8/r2pP2R/8/8/8/4K3 w - d6 0 1",
    "q3k3/1b6/8/3Pp3/8/5B2/6Q1/4K3 w - e6 0 1",
    "1n1r1b1k/P1P1P3/8/8/8/8/p1p1p3/1N1R1B1K w - - 0 1",
    "r2qk2r/1b2bppp/p1nppn2/1p4B1/3NP3/2N2Q2/PPP1BPPP/R3R1K1 w kq - 0 1",
    "3qr1k1/3r1ppp/8/3N4/8/3R4/3R4/3Q2K1 b - - 0 1",
    "6k1/5q2/4b3/3p4/2B5/1Q6/8/6K1 w - - 0 1",
    // Two queens take back, one of them with a bishop of the mover's behind
    // it, first the one listed earlier, then the other.
    "7k/1B6/2q5/3r3q/1N6/8/8/K7 w - - 0 1",
    "7k/8/2q5/3r4/1N6/5q2/6B1/K7 w - - 0 1",
    // The rook that takes lets in the queen behind it, of the other side,
    // whose other queen has the mover's rook behind it.
    "7k/8/8/Rq2b3/8/7K/4R3/4q3 w - - 0 1",
};

TEST(exchange_reference, agrees_with_the_walked_lines_on_every_move) {
  std::vector<std::string> fens;
  for (unsigned seed : {3u, 41u, 977u}) {
    const std::vector<std::string> games = random_game_positions(seed, 12, 140);
    fens.insert(fens.end(), games.begin(), games.end());
  }
  for (const char* fen : crowded_fens) {
    fens.push_back(fen);
    fens.push_back(flip_fen(fen));
  }
  int compared = 0;
  for (const std::string& fen : fens) {
    auto board = eval_board(fen);
    move_list list;
    list.count = 0;
    list_all_pseudo(*board, list);
    for (int i = 0; i < list.count; ++i) {
      const int move = list.moves[i];
      char text[8];
      board_move_text(*board, move, text);
      const int expected = walked_exchange_score(*board, move);
      ASSERT_EQ(exchange_score(*board, move), expected) << fen << " move " << text;
      for (int threshold : {-10000, -1000, -500, -325, -225, -100, 0, 100, 225, 325, 500, 1000}) {
        ASSERT_EQ(exchange_at_least(*board, move, threshold), walked_exchange_at_least(*board, move, threshold))
            << fen << " move " << text << " threshold " << threshold;
      }
      ++compared;
    }
  }
  // The positions must have given moves to compare, captures among them.
  EXPECT_GT(compared, 1000);
}

}  // namespace
