#include "board/exchange.h"

#include <array>
#include <bit>
#include <cstddef>

#include "board/attacks.h"
#include "board/board.h"
#include "board/occupancy.h"
#include "board/slider_sets.h"
#include "board/types.h"

namespace {

// A move keeps its squares as bit indices of the sets.
static_assert(mv_make(sq_b1, sq_g8) == (sq_index(sq_b1) << 6 | sq_index(sq_g8)));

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

// The nearest man on each line from a square, the diagonals and the
// straight lines apart, so that the kinds' sets say who of them bears on it.
struct nearest_men {
  square_set diagonal;
  square_set straight;
};

// The nearest men on the lines from the square with bit index t with
// occupied as the men on the board: the men among the squares a slider
// there reaches.
nearest_men nearest_men_of(square_set occupied, int t) {
  return {diagonal_reach_set(t, occupied) & occupied, straight_reach_set(t, occupied) & occupied};
}

// The pieces of colour that bear on the square with bit index t, the men on
// the board being occupied (of which near holds the nearest on each line):
// pawns aside, they join the lists apart.
square_set pieces_bearing(const board_state& board, const nearest_men& near, square_set occupied, int t, int colour) {
  const std::uint64_t* kinds = board.men_of_kind;
  const square_set queens = kinds[kind_white_queen + colour];
  const square_set steppers =
      (knight_targets[t] & kinds[kind_white_knight + colour]) | (king_targets[t] & kinds[kind_white_king + colour]);
  return (near.diagonal & (kinds[kind_white_bishop + colour] | queens)) |
         (near.straight & (kinds[kind_white_rook + colour] | queens)) | (steppers & occupied);
}

// By bit index, the square, in the width the tables are indexed with.
constexpr std::array<std::size_t, 64> square_of_bit = [] {
  std::array<std::size_t, 64> t{};
  for (int i = 0; i < 64; ++i) t[i] = static_cast<std::size_t>(sq_of_index(i));
  return t;
}();

// The places in their colour's piece list of the men in a set.
unsigned places_of(const board_state& board, square_set men) {
  unsigned places = 0;
  for (; men != 0; men &= men - 1) places |= 1u << board.list_index[square_of_bit[std::countr_zero(men)]];
  return places;
}

// Of colour's men in a set, those of the cheapest kind there is; empty for
// an empty set. The kinds run from the cheapest up, as the codes do.
square_set cheapest_kind(const board_state& board, square_set men, int colour) {
  for (int kind = kind_white_knight + colour; kind <= kind_white_king + colour; kind += 2) {
    const square_set of_kind = men & board.men_of_kind[kind];
    if (of_kind != 0) return of_kind;
  }
  return 0;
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
  // The move holds both squares as bit indices.
  const int t = move & 63;
  const std::uint64_t* kinds = board.men_of_kind;
  const square_set enemy_pawn_set = pawn_targets[c][t] & kinds[kind_white_pawn + o];
  if (bounds_hold && enemy_pawn_set != 0) {
    const int bound = bound_after_recapture(100);
    if (bound < threshold) return bound;
  }

  // The men bearing on the square once the mover has left: the slider it
  // uncovers is the nearest man on its line now, and bears on the square
  // like the others. A pawn taken en passant still stands in the way of the
  // slider behind it.
  const square_set occupied = board.occupied & ~(square_set{1} << ((move >> 6) & 63));
  const nearest_men near = nearest_men_of(occupied, t);
  const square_set enemies = pieces_bearing(board, near, occupied, t, o);
  const bool en_passant = mv_is_en_passant(move);
  // The exchange when the first recapture, by the man on a, ends it.
  auto recaptured_once = [&](int a) {
    if (m == 10000) return gain - 10000;
    // A pawn that takes back on the last rank promotes, and the queen it
    // becomes is lost too.
    return gain - m - (exchange_value[board.occupant[a]] == 100 && last_rank_sq[to] ? 900 : 0);
  };

  // Without en passant the first recapturer is read from the sets: a pawn
  // where one bears on the square (the one on the lower file where two do),
  // else of the cheapest kind bearing on it the last in the piece list, the
  // slider the move uncovers only where it is the one of its kind (it joins
  // ahead of its equals).
  if (!en_passant) {
    if (enemies == 0 && enemy_pawn_set == 0) return gain;
    int first = 0;
    if (enemy_pawn_set != 0) {
      first = static_cast<int>(square_of_bit[std::countr_zero(enemy_pawn_set)]);
    } else {
      const square_set cheapest = cheapest_kind(board, enemies, o);
      if ((cheapest & (cheapest - 1)) == 0) {
        first = static_cast<int>(square_of_bit[std::countr_zero(cheapest)]);
      } else {
        // Two or more: one stays besides the uncovered slider.
        const square_set listed = cheapest & ~sq_set[slider_behind(board, from, to)];
        first = board.piece_list[o][std::bit_width(places_of(board, listed)) - 1];
      }
      if (bounds_hold && m != exchange_value[white_king]) {
        const int bound = bound_after_recapture(exchange_value[board.occupant[first]]);
        if (bound < threshold) return bound;
      }
    }
    // Nothing of the mover's side to take back with: the first recapture
    // ends the exchange, unless it lets in a slider of the mover's side.
    const square_set own_pieces = pieces_bearing(board, near, occupied, t, c);
    const square_set own_pawns = pawn_targets[o][t] & kinds[kind_white_pawn + c] & occupied;
    if ((own_pieces | own_pawns) == 0) {
      const int x = slider_behind(board, first, to);
      if (x == 0 || code_colour(board.occupant[x]) != c) return recaptured_once(first);
    }
    // A bound from below: the mover's side takes the first recapturer back
    // with its cheapest man (a slider let in can only be cheaper), and the
    // enemy wins back at most that man, so the mover's side wins back at
    // least the difference.
    if (bounds_hold && m != exchange_value[white_king] && (own_pieces | own_pawns) != 0) {
      const square_set cheapest_own = own_pawns != 0 ? own_pawns : cheapest_kind(board, own_pieces, c);
      const int won_back = exchange_value[board.occupant[first]] -
                           exchange_value[board.occupant[square_of_bit[std::countr_zero(cheapest_own)]]];
      const int bound = bound_after_recapture(won_back > 0 ? won_back : 0);
      if (bound >= threshold) return bound;
    }
  }

  // The sliders that the move itself uncovers (behind the mover, and behind
  // a pawn taken en passant) join ahead of the men found bearing on the
  // square; the later of the two goes in first so that it ends up second.
  // The one behind the mover leaves its colour's places for that.
  const int enemy_pawns = pawn_attackers(board, to, o);
  const int behind_taken = en_passant ? slider_behind(board, to ^ 16, to) : 0;
  if (enemies == 0 && enemy_pawns == 0 && (behind_taken == 0 || code_colour(board.occupant[behind_taken]) != o))
    return gain;
  const int uncovered[2] = {slider_behind(board, from, to), behind_taken};
  const unsigned uncovered_place = uncovered[0] != 0 ? 1u << board.list_index[uncovered[0]] : 0u;
  const bool uncovered_enemy = uncovered[0] != 0 && code_colour(board.occupant[uncovered[0]]) == o;
  auto add_uncovered = [&](attacker_list& list, int colour) {
    for (int i = 1; i >= 0; --i)
      if (uncovered[i] != 0 && code_colour(board.occupant[uncovered[i]]) == colour)
        insert_ahead_of_equals(list, board, uncovered[i]);
  };

  attacker_list lists[2];
  list_attackers(lists[o], board, to, o, places_of(board, enemies) & ~(uncovered_enemy ? uncovered_place : 0u),
                 enemy_pawns);
  add_uncovered(lists[o], o);
  const unsigned own_places = places_of(board, pieces_bearing(board, near, occupied, t, c));
  const int own_pawns = pawn_attackers(board, to, c) & ~pawn_at(from, to, c);
  if (en_passant) {
    if (bounds_hold && m != exchange_value[white_king]) {
      const int bound = bound_after_recapture(exchange_value[board.occupant[lists[o].squares[lists[o].count - 1]]]);
      if (bound < threshold) return bound;
    }
    if (own_places == 0 && own_pawns == 0 &&
        (behind_taken == 0 || code_colour(board.occupant[behind_taken]) != c)) {
      const int a = lists[o].squares[lists[o].count - 1];
      const int x = slider_behind(board, a, to);
      if (x == 0 || code_colour(board.occupant[x]) != c) return recaptured_once(a);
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

}  // namespace

int exchange_score(const board_state& board, int move) { return exchange_run<false>(board, move, 0); }

bool exchange_at_least(const board_state& board, int move, int threshold) {
  return exchange_run<true>(board, move, threshold) >= threshold;
}
