// Move generators. Orders are fixed: the move picker sorts stably, so equal
// scores keep generation order. All generators append to the list except
// list_evasions and list_legal, which start it afresh.
#pragma once

#include <cstdint>

#include "board/attacks.h"
#include "board/board.h"
#include "board/types.h"

constexpr int max_moves = 256;
// Room past the listed moves: some generators write a fixed number of
// moves and keep only the real ones, which spares a branch on each.
constexpr int move_list_slack = 8;

struct move_list {
  int count;  // at most max_moves
  move16 moves[max_moves + move_list_slack];
  std::int16_t scores[max_moves + move_list_slack];
};

// Capture order: the most valuable victim first, then the cheapest
// attacker (0..29); a promotion onto an empty square ranks below every
// capture, by its new piece (queen -1 .. knight -4).
constexpr int capture_rank(int victim, int mover) { return 6 * list_rank[victim] - list_rank[mover] + 5; }
constexpr int quiet_promotion_rank(int promoted) { return list_rank[promoted] - 5; }

// Captures and every promotion; no en passant, no castling. Each move's
// score is its capture_rank, or quiet_promotion_rank for a promotion onto
// an empty square.
void list_captures(const board_state& board, move_list& list);
// Where a man's quiet moves keep their ordering memory: the row of his kind
// (kind index, white pawn 0 .. black king 11), one entry per destination.
constexpr int history_row(int kind) { return kind * 64; }

// Non-capturing, non-promoting moves, castling included. Each move's score
// is the history_row of the man who makes it, so that the ordering memory
// is read without looking him up again.
void list_quiets(const board_state& board, move_list& list);
// Every pseudo-legal move but en passant and castling.
void list_all_pseudo(const board_state& board, move_list& list);
// The en-passant captures of the side to move, if any.
void list_en_passant(const board_state& board, move_list& list);
void list_castlings(const board_state& board, move_list& list);
// All legal moves of a side in check. Their scores are left unset: the
// callers score them.
void list_evasions(board_state& board, move_list& list, const attack_info& info);
// All legal moves, in generation order, each scored 0.
void list_legal(board_state& board, move_list& list);
// The number of moves list_legal lists, found without listing most of them.
int count_legal(board_state& board);
// Non-capturing, non-promoting checking moves.
void list_quiet_checks(board_state& board, move_list& list);
// Whether the side in check has any legal move.
bool has_evasion(const board_state& board, const attack_info& info);
// Pawn captures onto to (en passant when to is the pawn just pushed two
// squares; with legal set each of those must also keep the king safe);
// with stop set, only answers whether one exists.
bool pawn_takes_on(const board_state& board, move_list& list, int to, bool legal, bool stop);
// The en-passant capture from -> ep_target leaves the mover's king unattacked.
bool en_passant_safe(const board_state& board, int from);
