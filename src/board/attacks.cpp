#include "board/attacks.h"

#include <bit>

#include "board/occupancy.h"
#include "board/slider_sets.h"

namespace {

// The checkers in the order of a walk: the pawns (the one towards the
// h-file first), then the pieces in list order. Only needed where there are
// several.
void list_checkers(const board_state& board, attack_info& info, int k) {
  const int opp = board.side_to_move ^ 1;
  const int inc = pawn_step[opp];
  const int opp_pawn = pawn_code[opp];
  int n = 0;
  if (board.occupant[k - inc + 1] == opp_pawn) {
    info.checker_sq[n] = k - inc + 1;
    info.checker_step[n++] = 0;
  }
  if (board.occupant[k - inc - 1] == opp_pawn) {
    info.checker_sq[n] = k - inc - 1;
    info.checker_step[n++] = 0;
  }
  for (const int* p = &board.piece_list[opp][1]; *p != 0; ++p) {
    const int from = *p;
    const int piece = board.occupant[from];
    const int d = k - from + delta_offset;
    if (!(delta_attackers[d] & piece)) continue;
    if (!code_is_slider(piece)) {
      if (n < 3) {
        info.checker_sq[n] = from;
        info.checker_step[n] = 0;
      }
      ++n;
      continue;
    }
    if (line_clear(board, from, k, line_of_delta[d])) {
      if (n < 3) {
        info.checker_sq[n] = from;
        info.checker_step[n] = -delta_line_step[d];
      }
      ++n;
    }
  }
  info.checker_count = n;
  for (int i = n; i < 3; ++i) info.checker_sq[i] = info.checker_step[i] = 0;
}

// find_checkers where the last move may have checked. Every checker at
// once from the sets; only a double check needs the walk, for the order of
// its checkers. Out of line, so that the common answer keeps a short call.
[[gnu::noinline]] void find_all_checkers(const board_state& board, attack_info& info, int k) {
  const int opp = board.side_to_move ^ 1;
  const square_set checkers = men_attacking(board, sq_index(k), opp);
  if (checkers == 0) {
    info.checker_count = 0;
    return;
  }
  if ((checkers & (checkers - 1)) != 0) {
    list_checkers(board, info, k);
    return;
  }
  const int from = sq_of_index(std::countr_zero(checkers));
  const square_set steppers = board.men_of_kind[kind_white_pawn + opp] | board.men_of_kind[kind_white_knight + opp];
  info.checker_count = 1;
  info.checker_sq[0] = from;
  info.checker_step[0] = (checkers & steppers) == 0 ? -delta_line_step[k - from + delta_offset] : 0;
}

}  // namespace

void find_checkers(const board_state& board, attack_info& info) {
  const int k = board.piece_list[board.side_to_move][0];
  for (int i = 0; i < 3; ++i) info.checker_sq[i] = info.checker_step[i] = 0;
  const int mv = board.last_move;
  if (mv == 0 || mv_is_special(mv)) {
    find_all_checkers(board, info, k);
    return;
  }
  // An ordinary move made where the side now to move was not in check: the
  // man it moved and the slider behind the square it left are the only men
  // that can check, and each does exactly when the tests say so.
  const int to = mv_to(mv);
  const int man = board.occupant[to];
  const bool direct = !code_is_king(man) && man_attacks(board, man, to, k);
  const int from = mv_from(mv);
  const int opened = line_uncovered(board, from, k, board.side_to_move ^ 1);
  if (!direct && opened == 0) {
    info.checker_count = 0;
    return;
  }
  // A slider that went back along the line it opened is the one behind its
  // old square, and checks once.
  const int behind = opened != 0 ? first_man(board, from, line_opposite(line_of_step[opened + 17])) : 0;
  const int discovered = behind != to ? behind : 0;
  if (direct && discovered != 0) {
    find_all_checkers(board, info, k);  // a double check, in walk order
    return;
  }
  const int checker = direct ? to : discovered;
  info.checker_count = 1;
  info.checker_sq[0] = checker;
  info.checker_step[0] = code_is_slider(board.occupant[checker]) ? -delta_line_step[k - checker + delta_offset] : 0;
}

bool in_check(const board_state& board) {
  const int me = board.side_to_move;
  return sq_attacked_by(board, board.piece_list[me][0], me ^ 1);
}

bool sq_attacked_by(const board_state& board, int square, int colour) {
  const int sq64 = sq_index(square);
  const square_set king = board.men_of_kind[kind_white_king + colour];
  return (men_attacking(board, sq64, colour) | (king_targets[sq64] & king)) != 0;
}

bool sq_attacked_lifted(const board_state& board, int square, int colour, int lifted) {
  return sq_attacked_on(board, square, colour, [&board, lifted](int s) { return s == lifted ? 0 : board.occupant[s]; });
}

bool pinned_to_king(const board_state& board, int square, int colour) {
  const int k = board.piece_list[colour][0];
  return pin_possible(board, square, k, colour ^ 1) && line_uncovered(board, square, k, colour ^ 1) != 0;
}
